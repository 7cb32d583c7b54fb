#pragma once

#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {

class ViewController;

// The screen's root view. It holds the root controller's view, delivers touches (gesture recognisers of the hit
// view and its ancestors first, deepest first, then the view unless a recogniser claimed the touch) and is listed
// by the Application. A scroll view among the ancestors takes part as its own pan recogniser would: a drag it can
// scroll is taken from the recognisers around it and, when the content would keep it, from the content (which
// gets touchesCancelled) too. Windows start hidden; makeKeyAndVisible shows one. Main thread only.
class Window : public View {
public:
    Window(CreateKey key, const graphics::Rect& frame);
    ~Window() override;
    // A window over the main screen's bounds.
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(const graphics::Rect& frame);

    bool isWindow() const override { return true; }

    // Setting it puts the controller's view over controllerFrame(), below the other subviews, and, while the
    // window is visible, runs the appearance callbacks of the old and the new root.
    ViewController* rootViewController() const { return m_rootViewController.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // The frame a full-screen controller's view (the root's, a presented one's) takes: the bounds from iOS 7 on,
    // where the status bar lies over the view; below iOS 7 the bounds less the status bar while it shows.
    graphics::Rect controllerFrame() const;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // Turns the interface when the front-most controller (the one presented last, else the child whose view is
    // drawn in front, all the way down) accepts `orientation`: willRotate on every controller shown, the window's
    // bounds turned (landscape swaps the main screen's width and height) with the root and presented views over
    // them, layout and willAnimate inside a recorded animation, didRotate once it ran. False when refused.
    bool rotate(InterfaceOrientation orientation);
    InterfaceOrientation interfaceOrientation() const { return m_orientation; }
    static constexpr double rotationDuration = 0.3;

    // The first responder when it is a view inside this window.
    Responder* firstResponder() const;

    // The view a touch beginning at `point` goes to: the hit view, or none while an alert or action sheet is on
    // screen, since those are modal.
    View* touchTarget(graphics::Point point);
    // One finger: Began finds the touchTarget (after laying the window out) and fixes the touch's view; Moved and
    // Ended follow the same touch. Touches that begin on nothing are dropped.
    void sendTouch(TouchPhase phase, graphics::Point point);
    // Down and up at one point (a quick second tap counts as a double tap).
    void tap(graphics::Point point);
    // Down at `from`, moves in even steps while the run loop runs `seconds`, up at `to`.
    void drag(graphics::Point from, graphics::Point to, double seconds = 0.3);
    // Down, held while the run loop runs `seconds`, up.
    void longPress(graphics::Point point, double seconds);
    bool isTrackingTouch() const { return m_sequence != nullptr; }
    // Used when the touch's view went away or the window is torn down.
    void cancelTouch();

    static constexpr double doubleTapInterval = 0.35;

private:
    // Puts the root controller's view into the window (loading it) unless it is there.
    void installRootView();
    class TouchSequence;
    void beginSequence(graphics::Point point);
    void endSequence();

    std::shared_ptr<ViewController> m_rootViewController;
    std::shared_ptr<TouchSequence> m_sequence;
    double m_lastTapTime = -1;
    graphics::Point m_lastTapPoint;
    int m_lastTapCount = 0;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
};

}
