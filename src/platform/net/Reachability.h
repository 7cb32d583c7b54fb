#pragma once

#include <optional>
#include <string>

namespace net {

enum class NetworkStatus {
    NotReachable,
    ReachableViaWWAN,
    ReachableViaWiFi,
};

// Whether a host can be reached: by default a host whose name resolves counts as reachable via Wi-Fi.
// Answers can be fixed per host or for every host (a device profile does so); all calls are thread-safe.
class Reachability {
public:
    // Blocks while the name resolves unless an answer is fixed.
    static NetworkStatus status(const std::string& host);

    static void setFixedAnswer(const std::string& host, NetworkStatus status);
    // The answer for hosts without one of their own; none means real name resolution.
    static void setDefaultAnswer(std::optional<NetworkStatus> status);
    // Drops every per-host answer and the default answer.
    static void clearFixedAnswers();
};

}
