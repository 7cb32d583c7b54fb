#include "PortalProcess.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

std::vector<std::string> displayFolders(const std::filesystem::path& temporary)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("portal-display-"))
            names.push_back(name);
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
        // Read with plain calls: a process that ends meanwhile fails the read, which a stream would throw for.
        const int file = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        std::string line;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(file, buffer, sizeof buffer)) > 0)
            line.append(buffer, static_cast<std::size_t>(got));
        ::close(file);
        if (line.find(marker) != std::string::npos)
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

// Every way the program ends takes the private display down with it: the server, its folder, and no engine process
// left to complain on standard error that the display is gone. Standard input stays open, as a terminal's does.
TEST(PortalEndingTests, EveryEndTakesThePrivateDisplayWithIt)
{
    const struct {
        const char* name;
        std::optional<std::string> script;
        std::string typed;
        int signal;
        int status;
    } cases[] = {
        { "the script ends", "wait-for 交流中心 60\nsettle\n", "", 0, 0 },
        { "quit in the script", "wait-for 交流中心 60\nsettle\nquit\ntree\n", "", 0, 0 },
        { "a failed script line", "wait-for 交流中心 60\ntap-text 不存在\ntree\n", "", 0, 1 },
        { "quit typed", std::nullopt, "wait-for 交流中心 60\nsettle\nquit\n", 0, 0 },
        { "SIGINT", std::nullopt, "wait-for 交流中心 60\nsettle\ntree\n", SIGINT, 0 },
        { "SIGTERM", std::nullopt, "wait-for 交流中心 60\nsettle\ntree\n", SIGTERM, 0 },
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
        PortalChild portal(folder, arguments, ownTemporaryFolder(temporary));
        ASSERT_TRUE(portal.started());
        portal.write(test.typed);
        if (test.signal) {
            ASSERT_TRUE(waitUntil([&] { return !portal.out().empty(); }, support::waitCeiling)) << portal.err();
            ASSERT_EQ(displayFolders(temporary).size(), 1u);
            ASSERT_EQ(serversUsing(temporary), 1);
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
