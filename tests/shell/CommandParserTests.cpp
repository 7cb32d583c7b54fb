#include "shell/CommandParser.h"

#include <gtest/gtest.h>

using shell::Command;
using shell::CommandKind;
using shell::CommandParser;

namespace {

Command make(CommandKind kind, auto&& fill)
{
    Command command;
    command.kind = kind;
    fill(command);
    return command;
}

Command make(CommandKind kind)
{
    return make(kind, [](Command&) { });
}

}

TEST(CommandParserTests, ReadsEveryCommandWithItsArguments)
{
    const struct {
        const char* line;
        Command expected;
    } cases[] = {
        { "tree", make(CommandKind::Tree) },
        { "tree --all", make(CommandKind::Tree, [](Command& c) { c.includeHidden = true; }) },
        { "screen", make(CommandKind::Screen) },
        { "tap 160 540.5", make(CommandKind::Tap, [](Command& c) { c.point = { 160, 540.5 }; }) },
        { "tap-text 首页", make(CommandKind::TapText, [](Command& c) { c.text = "首页"; }) },
        { "tap-text \"立即 登录\"", make(CommandKind::TapText, [](Command& c) { c.text = "立即 登录"; }) },
        { "tap-tag -7", make(CommandKind::TapTag, [](Command& c) { c.tag = -7; }) },
        { "type 'it''s fine'", make(CommandKind::Type, [](Command& c) { c.text = "its fine"; }) },
        { "type \"say \\\"hi\\\" \\\\ now\"", make(CommandKind::Type, [](Command& c) { c.text = "say \"hi\" \\ now"; }) },
        { "type ''", make(CommandKind::Type, [](Command& c) { c.text = ""; }) },
        { "type 'a \"b\"'", make(CommandKind::Type, [](Command& c) { c.text = "a \"b\""; }) },
        { "drag 300 200 20 200", make(CommandKind::Drag, [](Command& c) { c.point = { 300, 200 }; c.endPoint = { 20, 200 }; }) },
        { "drag 1 2 3 4 0.5", make(CommandKind::Drag, [](Command& c) { c.point = { 1, 2 }; c.endPoint = { 3, 4 }; c.seconds = 0.5; }) },
        { "long-press 10 20 1.5", make(CommandKind::LongPress, [](Command& c) { c.point = { 10, 20 }; c.seconds = 1.5; }) },
        { "wait 0", make(CommandKind::Wait, [](Command& c) { c.seconds = 0; }) },
        { "settle", make(CommandKind::Settle) },
        { "wait-for 10", make(CommandKind::WaitFor, [](Command& c) { c.text = "10"; }) },
        { "wait-for \"All loaded\" 3", make(CommandKind::WaitFor, [](Command& c) { c.text = "All loaded"; c.seconds = 3; }) },
        { "alerts", make(CommandKind::Alerts) },
        { "alert-tap 呼叫", make(CommandKind::AlertTap, [](Command& c) { c.text = "呼叫"; }) },
        { "opened", make(CommandKind::Opened) },
        { "defaults", make(CommandKind::Defaults) },
        { "pull-down", make(CommandKind::PullDown) },
        { "pull-up", make(CommandKind::PullUp) },
        { "scroll-to 12", make(CommandKind::ScrollTo, [](Command& c) { c.row = 12; }) },
        { "pick-image '/tmp/my face.png'", make(CommandKind::PickImage, [](Command& c) { c.text = "/tmp/my face.png"; }) },
        { "pick-cancel", make(CommandKind::PickCancel) },
        { "  quit \t\r", make(CommandKind::Quit) },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const auto result = CommandParser::parse(test.line);
        ASSERT_FALSE(result.error) << *result.error;
        ASSERT_TRUE(result.command);
        EXPECT_EQ(*result.command, test.expected);
    }
}

TEST(CommandParserTests, BlankLinesAndCommentsHoldNoCommand)
{
    for (const char* line : { "", "   \t", "# tap 1 2", "   # note" }) {
        SCOPED_TRACE(line);
        const auto result = CommandParser::parse(line);
        EXPECT_FALSE(result.command);
        EXPECT_FALSE(result.error);
    }
}

TEST(CommandParserTests, RejectsWrongLinesWithAReason)
{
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
        { "tap-text 立即 登录", "usage: tap-text TEXT" },
        { "tap-tag 1.5", "not a tag: 1.5" },
        { "tap-tag 99999999999", "not a tag: 99999999999" },
        { "type \"open", "unclosed quote \"" },
        { "type 'open", "unclosed quote '" },
        { "drag 1 2 3", "usage: drag X1 Y1 X2 Y2 [SECONDS]" },
        { "drag 1 2 3 4 -1", "not a number of seconds: -1" },
        { "long-press 1 2", "usage: long-press X Y SECONDS" },
        { "wait", "usage: wait SECONDS" },
        { "wait soon", "not a number of seconds: soon" },
        { "wait-for 首页 later", "not a number of seconds: later" },
        { "tree --hidden", "usage: tree [--all]" },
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
        EXPECT_EQ(*result.error, test.error);
    }
}
