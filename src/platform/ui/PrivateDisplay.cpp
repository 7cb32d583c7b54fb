#include "platform/ui/PrivateDisplay.h"

#include "platform/foundation/EndingSignals.h"
#include "platform/foundation/NoDestructor.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ui {

namespace {

constexpr std::string_view folderPrefix = "portal-display-";

struct State {
    std::mutex mutex;
    // Read and cleared without the lock too, by stop() and the signal watcher, while a waiter may hold it.
    std::atomic<pid_t> server = -1;
    std::atomic<bool> folderMade = false;
    std::function<void()> beforeStop;
    std::once_flag beforeStopRan;
    int readEnd = -1;
    std::filesystem::path folder;
    std::filesystem::path authority;
    std::optional<std::string> display;
    std::string error;
    bool waited = false;
};

State& state()
{
    static foundation::NoDestructor<State> s;
    return s.get();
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

// A second caller (a signal's clean-up beside an orderly end) waits until the folder is gone.
void removeFolder()
{
    static std::mutex removing;
    std::lock_guard lock(removing);
    State& s = state();
    if (s.folderMade.exchange(false)) {
        std::error_code ignored;
        std::filesystem::remove_all(s.folder, ignored);
    }
}

void endDrawingProcesses()
{
    State& s = state();
    if (s.server.load() > 0 && s.beforeStop)
        std::call_once(s.beforeStopRan, s.beforeStop);
}

// In this order: a process still starting reads the cookie and then connects.
void stopServer()
{
    endDrawingProcesses();
    removeFolder();
    if (pid_t server = state().server.exchange(-1); server > 0) {
        ::kill(server, SIGTERM);
        int status = 0;
        while (::waitpid(server, &status, 0) < 0 && errno == EINTR) { }
    }
}

// The pid in a folder name "portal-display-PID-XXXXXX", if it has one.
std::optional<pid_t> folderOwner(std::string_view name)
{
    if (!name.starts_with(folderPrefix))
        return std::nullopt;
    name.remove_prefix(folderPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-' || pid <= 0)
        return std::nullopt;
    return pid;
}

// Folders of runs that ended without their clean-up (killed outright, or crashed).
void removeStaleFolders(const std::filesystem::path& temporary)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        const auto owner = folderOwner(entry.path().filename().string());
        if (!owner || *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

// On a signal that ends the process: the engine's page processes and the folder go first; the server follows
// by its parent-death signal once the process is gone, since GTK would end the process at once if it saw the
// server go before.
void cleanUpBeforeSignalEnd()
{
    endDrawingProcesses();
    removeFolder();
}

}

bool PrivateDisplay::start(std::function<void()> beforeStop)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.server > 0 || s.display)
        return true;
    s.beforeStop = std::move(beforeStop);
    auto program = findProgram("Xvfb");
    if (!program) {
        s.error = "no display for web views: DISPLAY is unset and Xvfb is not installed";
        return false;
    }
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    if (error) {
        s.error = "no display for web views: no folder for temporary files: " + error.message();
        return false;
    }
    removeStaleFolders(temporary);
    static bool registered = false;
    if (!registered) {
        registered = true;
        // Tests leave through exit(); the shell calls stop() before it leaves through _Exit.
        std::atexit(stopServer);
        foundation::EndingSignals::addCleanUp(cleanUpBeforeSignalEnd);
    }
    std::string pattern = (temporary / (std::string(folderPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        s.error = std::string("no display for web views: cannot make a folder for its cookie: ") + std::strerror(errno);
        return false;
    }
    s.folder = pattern;
    s.folderMade = true;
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
        // Only async-signal-safe calls from here on. A group of its own: a terminal's Ctrl-C or hang-up goes to
        // its foreground group, and the server must outlive that signal until the clean-up has run. It ends with
        // the thread that started it.
        ::setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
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
    // Also here, so that no signal to this group reaches the server before the child has moved itself.
    ::setpgid(child, child);
    s.server = child;
    s.readEnd = fds[0];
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

void PrivateDisplay::stop()
{
    stopServer();
}

std::string PrivateDisplay::error()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.error;
}

}
