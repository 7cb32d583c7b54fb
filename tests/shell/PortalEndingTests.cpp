#include "PortalProcess.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string_view>

using testing_shell::PortalChild;
using support::TemporaryFolder;

namespace {

bool waitUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::vector<std::string> foldersNamed(const std::filesystem::path& temporary, std::string_view prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(prefix))
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> displayFolders(const std::filesystem::path& temporary)
{
    return foldersNamed(temporary, "portal-display-");
}

// A whole file read with plain calls: a process that ends meanwhile fails the read, which a stream would throw for.
std::string readProcFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

// The command names of the live processes of a session: the X server and the engine's processes that a program
// leading the session started.
std::vector<std::string> sessionProcesses(pid_t session)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto stat = readProcFile(entry.path() / "stat");
        // "PID (NAME) STATE PPID PGRP SESSION ...": the name may hold spaces and parentheses.
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long parent = 0, group = 0, sessionId = 0;
        if (fields >> state >> parent >> group >> sessionId && sessionId == session && state != 'Z')
            names.push_back(stat.substr(open + 1, close - open - 1));
    }
    return names;
}

// Live processes whose command line names a file under `temporary`: the X server started with its cookie there.
int serversUsing(const std::filesystem::path& temporary)
{
    const std::string marker = (temporary / "portal-display-").string();
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        if (readProcFile(entry.path() / "cmdline").find(marker) != std::string::npos)
            ++count;
    }
    return count;
}

// The demo as its own process, with a temporary folder of its own and no display, so that it starts an X server.
std::map<std::string, std::string> ownTemporaryFolder(const std::filesystem::path& temporary)
{
    std::filesystem::create_directories(temporary);
    return { { "TMPDIR", temporary.string() }, { "DISPLAY", "" } };
}

}

// Every way the program ends takes the private display and the demo's folder down with it: the server, the engine's
// processes, their folders, and no engine process left to complain on standard error that the display is gone.
// Standard input stays open, as a terminal's does. The program leads a session of its own, as at a terminal, whose
// Ctrl-C sends SIGINT to the whole foreground process group (the X server and the engine's processes too), and whose
// closing sends SIGHUP.
TEST(PortalEndingTests, EveryEndTakesThePrivateDisplayWithIt)
{
    enum class Sent { Nothing, ToProcess, ToGroup };
    const struct {
        const char* name;
        std::optional<std::string> script;
        std::string typed;
        int signal;
        Sent sent;
        int status;
    } cases[] = {
        { "the script ends", "wait-for 交流中心 60\nsettle\n", "", 0, Sent::Nothing, 0 },
        { "quit in the script", "wait-for 交流中心 60\nsettle\nquit\ntree\n", "", 0, Sent::Nothing, 0 },
        { "a failed script line", "wait-for 交流中心 60\ntap-text 不存在\ntree\n", "", 0, Sent::Nothing, 1 },
        { "quit typed", std::nullopt, "wait-for 交流中心 60\nsettle\nquit\n", 0, Sent::Nothing, 0 },
        { "SIGINT", std::nullopt, "wait-for 交流中心 60\nsettle\ntree\n", SIGINT, Sent::ToProcess, 0 },
        { "SIGTERM", std::nullopt, "wait-for 交流中心 60\nsettle\ntree\n", SIGTERM, Sent::ToProcess, 0 },
        { "Ctrl-C at a terminal", std::nullopt, "wait-for 交流中心 60\nsettle\ntree\n", SIGINT, Sent::ToGroup, 0 },
        { "the terminal closed", std::nullopt, "wait-for 交流中心 60\nsettle\ntree\n", SIGHUP, Sent::ToGroup, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TemporaryFolder folder("ending");
        const auto temporary = folder.path() / "tmp";
        std::vector<std::string> arguments { "demo" };
        if (test.script) {
            const auto script = folder.path() / "script.txt";
            ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(script, *test.script));
            arguments.insert(arguments.end(), { "--script", script.string() });
        }
        PortalChild portal(folder, arguments, ownTemporaryFolder(temporary), testing_shell::PortalSession::Own);
        ASSERT_TRUE(portal.started());
        portal.write(test.typed);
        if (test.signal) {
            ASSERT_TRUE(waitUntil([&] { return !portal.out().empty(); }, support::waitCeiling)) << portal.err();
            ASSERT_EQ(displayFolders(temporary).size(), 1u);
            ASSERT_EQ(foldersNamed(temporary, "portal-demo-").size(), 1u);
            ASSERT_EQ(serversUsing(temporary), 1);
            if (test.sent == Sent::ToGroup)
                portal.signalGroup(test.signal);
            else
                portal.signal(test.signal);
        }
        const auto status = portal.waitForEnd(support::waitCeiling);
        ASSERT_TRUE(status) << "still running; " << portal.err();
        if (test.signal) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == test.signal) << *status << "\n" << portal.err();
        } else {
            EXPECT_TRUE(WIFEXITED(*status)) << *status;
            EXPECT_EQ(WEXITSTATUS(*status), test.status) << portal.err();
        }
        EXPECT_EQ(displayFolders(temporary), std::vector<std::string>());
        EXPECT_TRUE(waitUntil([&] { return serversUsing(temporary) == 0; }, support::waitCeiling));
        EXPECT_TRUE(waitUntil([&] { return sessionProcesses(portal.pid()).empty(); }, support::waitCeiling))
            << testing::PrintToString(sessionProcesses(portal.pid()));
        // Once nothing of the run is left to write into it.
        EXPECT_EQ(foldersNamed(temporary, "portal-demo-"), std::vector<std::string>());
        // An engine process that outlived the display would have said so by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto err = portal.err();
        EXPECT_EQ(err.find("Gtk-WARNING"), std::string::npos) << err;
        EXPECT_EQ(err.find("display"), std::string::npos) << err;
    }
}

// A folder whose process is gone is removed at the next start; one whose process lives, and one not named after a
// process, stay.
TEST(PortalEndingTests, TheNextStartRemovesAFolderItsProcessLeftBehind)
{
    TemporaryFolder folder("stale-display");
    const auto temporary = folder.path() / "tmp";
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string stale = "portal-display-" + std::to_string(gone) + "-AbCdEf";
    const std::string living = "portal-display-" + std::to_string(::getpid()) + "-GhIjKl";
    for (const auto& name : { stale, living, std::string("portal-display-notes") }) {
        std::filesystem::create_directories(temporary / name);
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(temporary / name / "Xauthority", "cookie"));
    }

    PortalChild portal(folder, { "demo" }, ownTemporaryFolder(temporary));
    portal.write("wait-for 交流中心 60\nquit\n");
    const auto status = portal.waitForEnd(support::waitCeiling);
    ASSERT_TRUE(status) << portal.err();
    EXPECT_EQ(*status, 0) << portal.err();
    auto left = displayFolders(temporary);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { living, "portal-display-notes" }));
}
