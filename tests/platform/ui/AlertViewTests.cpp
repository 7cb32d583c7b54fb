/*
 * Checks how alerts and action sheets number their buttons, how taps reach their delegates, and
 * how a shown alert blocks other touches. An alert puts its cancel button first. A sheet puts the
 * destructive button first and cancel after the other titles. addButtonWithTitle appends and
 * returns the new index. The simulator lists shown alerts in screen order and lets only the
 * frontmost be answered; the screen keeps a shown alert alive until a button dismisses it.
 */
#include "platform/ui/AlertView.h"

#include "platform/driver/DeviceDriver.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using ui::ActionSheet;
using ui::AlertKind;
using ui::AlertSnapshot;
using ui::AlertView;
using Titles = std::vector<std::string>;
using Log = std::vector<std::string>;

namespace {

class AlertViewTests : public ::testing::Test {
protected:
    // Each test gets a fresh simulator, which supplies the screen, window and tap helpers used
    // below.
    support::Simulator sim;
};

// One table row: the buttons passed to create, the full title list expected after appending
// "Added", and the indices expected back, where -1 means no such button.
struct Numbering {
    const char* name;
    std::optional<std::string> cancel;
    std::optional<std::string> destructive; // sheets only
    Titles others;
    Titles expectedButtons;
    int cancelIndex;
    int destructiveIndex;
    int addedIndex; // index that addButtonWithTitle("Added") returns
};

TEST_F(AlertViewTests, AlertsNumberTheCancelButtonFirst)
{
    const Numbering cases[] = {
        { "cancel and others", "Cancel", {}, { "Call", "Mail" }, { "Cancel", "Call", "Mail", "Added" }, 0, -1, 3 },
        { "others only", {}, {}, { "OK", "Later" }, { "OK", "Later", "Added" }, -1, -1, 2 },
        { "cancel only", "Back", {}, {}, { "Back", "Added" }, 0, -1, 1 },
        { "nothing", {}, {}, {}, { "Added" }, -1, -1, 0 },
    };
    for (const auto& c : cases) {
        // Alerts take no destructive button, so that column of the table is unused here.
        auto alert = AlertView::create("T", "M", {}, c.cancel, c.others);
        EXPECT_EQ(alert->addButtonWithTitle("Added"), c.addedIndex) << c.name;
        EXPECT_EQ(alert->buttonTitles(), c.expectedButtons) << c.name;
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex) << c.name;
    }
}

TEST_F(AlertViewTests, SheetsNumberDestructiveFirstAndCancelLast)
{
    const Numbering cases[] = {
        { "all kinds", "取消", "立即拍照上传", { "从手机相册选取" }, { "立即拍照上传", "从手机相册选取", "取消", "Added" }, 2, 0, 3 },
        { "no destructive", "取消", {}, { "从相册添加", "拍照添加" }, { "从相册添加", "拍照添加", "取消", "Added" }, 2, -1, 3 },
        { "no cancel", {}, "Delete", { "Keep" }, { "Delete", "Keep", "Added" }, -1, 0, 2 },
    };
    for (const auto& c : cases) {
        // The empty title and absent delegate leave only the button layout under test.
        auto sheet = ActionSheet::create("", {}, c.cancel, c.destructive, c.others);
        EXPECT_EQ(sheet->addButtonWithTitle("Added"), c.addedIndex) << c.name;
        EXPECT_EQ(sheet->buttonTitles(), c.expectedButtons) << c.name;
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex) << c.name;
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex) << c.name;
    }
}

// Records every callback as a string; the alert callbacks also note whether the alert is still
// visible at that moment, which shows when it leaves the screen.
struct RecordingAlertDelegate : ui::AlertViewDelegate, ui::ActionSheetDelegate {
    Log log;
    void clickedButtonAtIndex(AlertView& alert, int index) override
    {
        log.push_back("clicked " + std::to_string(index) + (alert.isVisible() ? " visible" : " gone"));
    }
    void willDismissWithButtonIndex(AlertView&, int index) override { log.push_back("will " + std::to_string(index)); }
    void didDismissWithButtonIndex(AlertView& alert, int index) override
    {
        log.push_back("did " + std::to_string(index) + (alert.isVisible() ? " visible" : " gone"));
    }
    void clickedButtonAtIndex(ActionSheet&, int index) override { log.push_back("sheet " + std::to_string(index)); }
};

