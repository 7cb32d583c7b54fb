/*
 * Tracks a drag in window coordinates: the origin is set when touches begin in the Possible state,
 * and each move records the location, its time and a velocity from the last two. The first move
 * that takes the touches minimumMovement from the origin, with an allowed touch count, begins the
 * gesture. Later moves report Changed, and a lift ends or fails it. Translation and velocity are
 * converted into a view's coordinates only when asked for.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/View.h"

#include <cmath>

namespace ui {

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action)
{
    return std::make_shared<PanGestureRecognizer>(std::move(action));
}

graphics::Point PanGestureRecognizer::deltaInView(graphics::Point from, graphics::Point to, const View* view) const
{
    if (!view)
        return to - from;
    // The difference of both points after converting them from window coordinates into the view;
    // without a view the window delta is returned.
    return view->convertPointFromView(to, nullptr) - view->convertPointFromView(from, nullptr);
}

graphics::Point PanGestureRecognizer::translationInView(const View* view) const
{
    return deltaInView(m_origin, windowLocation(), view);
}

void PanGestureRecognizer::setTranslation(graphics::Point translation, const View* view)
{
    // Move the origin so that the current location reads as `translation` in `view`.
    graphics::Point now = windowLocation();
    // Converts the wanted translation to window units as the difference of it and the view's
    // origin, both taken to the window. With no view and the touch at (50, 80), setTranslation((0,
    // 0)) puts the origin at (50, 80), so translation reads zero from there.
    graphics::Point offsetInWindow = view ? view->convertPointToView(translation, nullptr) - view->convertPointToView({}, nullptr)
                                          : translation;
    m_origin = now - offsetInWindow;
}

graphics::Point PanGestureRecognizer::velocityInView(const View* view) const
{
    // Velocity is a window vector, so it is converted as the difference between the zero point and
    // itself.
    return deltaInView({}, m_velocity, view);
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (state() == GestureRecognizerState::Possible) {
        m_origin = windowLocation();
        m_previous = m_origin;
        m_previousTime = event.timestamp();
    }
    (void)touches;
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    graphics::Point now = windowLocation();
    double dt = event.timestamp() - m_previousTime;
    // Two events with the same timestamp leave the previous velocity in place instead of dividing
    // by zero.
    if (dt > 0)
        m_velocity = { (now.x - m_previous.x) / dt, (now.y - m_previous.y) / dt };
    m_previous = now;
    m_previousTime = event.timestamp();
    if (state() == GestureRecognizerState::Possible) {
        graphics::Point delta = now - m_origin;
        // With too few or too many touches the gesture stays Possible and keeps waiting.
        if (numberOfTouches() < m_minimumTouches || numberOfTouches() > m_maximumTouches)
            return;
        // A move of (6, 8) from the origin measures exactly 10 and begins the gesture.
        if (std::hypot(delta.x, delta.y) >= minimumMovement)
            setState(GestureRecognizerState::Began);
        return;
    }
    if (isActive())
        setState(GestureRecognizerState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    setState(isActive() ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset()
{
    m_velocity = {};
}

}
