/*
 * Checks Golden::compareWithFile in three situations: a missing golden file, Rewrite mode, and
 * Compare mode. A missing file fails with a hint naming PORTAL_REWRITE_GOLDEN=1. Rewrite creates
 * the folders and the file. Compare reports the first differing line with both its golden and its
 * actual text. The cases cover a changed line, text that ends early and text that runs past the
 * file's end, and each message must also contain the whole actual text.
 */
#include "support/TemporaryFolder.h"
#include "platform/foundation/Sandbox.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

using support::Golden;
using support::TemporaryFolder;

TEST(ScreenGoldenTests, ComparesWithTheFileAndNamesTheFirstDifference)
{
    TemporaryFolder folder("golden");
    const auto file = folder.path() / "screens" / "home.txt";
    const std::string screen = "Window [0,0,320,568]\n  Label [10,20,100,20] text=\"首页\"\n";

    // Compare mode must not create the file, so the exists check afterwards shows that a missing
    // golden leaves the disk unchanged.
    const auto missing = Golden::compareWithFile(screen, file, Golden::Mode::Compare);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("PORTAL_REWRITE_GOLDEN=1"), std::string::npos) << missing.message();
    EXPECT_FALSE(std::filesystem::exists(file));

    // Rewriting makes the folders and writes the text; the same text then matches.
    EXPECT_TRUE(Golden::compareWithFile(screen, file, Golden::Mode::Rewrite));
    EXPECT_EQ(foundation::Sandbox::readTextFile(file), screen);
    EXPECT_TRUE(Golden::compareWithFile(screen, file, Golden::Mode::Compare));

    // Each case lists text that must appear in the failure message; an empty `shown` always
    // matches, because std::string::find of "" returns 0.
    const struct {
        std::string actual;
        std::string golden;
        std::string shown;
    } cases[] = {
        { "Window [0,0,320,568]\n  Label [10,40,100,20] text=\"首页\"\n", "line 2:\n  golden:   Label [10,20,100,20] text=\"首页\"\n  actual:   Label [10,40,100,20]", "" },
        { "Window [0,0,320,568]\n", "line 2:\n  golden:   Label", "actual: (end of text)" },
        { screen + "  Button [0,0,1,1]\n", "line 3:\n  golden: (end of file)\n  actual:   Button", "" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.actual);
        const auto result = Golden::compareWithFile(test.actual, file, Golden::Mode::Compare);
        EXPECT_FALSE(result);
        const std::string message = result.message();
        EXPECT_NE(message.find(test.golden), std::string::npos) << message;
        EXPECT_NE(message.find(test.shown), std::string::npos) << message;
        EXPECT_NE(message.find(test.actual), std::string::npos) << "the whole text is shown";
    }
}
