/*
 * Checks, through the simulator, how gesture recognisers share touches with the views beneath
 * them. One fixture puts a button in a panel and logs the button's events alongside recogniser
 * calls. It shows how a pan cancels the button's touch, how taps count and wait for each other,
 * how a long press follows the run loop's virtual clock, and when hidden, disabled or inert views
 * get nothing. A second fixture puts a vertical-only scroll view under a screen-wide pan, so the
 * direction of a drag decides which of them, or the button inside, takes it.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewTreeDump.h"
#include "platform/ui/Window.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using graphics::Point;
using ui::ControlEvent;
using ui::GestureRecognizer;
using ui::GestureRecognizerState;
using Log = std::vector<std::string>;

namespace {

// Turns a state into the word used in log entries; "?" covers a value outside the listed states.
const char* stateName(GestureRecognizerState state)
{
    switch (state) {
    case GestureRecognizerState::Possible:
        return "possible";
    case GestureRecognizerState::Began:
        return "began";
    case GestureRecognizerState::Changed:
        return "changed";
    case GestureRecognizerState::Ended:
        return "ended";
    case GestureRecognizerState::Cancelled:
        return "cancelled";
    case GestureRecognizerState::Failed:
        return "failed";
    }
    return "?";
}

// A screen whose root view holds a panel (0, 100, 320, 200) with a button (20, 20, 100, 40) inside it.
class GestureRecognizerTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto controller = ui::ViewController::create();
        sim.showController(controller);
        panel = ui::View::create({ 0, 100, 320, 200 });
        button = ui::Button::create({ 20, 20, 100, 40 });
        button->setTitle("Go", ui::ControlState::Normal);
        // Each event gets its own logging target, so the log interleaves button events with
        // recogniser calls.
        for (auto [name, event] : { std::pair { "down", ControlEvent::TouchDown }, { "up inside", ControlEvent::TouchUpInside },
                 { "cancel", ControlEvent::TouchCancel } })
            button->addTarget([this, name = std::string(name)](ui::Control&) { log.push_back(name); }, event);
        panel->addSubview(button);
        controller->view()->addSubview(panel);
    }

    // Logs each call as "<label> <state>".
    GestureRecognizer::Action recorder(std::string label)
    {
        // The state is read when the action runs, so each entry shows the state that triggered it.
        return [this, label](GestureRecognizer& r) { log.push_back(label + " " + stateName(r.state())); };
    }

    support::Simulator sim;
    std::shared_ptr<ui::View> panel;
    std::shared_ptr<ui::Button> button;
    Log log;
};

TEST_F(GestureRecognizerTests, APanClaimsADragFromTheButtonBelowIt)
{
    auto pan = ui::PanGestureRecognizer::create(recorder("pan"));
    panel->addGestureRecognizer(pan);
    Point translation;
    // A second target on the same recogniser reads the translation in the panel's coordinates on
    // each call; the last value is the total drag.
    pan->addTarget([&](GestureRecognizer&) { translation = pan->translationInView(panel.get()); });

    // The start lies on the button, which covers window x 20 to 120 and y 120 to 160.
    sim.drag({ 50, 140 }, { 150, 140 }, 0.5);
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "down");
    EXPECT_EQ(log[1], "cancel") << "the button's touch is cancelled once the pan begins";
    EXPECT_EQ(log[2], "pan began");
    EXPECT_EQ(log[3], "pan changed");
    EXPECT_EQ(log.back(), "pan ended");
    EXPECT_EQ(std::count(log.begin(), log.end(), "up inside"), 0);
    // Translation is end minus start: 150 - 50 = 100 across, none down.
    EXPECT_EQ(translation, (Point { 100, 0 }));
    EXPECT_EQ(pan->state(), GestureRecognizerState::Possible) << "reset after the touch";
}

TEST_F(GestureRecognizerTests, ASmallMoveStaysATapOfTheButton)
{
    auto pan = ui::PanGestureRecognizer::create(recorder("pan"));
    panel->addGestureRecognizer(pan);
    // A 6-point move is too short for the pan to begin, so the button gets its normal tap.
    sim.drag({ 50, 140 }, { 56, 140 }, 0.2);
    EXPECT_EQ(log, (Log { "down", "up inside" }));
}

TEST_F(GestureRecognizerTests, WithoutCancellingTheViewKeepsItsTouches)
{
    auto pan = ui::PanGestureRecognizer::create(recorder("pan"));
    // The pan may begin while the button keeps tracking its touch.
    pan->setCancelsTouchesInView(false);
    panel->addGestureRecognizer(pan);
    sim.drag({ 50, 140 }, { 60, 150 }, 0.2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), "down");
    EXPECT_EQ(std::count(log.begin(), log.end(), "cancel"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pan began"), 1);
    // end()[-2] is the second-to-last entry.
    EXPECT_EQ(log.end()[-2], "pan ended") << "recognisers see each touch before the view";
    EXPECT_EQ(log.back(), "up inside");
}

TEST_F(GestureRecognizerTests, TheInnerPanWinsOverAnOuterOne)
{
    auto inner = ui::PanGestureRecognizer::create(recorder("inner"));
    auto outer = ui::PanGestureRecognizer::create(recorder("outer"));
    panel->addGestureRecognizer(inner);
    // The outer pan sits on the window, an ancestor of the panel.
    sim.window()->addGestureRecognizer(outer);
    sim.drag({ 200, 250 }, { 100, 250 }, 0.3);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "inner began");
    // Not one call reaches the outer pan, not even to report failure.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.starts_with("outer"); }), 0);
}

TEST_F(GestureRecognizerTests, TapRecognisersCountTapsAndLeaveControlsTheirTaps)
{
    auto single = ui::TapGestureRecognizer::create(recorder("single"));
    auto twice = ui::TapGestureRecognizer::create(recorder("double"));
    twice->setNumberOfTapsRequired(2);
    panel->addGestureRecognizer(single);
    panel->addGestureRecognizer(twice);

    sim.tap(200, 250);
    // Tap recognisers report only the ended state.
    EXPECT_EQ(log, (Log { "single ended" }));
    // Waiting a second lets this tap's sequence time out before the next one starts.
    sim.wait(1);
    log.clear();

    sim.tap(200, 250);
    sim.wait(0.2);
    // Taps 0.2 seconds and 2 points apart form a double tap.
    sim.tap(202, 251);
    EXPECT_EQ(log, (Log { "single ended", "single ended", "double ended" }))
        << "without a failure requirement the single tap fires on both taps";
    log.clear();

    // This point lies on the button inside the panel that holds both recognisers.
    sim.tap(50, 140);
    EXPECT_EQ(log, (Log { "down", "up inside" })) << "a single tap on a button belongs to the button";
}

TEST_F(GestureRecognizerTests, ASingleTapCanWaitForADoubleTapToFail)
{
    auto single = ui::TapGestureRecognizer::create(recorder("single"));
    auto twice = ui::TapGestureRecognizer::create(recorder("double"));
    twice->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(twice);
    panel->addGestureRecognizer(single);
    panel->addGestureRecognizer(twice);

    sim.tap(200, 250);
    // The single tap now waits for the double tap to fail, which comes only after the tap interval
    // passes.
    EXPECT_TRUE(log.empty());
    // The interval plus a little is the earliest point at which the double tap has failed.
    sim.wait(ui::TapGestureRecognizer::maximumTapInterval + 0.01);
    EXPECT_EQ(log, (Log { "single ended" }));
    log.clear();

    sim.tap(200, 250);
    sim.tap(200, 250);
    sim.wait(1);
    // With a second tap in time, the double tap ends and the single one never reports.
    EXPECT_EQ(log, (Log { "double ended" }));
}

TEST_F(GestureRecognizerTests, LongPressBeginsAfterItsDurationOnTheVirtualClock)
{
    struct Case {
        double minimum;
        double held;
        Log expected;
    };
    const Case cases[] = {
        { 0.5, 0.4, {} },
        { 0.5, 0.6, { "press began@0.5", "press ended@0.6" } },
        { 1.0, 0.99, {} },
        { 1.0, 1.0, { "press began@1", "press ended@1" } },
    };
    for (const Case& c : cases) {
        // Resetting the run loop makes the logged times count from this case's press.
        foundation::RunLoop::main().reset();
        log.clear();
        // Created without an action, so a target that reads the clock is added separately.
        auto press = ui::LongPressGestureRecognizer::create();
        press->setMinimumPressDuration(c.minimum);
        press->addTarget([&](GestureRecognizer& r) {
            double now = foundation::RunLoop::main().now();
            // formatNumber writes 1.0 as "1", as in the expected entries.
            log.push_back(std::string("press ") + stateName(r.state()) + "@" + ui::ViewTreeDump::formatNumber(now));
        });
        panel->addGestureRecognizer(press);
        sim.longPress({ 200, 250 }, c.held);
        EXPECT_EQ(log, c.expected) << "minimum " << c.minimum << ", held " << c.held;
        // Removed so the next case's press is the only recogniser added.
        panel->removeGestureRecognizer(press.get());
    }
}

TEST_F(GestureRecognizerTests, TapsThroughHiddenDisabledOrInertViewsReachNothing)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "hidden button", [&] { button->setHidden(true); } },
        { "disabled button", [&] { button->setEnabled(false); } },
        { "transparent button", [&] { button->setAlpha(0); } },
        { "inert panel", [&] { panel->setUserInteractionEnabled(false); } },
        { "hidden panel", [&] { panel->setHidden(true); } },
    };
    for (const Case& c : cases) {
        // Every change is undone before the next case so each one is tested alone.
        button->setHidden(false);
        button->setEnabled(true);
        button->setAlpha(1);
        panel->setHidden(false);
        panel->setUserInteractionEnabled(true);
        c.change();
        log.clear();
        sim.tap(50, 140);
        EXPECT_TRUE(log.empty()) << c.name;
    }
}

TEST_F(GestureRecognizerTests, DelegateDecidesWhatARecogniserSees)
{
    struct Delegate : ui::GestureRecognizerDelegate {
        bool receive = true;
        bool begin = true;
        bool shouldReceiveTouch(GestureRecognizer&, const ui::Touch&) override { return receive; }
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto pan = ui::PanGestureRecognizer::create(recorder("pan"));
    pan->setDelegate(delegate);
    panel->addGestureRecognizer(pan);

    delegate->begin = false;
    sim.drag({ 50, 140 }, { 150, 140 }, 0.2);
    EXPECT_EQ(log, (Log { "down", "up inside" })) << "a pan that may not begin leaves the drag to the button";

    log.clear();
    delegate->begin = true;
    // Refusing the touch keeps the pan from seeing the drag at all, with the same result for the
    // button.
    delegate->receive = false;
    sim.drag({ 50, 140 }, { 150, 140 }, 0.2);
    EXPECT_EQ(log, (Log { "down", "up inside" }));
}

}

namespace {

// Drags only along an axis it can scroll, as the platform's scroll views do.
class VerticalScrollView : public ui::ScrollView {
public:
    using ScrollView::ScrollView;
    // make is given the subclass so create returns a VerticalScrollView.
    static std::shared_ptr<VerticalScrollView> create(const graphics::Rect& frame) { return make<VerticalScrollView>(frame); }

protected:
    bool shouldBeginDragging(Point translation) const override
    {
        // Allows dragging only when the move is at least as vertical as it is horizontal, and then
        // leaves the rest of the decision to ScrollView.
        return std::abs(translation.y) >= std::abs(translation.x) && ScrollView::shouldBeginDragging(translation);
    }
};

// A screen with a blocking pan on its view (as screens keep drags from a side menu) and a vertical scroll view
// (0, 100, 320, 300) holding 1,000 points of content: a button at (20, 20) and a plain view at (0, 100).
class ScrollTakeoverTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto controller = ui::ViewController::create();
        sim.showController(controller);
        screen = controller->view();
        // This pan logs as "screen pan ..." to tell it apart from button events.
        screenPan = ui::PanGestureRecognizer::create([this](GestureRecognizer& r) {
            log.push_back(std::string("screen pan ") + stateName(r.state()));
        });
        screen->addGestureRecognizer(screenPan);
        scroll = VerticalScrollView::create({ 0, 100, 320, 300 });
        // 1,000 points of content in a 300-point view leaves room to scroll down.
        scroll->setContentSize({ 320, 1000 });
        button = ui::Button::create({ 20, 20, 100, 40 });
        for (auto [name, event] : { std::pair { "up inside", ControlEvent::TouchUpInside }, { "cancel", ControlEvent::TouchCancel } })
            button->addTarget([this, name = std::string(name)](ui::Control&) { log.push_back(name); }, event);
        scroll->addSubview(button);
        // A plain view below the button, with no control of its own.
        scroll->addSubview(ui::View::create({ 0, 100, 320, 100 }));
        controller->view()->addSubview(scroll);
    }

    support::Simulator sim;
    ui::ViewPtr screen;
    std::shared_ptr<ui::PanGestureRecognizer> screenPan;
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ui::Button> button;
    Log log;
};

TEST_F(ScrollTakeoverTests, ADragThatStartsOnAButtonScrollsTheContent)
{
    // Moving the finger up 80 points, from 140 to 60, scrolls the content by 80; the vertical drag
    // belongs to the scroll view, so the button is cancelled.
    sim.drag({ 50, 140 }, { 50, 60 }, 0.3);
    EXPECT_EQ(log, (Log { "cancel" })) << "the button lets go and the screen's pan never starts";
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 80 }));
}

TEST_F(ScrollTakeoverTests, ADragOnPlainContentScrollsByTheFingersDistance)
{
    // A 100-point upward drag gives an offset of 100.
    sim.drag({ 160, 350 }, { 160, 250 }, 0.3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 100 }));
}

TEST_F(ScrollTakeoverTests, ASidewaysDragGoesToThePanAround)
{
    // A sideways drag fails the scroll view's vertical test, so the screen's pan takes it and the
    // content stays put.
    sim.drag({ 160, 350 }, { 260, 350 }, 0.3);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "screen pan began");
    EXPECT_EQ(log.back(), "screen pan ended");
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 0 }));
}

TEST_F(ScrollTakeoverTests, WithoutCancellingContentTouchesTheButtonKeepsItsDrag)
{
    // The screen pan is removed so only the scroll view and the button compete.
    screen->removeGestureRecognizer(screenPan.get());
    scroll->setCanCancelContentTouches(false);
    // The end point is 20 points above the button, within a control's drag tolerance, so the lift
    // still counts as inside.
    sim.drag({ 50, 140 }, { 50, 100 }, 0.3);
    EXPECT_EQ(log, (Log { "up inside" }));
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 0 }));
}

}
