/*
 * Checks CommandParser::parse one line at a time. Each accepted line must give the named command
 * with its arguments as name-to-value pairs. Blank lines and comment lines give neither a command
 * nor an error. Each rejected line gives no command and exactly the expected error text. The
 * tables pin down the parser's quoting rules, how numbers, tags, rows and seconds are told apart,
 * and the wording of its usage messages.
 */
#include "shell/CommandParser.h"

#include <gtest/gtest.h>

using shell::CommandArguments;
using shell::CommandParser;

TEST(CommandParserTests, ReadsEveryCommandWithItsArguments)
{
    // The literals set the kind each argument is expected to have: coordinates and seconds are
    // doubles, tags and rows are integers, text is a string and a flag is true.
    const struct {
        const char* line;
        const char* name;
        // 'it''s fine' reads as two adjacent quoted pieces joined into "its fine", not as an
        // escaped quote. Inside double quotes a backslash escapes a quote or itself, single quotes
        // keep double quotes as they are, and '' gives an empty text.
        CommandArguments expected;
    } cases[] = {
        { "tree", "tree", {} },
        { "tree --all", "tree", { { "--all", true } } },
        { "screen", "screen", {} },
        { "tap 160 540.5", "tap", { { "X", 160.0 }, { "Y", 540.5 } } },
        { "tap-text 首页", "tap-text", { { "TEXT", "首页" } } },
        { "tap-text \"立即 登录\"", "tap-text", { { "TEXT", "立即 登录" } } },
        { "tap-tag -7", "tap-tag", { { "TAG", -7 } } },
        { "type 'it''s fine'", "type", { { "TEXT", "its fine" } } },
        { "type \"say \\\"hi\\\" \\\\ now\"", "type", { { "TEXT", "say \"hi\" \\ now" } } },
        { "type ''", "type", { { "TEXT", "" } } },
        { "type 'a \"b\"'", "type", { { "TEXT", "a \"b\"" } } },
        // A flag's word is text where the command has no such flag.
        { "type --all", "type", { { "TEXT", "--all" } } },
        { "drag 300 200 20 200", "drag", { { "X1", 300.0 }, { "Y1", 200.0 }, { "X2", 20.0 }, { "Y2", 200.0 } } },
        { "drag 1 2 3 4 0.5", "drag", { { "X1", 1.0 }, { "Y1", 2.0 }, { "X2", 3.0 }, { "Y2", 4.0 }, { "SECONDS", 0.5 } } },
        { "long-press 10 20 1.5", "long-press", { { "X", 10.0 }, { "Y", 20.0 }, { "SECONDS", 1.5 } } },
        { "wait 0", "wait", { { "SECONDS", 0.0 } } },
        { "settle", "settle", {} },
        { "wait-for 10", "wait-for", { { "TEXT", "10" } } },
        { "wait-for \"All loaded\" 3", "wait-for", { { "TEXT", "All loaded" }, { "SECONDS", 3.0 } } },
        { "alerts", "alerts", {} },
        { "alert-tap 呼叫", "alert-tap", { { "TEXT", "呼叫" } } },
        { "opened", "opened", {} },
        { "defaults", "defaults", {} },
        { "pull-down", "pull-down", {} },
        { "pull-up", "pull-up", {} },
        { "scroll-to 12", "scroll-to", { { "ROW", 12 } } },
        { "pick-image '/tmp/my face.png'", "pick-image", { { "FILE", "/tmp/my face.png" } } },
        { "pick-cancel", "pick-cancel", {} },
        { "  quit \t\r", "quit", {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        // The result holds a command, an error or neither. Each case is traced by its line, so a
        // failure names the input.
        const auto result = CommandParser::parse(test.line);
        // The dereference runs only when the assertion fails, which is exactly when an error is
        // there to print.
        ASSERT_FALSE(result.error) << *result.error;
        ASSERT_TRUE(result.command);
        EXPECT_EQ(result.command->name(), test.name);
        EXPECT_EQ(result.command->arguments.values(), test.expected.values());
    }
}

TEST(CommandParserTests, BlankLinesAndCommentsHoldNoCommand)
{
    // A line whose first non-blank character is # is a comment even when a command follows the #.
    for (const char* line : { "", "   \t", "# tap 1 2", "   # note" }) {
        SCOPED_TRACE(line);
        const auto result = CommandParser::parse(line);
        EXPECT_FALSE(result.command);
        EXPECT_FALSE(result.error);
    }
}

TEST(CommandParserTests, RejectsWrongLinesWithAReason)
{
    // Command names are matched case by case, so TAP is unknown. Numbers reject trailing units and
    // nan. A tag must be a whole number, and 1.5 and 99999999999 are both refused. Seconds and
    // rows may not be negative, and a row may not be fractional. A flag is taken only once and
    // only where the command has it. When extra words follow a text, the message suggests the
    // quoted form of the whole line.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        { "press 1 2", "unknown command: press" },
        { "TAP 1 2", "unknown command: TAP" },
        { "tap 1", "usage: tap X Y" },
        { "tap 1 2 3", "usage: tap X Y" },
        { "tap one 2", "not a number: one" },
        { "tap 1 2px", "not a number: 2px" },
        { "tap nan 2", "not a number: nan" },
        { "tap-text", "usage: tap-text TEXT" },
        { "tap-text 立即 登录", "usage: tap-text TEXT (a text with spaces is quoted: tap-text \"立即 登录\")" },
        { "type hello world", "usage: type TEXT (a text with spaces is quoted: type \"hello world\")" },
        { "push-message m1 {\"a\": 1}", "usage: push-message ID PAYLOAD-JSON (a PAYLOAD-JSON with spaces is quoted: \"two words\")" },
        { "tap-tag 1.5", "not a tag: 1.5" },
        { "tap-tag 99999999999", "not a tag: 99999999999" },
        { "type \"open", "unclosed quote \"" },
        { "type 'open", "unclosed quote '" },
        { "drag 1 2 3", "usage: drag X1 Y1 X2 Y2 [SECONDS]" },
        { "drag 1 2 3 4 -1", "not a number of seconds: -1" },
        { "long-press 1 2", "usage: long-press X Y SECONDS" },
        { "wait", "usage: wait SECONDS" },
        { "wait soon", "not a number of seconds: soon" },
        { "wait-for 首页 later", "not a number of seconds: later (a TEXT with spaces is quoted: \"two words\")" },
        { "wait 2 3", "usage: wait SECONDS" },
        { "tree --hidden", "usage: tree [--all]" },
        { "tree --all --all", "usage: tree [--all]" },
        { "settle now", "usage: settle" },
        { "quit 0", "usage: quit" },
        { "pull-down 3", "usage: pull-down" },
        { "scroll-to", "usage: scroll-to ROW" },
        { "scroll-to -1", "not a row: -1" },
        { "scroll-to 2.5", "not a row: 2.5" },
        { "pick-image", "usage: pick-image FILE" },
        { "pick-cancel now", "usage: pick-cancel" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const auto result = CommandParser::parse(test.line);
        EXPECT_FALSE(result.command);
        ASSERT_TRUE(result.error);
        // Compared in full, so any change in a message's wording fails here.
        EXPECT_EQ(*result.error, test.error);
    }
}
