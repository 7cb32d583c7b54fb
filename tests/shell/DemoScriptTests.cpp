#include "PortalProcess.h"

#include <gtest/gtest.h>

using testing_shell::portalProgram;
using testing_shell::sourceDirectory;
using support::TemporaryFolder;

namespace {

void writeProgram(const std::filesystem::path& path, const std::string& text)
{
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(path, text));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}

// scripts/demo builds in the checkout and runs the program where the user stands, so that a script and a home named
// from there are found. It runs from a checkout whose build is there already: the build steps are stand-ins, and
// the program is the built one.
TEST(DemoScriptTests, PathsAreReadFromTheFolderTheUserStandsIn)
{
    ASSERT_TRUE(std::filesystem::exists(portalProgram())) << "PORTAL_BINARY_DIR must name the build folder";
    TemporaryFolder folder("demo-script");
    const auto checkout = folder.path() / "checkout";
    const auto tools = folder.path() / "tools";
    const auto walk = folder.path() / "walk";
    for (const auto& made : { checkout / "scripts", checkout / "build" / "default" / "src", tools, walk })
        std::filesystem::create_directories(made);
    std::filesystem::copy_file(sourceDirectory() / "scripts" / "demo", checkout / "scripts" / "demo");
    writeProgram(checkout / "scripts" / "setup-deps", "#!/bin/sh\nexit 0\n");
    writeProgram(tools / "cmake", "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(checkout / "build" / "default" / "build.ninja", ""));
    std::filesystem::create_symlink(portalProgram(), checkout / "build" / "default" / "src" / "portal");
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(walk / "walk.txt", "defaults\n"));

    const auto out = folder.path() / "out.txt";
    const auto err = folder.path() / "err.txt";
    const std::string command = "cd " + walk.string() + " && PATH=" + tools.string() + ":\"$PATH\" PORTAL_SOURCE_DIR="
        + sourceDirectory().string() + " " + (checkout / "scripts" / "demo").string() + " --script walk.txt --home home >"
        + out.string() + " 2>" + err.string() + " </dev/null";
    const int status = std::system(command.c_str());
    const auto errors = foundation::Sandbox::readTextFile(err).value_or("");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_TRUE(foundation::Sandbox::readTextFile(out).value_or("").starts_with("{")) << errors;
    EXPECT_TRUE(std::filesystem::is_directory(walk / "home" / "Library")) << errors;
}
