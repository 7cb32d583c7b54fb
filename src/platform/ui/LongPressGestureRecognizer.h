/*
 * Declares the long press recognizer. It holds the press settings together with the start point
 * and pending timer that the touch callbacks share between touch-down, moves and lift.
 */
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins when the touches stayed down minimumPressDuration (run loop clock) without moving more than
// allowableMovement; then moves report Changed and the lift Ended.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<LongPressGestureRecognizer> create(Action action = {});

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    // In seconds, measured by the main run loop's timer.
    double m_minimumPressDuration = 0.5;
    // In points of straight-line distance from the touch-down point.
    double m_allowableMovement = 10;
    // Compared with the event's whole touch count at touch-down.
    int m_touchesRequired = 1;
    // The recognizer's window location at touch-down.
    graphics::Point m_start;
    // Armed at touch-down; invalidated on lift, cancel and reset.
    foundation::Timer m_timer;
};

}
