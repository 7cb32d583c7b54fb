/*
 * Checks how a control turns touches into control events and sends them to its targets. The
 * fixture calls the touch handlers directly with one reused Touch, so tests can step through
 * began, moved, ended and cancelled. It keeps the previous and current window positions as the
 * touch deliverer does. Targets for an event run in the order they were added, a drag counts as
 * inside within a tolerance beyond the bounds, and a disabled control still takes hits but sends
 * nothing.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"
#include "platform/ui/ViewDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using graphics::Point;
using ui::Control;
using ui::ControlEvent;
using ui::Touch;
using ui::TouchPhase;

namespace {

// Drives one finger over a control placed at (100, 100) in a root view, as the touch deliverer will.
class ControlTests : public ::testing::Test {
protected:
    // Each test gets a fresh root and control; the root sits at the origin, so its coordinates
    // match the window's.
    void SetUp() override
    {
        root = ui::View::create({ 0, 0, 320, 480 });
        control = Control::create({ 100, 100, 50, 30 });
        root->addSubview(control);
    }

    void touch(TouchPhase phase, Point windowPoint, int tapCount = 1)
    {
        // A new touch starts with its previous location equal to the current one; later phases
        // carry the last location forward, so moves can be measured.
        finger.previousLocationInWindow = phase == TouchPhase::Began ? windowPoint : finger.locationInWindow;
        finger.locationInWindow = windowPoint;
        finger.phase = phase;
        finger.tapCount = tapCount;
        // The touch always names the control as its view, so no hit testing happens here.
        finger.view = control;
        ui::TouchSet touches { &finger };
        ui::Event event(ui::EventType::Touches, 0, touches);
        // Stationary is delivered through touchesMoved here.
        switch (phase) {
        case TouchPhase::Began:
            control->touchesBegan(touches, event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            control->touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            control->touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            control->touchesCancelled(touches, event);
            break;
        }
    }

    void record(const std::string& name, ControlEvent events)
    {
        // The name is captured by value so each target logs its own label.
        control->addTarget([this, name](Control&) { log.push_back(name); }, events);
    }

    std::shared_ptr<ui::View> root;
    std::shared_ptr<Control> control;
    Touch finger;
    std::vector<std::string> log;
};

}

TEST_F(ControlTests, TapSendsTouchDownThenTouchUpInsideToTargetsInOrder)
{
    record("first down", ControlEvent::TouchDown);
    record("first up", ControlEvent::TouchUpInside);
    // A target registered for two events still logs once for a single TouchUpInside.
    record("second up", ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside);
    record("second down", ControlEvent::TouchDown);

    touch(TouchPhase::Began, { 110, 110 });
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
    touch(TouchPhase::Ended, { 110, 110 });
    EXPECT_FALSE(control->isHighlighted());
    // Down targets run in registration order at began, then up targets at ended.
    EXPECT_EQ(log, (std::vector<std::string> { "first down", "second down", "first up", "second up" }));
}

TEST_F(ControlTests, DraggingOutBeyondTheToleranceEndsOutside)
{
    record("inside", ControlEvent::TouchUpInside);
    record("outside", ControlEvent::TouchUpOutside);
    record("exit", ControlEvent::TouchDragExit);
    record("enter", ControlEvent::TouchDragEnter);

    // Within 70 points of the edge still counts as inside.
    touch(TouchPhase::Began, { 110, 110 });
    // 215 is 65 points past the right edge at 150, inside the tolerance; 230 is 80 past, outside
    // it.
    touch(TouchPhase::Moved, { 215, 110 });
    EXPECT_TRUE(control->isHighlighted());
    touch(TouchPhase::Moved, { 230, 110 });
    EXPECT_FALSE(control->isHighlighted());
    touch(TouchPhase::Ended, { 230, 110 });
    // Crossing the tolerance sends TouchDragExit, and ending outside sends TouchUpOutside instead
    // of TouchUpInside.
    EXPECT_EQ(log, (std::vector<std::string> { "exit", "outside" }));

    log.clear();
    touch(TouchPhase::Began, { 110, 110 });
    touch(TouchPhase::Moved, { 300, 300 });
    // Coming back in sends TouchDragEnter, so the lift counts as inside.
    touch(TouchPhase::Moved, { 120, 120 });
    touch(TouchPhase::Ended, { 120, 120 });
    EXPECT_EQ(log, (std::vector<std::string> { "exit", "enter", "inside" }));
}

TEST_F(ControlTests, DisabledControlSwallowsTouches)
{
    record("any", ControlEvent::AllEvents);
    control->setEnabled(false);
    // Hit testing still returns the disabled control, so it takes the touch instead of letting it
    // pass to the root.
    EXPECT_EQ(root->hitTest({ 110, 110 }), control.get());
    touch(TouchPhase::Began, { 110, 110 });
    touch(TouchPhase::Ended, { 110, 110 });
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ControlTests, CancelUnhighlightsAndSendsTouchCancel)
{
    record("cancel", ControlEvent::TouchCancel);
    record("up", ControlEvent::TouchUpInside);
    touch(TouchPhase::Began, { 110, 110 });
    touch(TouchPhase::Cancelled, { 110, 110 });
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTracking());
    // Cancelling sends only TouchCancel, never an up event.
    EXPECT_EQ(log, (std::vector<std::string> { "cancel" }));
}

TEST_F(ControlTests, SecondTapOfADoubleTapAlsoSendsTouchDownRepeat)
{
    record("down", ControlEvent::TouchDown);
    record("repeat", ControlEvent::TouchDownRepeat);
    // A tap count of 2 makes touch-down send TouchDown and then TouchDownRepeat.
    touch(TouchPhase::Began, { 110, 110 }, 2);
    EXPECT_EQ(log, (std::vector<std::string> { "down", "repeat" }));
}

TEST_F(ControlTests, RemovingTargetsByKeyAndEvent)
{
    int a = 0, b = 0;
    // The pointer serves as a key for later removal.
    control->addTarget(&a, [&](Control&) { ++a; }, ControlEvent::ValueChanged | ControlEvent::TouchUpInside);
    control->addTarget(&b, [&](Control&) { ++b; }, ControlEvent::ValueChanged);
    // Removing a only for ValueChanged keeps its TouchUpInside registration, so a still reaches 1
    // from the second send.
    control->removeTarget(&a, ControlEvent::ValueChanged);
    control->sendActionsForControlEvents(ControlEvent::ValueChanged);
    control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // A null key with AllEvents removes every target, leaving no registered events.
    control->removeTarget(nullptr, ControlEvent::AllEvents);
    EXPECT_EQ(control->allControlEvents(), ControlEvent::None);
}

namespace {

struct Screen : std::enable_shared_from_this<Screen> {
    int taps = 0;
    void buttonClicked(Control&) { ++taps; }
};

}

TEST_F(ControlTests, WeakTargetsAreSkippedOnceGone)
{
    auto screen = std::make_shared<Screen>();
    // The screen is held weakly, together with the member function to call on it.
    control->addTarget(screen->weak_from_this(), &Screen::buttonClicked, ControlEvent::TouchUpInside);
    control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->taps, 1);
    std::weak_ptr<Screen> weak = screen;
    screen.reset();
    EXPECT_TRUE(weak.expired());
    control->sendActionsForControlEvents(ControlEvent::TouchUpInside); // must not touch the dead screen
    auto again = std::make_shared<Screen>();
    control->addTarget(again->weak_from_this(), &Screen::buttonClicked, ControlEvent::TouchUpInside);
    // Removal by raw pointer matches a weakly held target.
    control->removeTarget(again.get(), ControlEvent::TouchUpInside);
    control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(again->taps, 0);
}

TEST_F(ControlTests, ActionMayReleaseTheControl)
{
    std::weak_ptr<Control> weak = control;
    control->addTarget([this](Control&) { control->removeFromSuperview(); control.reset(); }, ControlEvent::TouchUpInside);
    record("second", ControlEvent::TouchUpInside);
    // weak.lock() makes a temporary reference that lasts for the whole call, so the control is
    // freed only after sending returns, even though the first action drops the fixture's
    // reference.
    weak.lock()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ControlTests, DescribesSelectedAndEnabled)
{
    control->setSelected(true);
    control->setEnabled(false);
    ui::ViewDescription description;
    control->describe(description);
    EXPECT_EQ(description.selected, true);
    EXPECT_EQ(description.enabled, false);
    // Selected and disabled combine as flags in state().
    EXPECT_EQ(control->state(), ui::ControlState::Selected | ui::ControlState::Disabled);
}
