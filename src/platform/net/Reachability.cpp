/*
 * Tells whether a host is reachable, checking process-wide fixed answers before any real name
 * lookup. A per-host answer wins over the default answer, and status() resolves the name only when
 * neither is set. The fixed answers live in one function-local static guarded by its own mutex,
 * which status() and every setter lock.
 */
#include "platform/net/Reachability.h"

#include <map>
#include <mutex>

#include <netdb.h>
#include <sys/socket.h>

namespace net {

namespace {

struct FixedAnswers {
    std::mutex mutex;
    std::map<std::string, NetworkStatus> byHost;
    std::optional<NetworkStatus> fallback;
};

FixedAnswers& fixedAnswers()
{
    static FixedAnswers answers;
    return answers;
}

// Host names compare without regard to case.
std::string hostKey(const std::string& host)
{
    std::string key = host;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// True when getaddrinfo finds any stream address, IPv4 or IPv6. The result list is freed whenever
// one was returned.
bool resolves(const std::string& host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    return result == 0;
}

}

NetworkStatus Reachability::status(const std::string& host)
{
    {
        auto& answers = fixedAnswers();
        std::lock_guard lock(answers.mutex);
        if (auto it = answers.byHost.find(hostKey(host)); it != answers.byHost.end())
            return it->second;
        if (answers.fallback)
            return *answers.fallback;
    }
    // The lock is already released here, so a slow lookup never holds up other callers. An empty
    // name is answered without a lookup.
    if (host.empty())
        return NetworkStatus::NotReachable;
    return resolves(host) ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
}

void Reachability::setFixedAnswer(const std::string& host, NetworkStatus status)
{
    auto& answers = fixedAnswers();
    std::lock_guard lock(answers.mutex);
    answers.byHost[hostKey(host)] = status;
}

void Reachability::setDefaultAnswer(std::optional<NetworkStatus> status)
{
    auto& answers = fixedAnswers();
    std::lock_guard lock(answers.mutex);
    answers.fallback = status;
}

void Reachability::clearFixedAnswers()
{
    auto& answers = fixedAnswers();
    std::lock_guard lock(answers.mutex);
    answers.byHost.clear();
    answers.fallback.reset();
}

}
