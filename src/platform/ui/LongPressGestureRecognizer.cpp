/*
 * Runs a long press from touch callbacks and a one-shot main run loop timer. A touch-down with the
 * required touch count arms the timer, and its firing moves the recognizer from Possible to Began.
 * Moving too far before then fails the press. Ending, cancelling or resetting invalidates the
 * timer so a stale firing cannot begin a gesture.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace ui {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create(Action action)
{
    return std::make_shared<LongPressGestureRecognizer>(std::move(action));
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    if (state() != GestureRecognizerState::Possible)
        return;
    // Counts every touch in the event, not just the new ones. A wrong count disarms any timer an
    // earlier touch armed.
    if (static_cast<int>(event.allTouches().size()) != m_touchesRequired) {
        m_timer.invalidate();
        return;
    }
    m_start = windowLocation();
    // A weak capture means a recognizer destroyed before the timer fires is left alone. The firing
    // only begins the gesture if the recognizer is still Possible.
    std::weak_ptr<GestureRecognizer> weakThis = weak_from_this();
    m_timer = foundation::RunLoop::main().scheduleTimer(m_minimumPressDuration, foundation::Repeats::No, [weakThis] {
        if (auto self = weakThis.lock(); self && self->state() == GestureRecognizerState::Possible)
            static_cast<LongPressGestureRecognizer&>(*self).setState(GestureRecognizerState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&)
{
    if (state() == GestureRecognizerState::Possible) {
        graphics::Point delta = windowLocation() - m_start;
        // Movement is the straight-line distance from the touch-down point.
        if (std::hypot(delta.x, delta.y) > m_allowableMovement)
            setState(GestureRecognizerState::Failed);
        return;
    }
    // After Began, each move reports Changed.
    if (isActive())
        setState(GestureRecognizerState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    m_timer.invalidate();
    // Lifting before the timer fires fails the press instead of ending it.
    setState(isActive() ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet& touches, const Event& event)
{
    m_timer.invalidate();
    GestureRecognizer::touchesCancelled(touches, event);
}

// Invalidating here keeps a pending timer from starting a gesture after the recognizer resets.
void LongPressGestureRecognizer::reset() { m_timer.invalidate(); }

}
