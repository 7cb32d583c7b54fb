#include "platform/ui/PrivateDisplay.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ui {

namespace {

struct State {
    std::mutex mutex;
    pid_t server = -1;
    int readEnd = -1;
    std::filesystem::path folder;
    std::filesystem::path authority;
    std::optional<std::string> display;
    std::string error;
    bool waited = false;
};

State& state()
{
    static State* s = new State;
    return *s;
}

std::optional<std::filesystem::path> findProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        std::filesystem::path candidate = std::filesystem::path(paths.substr(start, end - start)) / name;
        if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

void appendCounted(std::string& out, std::string_view bytes)
{
    out += static_cast<char>((bytes.size() >> 8) & 0xff);
    out += static_cast<char>(bytes.size() & 0xff);
    out += bytes;
}

// One MIT-MAGIC-COOKIE-1 entry of the "wild" family, which matches any display of this host.
bool writeAuthority(const std::filesystem::path& file)
{
    std::array<unsigned char, 16> cookie {};
    std::random_device random;
    for (auto& byte : cookie)
        byte = static_cast<unsigned char>(random());
    std::string entry;
    entry += '\xff';
    entry += '\xff';
    appendCounted(entry, "");
    appendCounted(entry, "");
    appendCounted(entry, "MIT-MAGIC-COOKIE-1");
    appendCounted(entry, std::string_view(reinterpret_cast<const char*>(cookie.data()), cookie.size()));
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    return ::close(fd) == 0 && written;
}

void stopServer()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.server > 0) {
        ::kill(s.server, SIGTERM);
        int status = 0;
        ::waitpid(s.server, &status, 0);
        s.server = -1;
    }
    if (!s.folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(s.folder, ignored);
    }
}

}

bool PrivateDisplay::start()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.server > 0 || s.display)
        return true;
    auto program = findProgram("Xvfb");
    if (!program) {
        s.error = "no display for web views: DISPLAY is unset and Xvfb is not installed";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "portal-display-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        s.error = std::string("no display for web views: cannot make a folder for its cookie: ") + std::strerror(errno);
        return false;
    }
    s.folder = pattern;
    s.authority = s.folder / "Xauthority";
    if (!writeAuthority(s.authority)) {
        s.error = "no display for web views: cannot write its cookie";
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        s.error = std::string("no display for web views: ") + std::strerror(errno);
        return false;
    }
    std::string displayFd = std::to_string(fds[1]);
    std::string authority = s.authority.string();
    std::string programPath = program->string();
    const char* arguments[] = { "Xvfb", "-displayfd", displayFd.c_str(), "-nolisten", "tcp", "-auth", authority.c_str(),
        "-screen", "0", "1280x1024x24", "-nocursor", nullptr };
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        s.error = std::string("no display for web views: cannot start Xvfb: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on. The server ends with the thread that started it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        ::fcntl(fds[1], F_SETFD, 0);
        int quiet = ::open("/dev/null", O_RDWR);
        if (quiet >= 0) {
            ::dup2(quiet, 0);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
        }
        ::execv(programPath.c_str(), const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    ::close(fds[1]);
    s.server = child;
    s.readEnd = fds[0];
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(stopServer);
    }
    return true;
}

std::optional<std::string> PrivateDisplay::waitUntilReady(double timeoutSeconds)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.waited)
        return s.display;
    if (s.readEnd < 0)
        return std::nullopt;
    s.waited = true;
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd { s.readEnd, POLLIN, 0 };
        int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[32];
        ssize_t got = ::read(s.readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
        if (number.find('\n') != std::string::npos)
            break;
    }
    ::close(s.readEnd);
    s.readEnd = -1;
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        s.error = "no display for web views: Xvfb did not start";
        return std::nullopt;
    }
    s.display = ":" + number;
    return s.display;
}

void PrivateDisplay::exportEnvironment()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.display)
        return;
    ::setenv("DISPLAY", s.display->c_str(), 1);
    ::setenv("XAUTHORITY", s.authority.c_str(), 1);
}

std::string PrivateDisplay::error()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.error;
}

}
