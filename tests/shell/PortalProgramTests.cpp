#include "PortalProcess.h"

#include <gtest/gtest.h>

using testing_shell::portalProgram;
using testing_shell::runPortal;
using testing_shell::sourceDirectory;
using testing_shell::TemporaryFolder;

TEST(PortalProgramTests, WrongCommandLinesAndMissingFoldersEndWithAReason)
{
    ASSERT_TRUE(std::filesystem::exists(portalProgram())) << "PORTAL_BINARY_DIR must name the build folder";
    TemporaryFolder folder("program-errors");
    const std::string home = (folder.path() / "home").string();
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        { "launch", "error: unknown command: launch\nusage: portal run" },
        { "run --bundle " + (folder.path() / "missing").string() + " --home " + home + " --script SCRIPT",
            "error: no bundle folder at " + (folder.path() / "missing").string() + "\n" },
        { "run --bundle " + (sourceDirectory() / "resources").string() + " --home " + home + " --script " + (folder.path() / "none.txt").string(),
            "error: cannot read the script " + (folder.path() / "none.txt").string() + "\n" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments);
        const auto run = runPortal(folder, test.arguments, "quit\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with(test.error)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}
