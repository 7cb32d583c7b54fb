/*
 * Counts taps toward the required number and fails when a tap starts with too many fingers or ends
 * with too few. It also fails when a touch drifts more than allowableMovement from where the first
 * tap began, or when the next tap doesn't start within maximumTapInterval, which a one-shot
 * run-loop timer enforces.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    return std::make_shared<TapGestureRecognizer>(std::move(action));
}

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    // A new tap beginning in time cancels the pending failure.
    m_nextTapTimer.invalidate();
    if (static_cast<int>(event.allTouches().size()) > m_touchesRequired) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // Only the first tap records its start, so later taps are measured from that point too.
    if (m_taps == 0)
        m_start = windowLocation();
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&)
{
    graphics::Point delta = windowLocation() - m_start;
    // A delta of (6, 8) is exactly 10 and still passes.
    if (std::hypot(delta.x, delta.y) > allowableMovement)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    touchesMoved(touches, event);
    if (state() != GestureRecognizerState::Possible)
        return;
    if (numberOfTouches() < m_touchesRequired) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (++m_taps >= m_tapsRequired) {
        setState(GestureRecognizerState::Recognized);
        return;
    }
    std::weak_ptr<GestureRecognizer> weakThis = weak_from_this();
    // Captured weakly so the pending timer does not keep the recognizer alive.
    m_nextTapTimer = foundation::RunLoop::main().scheduleTimer(maximumTapInterval, foundation::Repeats::No, [weakThis] {
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weakThis.lock()))
            self->setState(GestureRecognizerState::Failed);
    });
}

void TapGestureRecognizer::reset()
{
    m_taps = 0;
    m_nextTapTimer.invalidate();
}

}
