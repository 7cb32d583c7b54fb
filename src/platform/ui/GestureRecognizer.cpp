/*
 * Runs the recogniser state machine. deliverTouches records the touches' centre and count, then
 * passes the phase to the virtual touch hooks, from which subclasses call setState. applyState
 * holds a recognition back while a required recogniser is still Possible. reallyBegin asks the
 * delegate and arena before committing, fails the dependents and fires the targets, while Failed
 * instead notifies dependents, which replay their held recognition. Finished recognisers go back
 * to Possible through resetIfFinished, called by the window or, outside a touch sequence, by
 * setState.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

GestureRecognizer::GestureRecognizer(Action action)
{
    addTarget(std::move(action));
}

void GestureRecognizer::addTarget(Action action)
{
    // An empty action is dropped, so a recogniser built with no action keeps m_actions empty.
    if (action)
        m_actions.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Disabling goes through fail(): Began or Changed becomes Cancelled, and Possible becomes
    // Failed.
    if (!enabled)
        fail();
}

void GestureRecognizer::requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other)
{
    if (!other || other.get() == this)
        return;
    // A later call replaces the recogniser waited for. Both links are weak, so neither recogniser
    // keeps the other alive.
    m_requiredToFail = other;
    other->m_dependents.push_back(weak_from_this());
}

graphics::Point GestureRecognizer::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

void GestureRecognizer::deliverTouches(TouchPhase phase, const TouchSet& touches, const Event& event)
{
    if (touches.empty())
        return;
    // The centre of every touch on the screen, as the platform reports a multi-finger location.
    graphics::Point sum;
    int count = 0;
    // Uses every touch on screen when the event lists them, else the delivered ones; the early
    // return keeps count at least 1. Two touches at (0,0) and (100,50) give (50,25) with a count
    // of 2.
    for (const Touch* touch : event.allTouches().empty() ? touches : event.allTouches()) {
        sum = sum + touch->locationInWindow;
        ++count;
    }
    m_location = { sum.x / count, sum.y / count };
    m_touchCount = count;
    // Location and count are updated even when disabled or finished, so locationInView stays
    // current.
    if (!m_enabled || isFinished())
        return;
    // Keeps this alive if a hook's action removes it from the view that owns it.
    auto protector = shared_from_this();
    switch (phase) {
    case TouchPhase::Began:
        touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        touchesEnded(touches, event);
        break;
    case TouchPhase::Cancelled:
        touchesCancelled(touches, event);
        break;
    }
}

bool GestureRecognizer::isFinished() const
{
    return m_state == GestureRecognizerState::Ended || m_state == GestureRecognizerState::Cancelled
        || m_state == GestureRecognizerState::Failed;
}

void GestureRecognizer::resetIfFinished()
{
    if (!isFinished())
        return;
    m_state = GestureRecognizerState::Possible;
    m_waitingState.reset();
    reset();
}

void GestureRecognizer::fail()
{
    if (isActive())
        setState(GestureRecognizerState::Cancelled);
    else if (m_state == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) { }
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) { }
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) { }

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { fail(); }

void GestureRecognizer::setState(GestureRecognizerState state)
{
    auto protector = shared_from_this();
    applyState(state);
    // Outside a touch sequence (a timer decided) nothing else will reset it.
    if (!m_arena)
        resetIfFinished();
}

void GestureRecognizer::applyState(GestureRecognizerState state)
{
    using S = GestureRecognizerState;
    // A repeated state is ignored, except Changed, which fires the targets on each move.
    if (state == m_state && state != S::Changed)
        return;
    if (m_state == S::Possible && (state == S::Began || state == S::Recognized)) {
        // If the required recogniser is still undecided, remember the recognition and stay
        // Possible; any decided state other than Failed makes this one fail.
        if (auto required = m_requiredToFail.lock(); required && required->m_state != S::Failed) {
            if (required->m_state == S::Possible) {
                m_waitingState = state;
                return;
            }
            state = S::Failed;
        }
    }
    if (m_state == S::Possible && (state == S::Began || state == S::Recognized)) {
        reallyBegin(state);
        return;
    }
    m_state = state;
    if (state == S::Failed) {
        m_waitingState.reset();
        for (auto& weakDependent : m_dependents) {
            if (auto dependent = weakDependent.lock())
                dependent->dependencyFinished(*this);
        }
        return;
    }
    fireActions();
}

void GestureRecognizer::reallyBegin(GestureRecognizerState state)
{
    auto delegate = m_delegate.lock();
    // A refusal goes through applyState as Failed, so dependents still hear of it.
    if ((delegate && !delegate->gestureRecognizerShouldBegin(*this)) || (m_arena && !m_arena->mayBegin(*this))) {
        applyState(GestureRecognizerState::Failed);
        return;
    }
    m_state = state;
    m_waitingState.reset();
    // Whatever waited for this one to fail cannot recognise now.
    for (auto& weakDependent : m_dependents) {
        if (auto dependent = weakDependent.lock(); dependent && dependent->m_state == GestureRecognizerState::Possible)
            dependent->setState(GestureRecognizerState::Failed);
    }
    // The arena is told after the state is set, so it sees this recogniser as begun.
    if (m_arena)
        m_arena->didBegin(*this);
    fireActions();
}

void GestureRecognizer::dependencyFinished(GestureRecognizer&)
{
    // setState replays the held state; the required recogniser is now Failed, so this time it
    // proceeds to reallyBegin.
    if (m_state != GestureRecognizerState::Possible || !m_waitingState)
        return;
    auto state = *m_waitingState;
    m_waitingState.reset();
    setState(state);
}

void GestureRecognizer::fireActions()
{
    // A target may add targets or drop the view; work on a copy.
    auto actions = m_actions;
    for (auto& action : actions)
        action(*this);
}

}