TEST_F(AlertViewTests, TappingAButtonOfTheFrontmostTellsItsDelegateAndTakesItAway)
{
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    std::weak_ptr<AlertView> weakCall;
    {
        // This pointer and the sheet's go out of scope at the closing brace, so afterwards only
        // the screen keeps them alive.
        auto call = AlertView::create("呼叫提醒", "tel://12345", delegate, "取消", { "呼叫" });
        call->setTag(1000000);
        call->show();
        weakCall = call;
        auto sheet = ActionSheet::create("Pick", delegate, "Cancel", {}, { "Album" });
        // The sheet needs a view to show in, so a controller is put on screen first.
        sheet->showInView(sim.showController(ui::ViewController::create()).get());
    }
    // The alert, shown first, is listed first; the sheet's cancel title sits after its other
    // title, and its tag defaults to 0.
    EXPECT_EQ(sim.alerts(), (std::vector<AlertSnapshot> {
                                { AlertKind::Alert, "呼叫提醒", "tel://12345", { "取消", "呼叫" }, 1000000 },
                                { AlertKind::ActionSheet, "Pick", "", { "Album", "Cancel" }, 0 },
                            }));
    EXPECT_FALSE(weakCall.expired()) << "a shown alert is kept by the screen";

    // Going through the driver directly returns false rather than tapping a button behind the
    // sheet.
    EXPECT_FALSE(driver::DeviceDriver::alertTap("呼叫")) << "the sheet is in front";
    EXPECT_TRUE(sim.alertTap("Album"));
    EXPECT_TRUE(sim.alertTap("呼叫"));
    // The click arrives while the alert is still visible and did-dismiss after it has gone; the
    // sheet reports only its click.
    EXPECT_EQ(delegate->log, (Log { "sheet 0", "clicked 1 visible", "will 1", "did 1 gone" }));
    EXPECT_TRUE(sim.alerts().empty());
    // Once dismissed, nothing holds the alert any more, so its weak pointer expires.
    EXPECT_TRUE(weakCall.expired());
    EXPECT_EQ(driver::DeviceDriver::alertsJson(), "[]");
}

TEST_F(AlertViewTests, WhileAnAlertOrSheetIsUpTouchesOutsideItsButtonsDoNothing)
{
    auto controller = ui::ViewController::create();
    sim.showController(controller);
    auto button = ui::Button::create({ 0, 100, 320, 44 });
    button->setTitle("新闻动态", ui::ControlState::Normal);
    int taps = 0;
    button->addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    controller->view()->addSubview(button);

    AlertView::create("通知", "有新版本", {}, "下次提醒", { "更新" })->show();
    ActionSheet::create("分享", {}, "取消", {}, { "短信" })->showInView(controller->view().get());
    // The tap lands inside the button's frame (y 100 to 144), but the alerts take it.
    sim.window()->tap({ 160, 120 });
    auto tapped = driver::DeviceDriver::tapText("新闻动态");
    // The error names the frontmost blocker, the sheet.
    EXPECT_EQ(tapped.error, R"(the action sheet "分享" on screen takes the touches)");
    EXPECT_EQ(taps, 0);

    // The newest, the sheet, answers first; the alert still holds the touches until it is answered too.
    EXPECT_FALSE(driver::DeviceDriver::alertTap("下次提醒"));
    ASSERT_TRUE(sim.alertTap("取消"));
    EXPECT_FALSE(driver::DeviceDriver::tapText("新闻动态"));
    ASSERT_TRUE(sim.alertTap("下次提醒"));
    EXPECT_EQ(taps, 0);
    // Only with both gone does a tap reach the button, and it counts once.
    EXPECT_TRUE(sim.tapText("新闻动态"));
    EXPECT_EQ(taps, 1);
}

TEST_F(AlertViewTests, DismissingByCodeIsNoClick)
{
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto alert = AlertView::create("提示", "分享成功", delegate, "返回");
    alert->show();
    EXPECT_EQ(driver::DeviceDriver::alertsJson(),
        R"([{"kind":"alert","title":"提示","message":"分享成功","buttons":["返回"],"tag":0}])");
    // Index 0 is the only button, the cancel title.
    alert->dismissWithClickedButtonIndex(0, true);
    // No click entry: only the two dismiss callbacks run.
    EXPECT_EQ(delegate->log, (Log { "will 0", "did 0 gone" }));
    EXPECT_FALSE(alert->isVisible());
}

}
