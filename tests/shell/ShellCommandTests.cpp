/*
 * Runs shell command lines through CommandParser and Shell::execute against a simulated device
 * whose key window shows one controller. Each check confirms that a command acts on, or reads, the
 * live platform objects. Taps, text taps, the view tree and screen dump, waits in virtual time,
 * alerts, opened URLs, user defaults, location and the pasteboard are exercised in one sequence.
 * Later steps therefore depend on state left by earlier ones, such as the hidden button and the
 * dismissed alert.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ViewController.h"
#include "shell/CommandParser.h"
#include "shell/Shell.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using shell::CommandOutcome;
using shell::Shell;

namespace {

// Parses and executes one line; a parse failure is recorded as a test failure and returned as a
// failure outcome, so the caller's own checks still run.
CommandOutcome run(const char* line)
{
    const auto parsed = shell::CommandParser::parse(line);
    EXPECT_TRUE(parsed.command) << line;
    return parsed.command ? Shell::execute(*parsed.command) : CommandOutcome::failure("unparsed");
}

}

// Each command reaches the device as a user's gesture or question would.
TEST(ShellCommandTests, CommandsDriveTheKeyWindow)
{
    support::Simulator simulator;
    auto controller = ui::ViewController::create();
    auto button = ui::Button::create({ 20, 100, 120, 40 });
    button->setTitle("前往", ui::ControlState::Normal);
    int taps = 0;
    button->addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    controller->view()->addSubview(button);
    simulator.showController(controller);

    EXPECT_FALSE(run("tap-text 前往").error);
    // (80,120) is the centre of the button's frame {20,100,120,40}: 20+120/2 and 100+40/2. This
    // taps the same button a second time, hence two taps.
    EXPECT_FALSE(run("tap 80 120").error);
    EXPECT_EQ(taps, 2);
    const auto missing = run("tap-text 不存在");
    ASSERT_TRUE(missing.error);
    EXPECT_NE(missing.error->find("不存在"), std::string::npos);

    const auto tree = run("tree");
    EXPECT_NE(tree.output.find("\"title\":\"前往\""), std::string::npos) << tree.output;
    EXPECT_NE(run("screen").output.find("前往"), std::string::npos);
    button->setHidden(true);
    // A hidden view drops out of the plain tree, while "tree --all" still lists it.
    EXPECT_EQ(run("tree").output.find("前往"), std::string::npos);
    EXPECT_NE(run("tree --all").output.find("前往"), std::string::npos);

    // A label that appears later in virtual time is waited for; one that never does fails.
    foundation::RunLoop::main().performAfterDelay(&simulator, 2, [&] {
        auto label = ui::Label::create({ 20, 200, 200, 20 });
        label->setText("加载完成");
        controller->view()->addSubview(label);
    });
    EXPECT_FALSE(run("wait-for 加载完成 3").error);
    EXPECT_TRUE(run("wait-for 永远不会 1").error);

    ui::AlertView::create("通知", "网络错误", {}, "退出", { "查看" })->show();
    const auto alerts = run("alerts");
    EXPECT_NE(alerts.output.find("\"message\":\"网络错误\""), std::string::npos) << alerts.output;
    // Tapping the alert button starts its dismissal; settle lets it finish, after which the list
    // is empty and a second tap fails.
    EXPECT_FALSE(run("alert-tap 查看").error);
    simulator.settle();
    EXPECT_EQ(run("alerts").output, "[]");
    EXPECT_TRUE(run("alert-tap 查看").error);

    ui::Application::sharedApplication().openURL("tel://12345");
    EXPECT_EQ(run("opened").output, "[\"tel://12345\"]");

    foundation::UserDefaults::standard().setObject("yes", "loginSuccess");
    EXPECT_NE(run("defaults").output.find("\"loginSuccess\":\"yes\""), std::string::npos);
    // Stored data shows as its size, in a list too.
    foundation::UserDefaults::standard().setObject(foundation::Value(foundation::Data(29742, 7)), "avatar");
    foundation::UserDefaults::standard().setObject(
        foundation::Value(foundation::Array { foundation::Value(foundation::Data(12, 1)), foundation::Value(foundation::Data()) }), "pictures");
    const auto defaults = run("defaults").output;
    EXPECT_NE(defaults.find("\"avatar\":\"<29,742 bytes>\""), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("\"pictures\":[\"<12 bytes>\",\"<0 bytes>\"]"), std::string::npos) << defaults;

    EXPECT_FALSE(run("location 31.23 121.47").error);
    ASSERT_TRUE(simulator.device().location());
    EXPECT_EQ(simulator.device().location()->latitude, 31.23);
    EXPECT_EQ(simulator.device().location()->longitude, 121.47);
    EXPECT_FALSE(run("location-off").error);
    EXPECT_FALSE(simulator.device().location());

    ui::Pasteboard::generalPasteboard().setString("复制的文字");
    ui::Pasteboard::generalPasteboard().setURL("http://example.com/a");
    EXPECT_EQ(run("pasteboard").output, R"({"string":"复制的文字","url":"http://example.com/a"})");

    // quit is reported through the outcome's quit flag.
    EXPECT_TRUE(run("quit").quit);
}
