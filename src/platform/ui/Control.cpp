/*
 * Turns the first touch of each touch set into highlight changes and control events, which it
 * sends to registered target–action entries. state() combines three flags (enabled, selected and
 * highlighted), and each change to one of them calls stateDidChange so a subclass such as Button
 * can refresh. Subclasses join tracking through the begin, continue, end and cancel hooks; the
 * base versions accept and do nothing. While disabled, every touch callback returns at once.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"
#include "platform/ui/ViewDescription.h"

namespace ui {

namespace {

// How far outside its bounds a touch may stray and still count as inside, as on the platform.
constexpr double trackingTolerance = 70;

}

Control::Control(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
}

std::shared_ptr<Control> Control::create(const graphics::Rect& frame) { return make<Control>(frame); }

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Disabling clears the highlight and tracking directly, so a single stateDidChange covers both
    // changes.
    if (!enabled) {
        m_highlighted = false;
        m_tracking = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

// Flags combine: highlighted and selected together yield Highlighted|Selected, which Button looks
// up as a state of its own.
ControlState Control::state() const
{
    ControlState state = ControlState::Normal;
    if (m_highlighted)
        state |= ControlState::Highlighted;
    if (!m_enabled)
        state |= ControlState::Disabled;
    if (m_selected)
        state |= ControlState::Selected;
    return state;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment)
{
    m_horizontalAlignment = alignment;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment)
{
    m_verticalAlignment = alignment;
    setNeedsLayout();
}

void Control::addTarget(const void* target, Action action, ControlEvent events)
{
    // Entries with no action or no events are ignored. Duplicates are kept, so the same pair added
    // twice fires twice.
    if (!action || events == ControlEvent::None)
        return;
    m_targets.push_back({ target, std::move(action), events });
}

// A null target matches every entry. Events are cleared bit by bit, and only entries left with
// none are erased: removing TouchDown from TouchDown|TouchUpInside leaves the entry with
// TouchUpInside.
void Control::removeTarget(const void* target, ControlEvent events)
{
    for (auto& entry : m_targets) {
        if (!target || entry.target == target)
            entry.events &= ~events;
    }
    std::erase_if(m_targets, [](const TargetAction& entry) { return entry.events == ControlEvent::None; });
}

ControlEvent Control::allControlEvents() const
{
    ControlEvent all = ControlEvent::None;
    for (const auto& entry : m_targets)
        all |= entry.events;
    return all;
}

void Control::sendActionsForControlEvents(ControlEvent events)
{
    // An action may remove targets or drop the last owner of this control.
    auto protector = shared_from_this();
    // Matching actions are copied before any runs, so an action that adds or removes targets
    // cannot disturb the loop. Each entry fires at most once per call, however many of its events
    // match.
    std::vector<Action> actions;
    for (const auto& entry : m_targets) {
        if (hasAny(entry.events, events))
            actions.push_back(entry.action);
    }
    for (auto& action : actions)
        action(*this);
}

bool Control::isInsideForTracking(graphics::Point point) const
{
    // Negative insets widen the bounds. For 100x44 bounds, (-60,20) still counts as inside and
    // (-80,20) does not.
    return bounds().insetBy(-trackingTolerance, -trackingTolerance).contains(point);
}

bool Control::beginTrackingWithTouch(const Touch&, const Event&) { return true; }
bool Control::continueTrackingWithTouch(const Touch&, const Event&) { return true; }
void Control::endTrackingWithTouch(const Touch*, const Event&) { }
void Control::cancelTrackingWithEvent(const Event*) { }

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (!m_enabled || touches.empty())
        return;
    auto protector = shared_from_this();
    const Touch& touch = *touches.front();
    m_touchInside = true;
    // The hook's answer only decides whether continue and end are called later; the highlight is
    // set either way. A tap count above 1 adds TouchDownRepeat.
    m_tracking = beginTrackingWithTouch(touch, event);
    setHighlighted(true);
    ControlEvent events = ControlEvent::TouchDown;
    if (touch.tapCount > 1)
        events |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (!m_enabled || touches.empty())
        return;
    auto protector = shared_from_this();
    const Touch& touch = *touches.front();
    bool wasInside = m_touchInside;
    m_touchInside = isInsideForTracking(touch.locationInView(this));
    // Once continueTracking declines, tracking stays off for the rest of the touch and so does the
    // highlight. Drag events are still sent, with Enter or Exit only when the touch crosses the
    // tolerance edge.
    if (m_tracking)
        m_tracking = continueTrackingWithTouch(touch, event);
    setHighlighted(m_tracking && m_touchInside);
    ControlEvent events = m_touchInside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    if (m_touchInside != wasInside)
        events |= m_touchInside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!m_enabled || touches.empty())
        return;
    auto protector = shared_from_this();
    const Touch& touch = *touches.front();
    // TouchUpInside depends only on where the touch ends, within the tolerance, and not on whether
    // tracking lasted.
    m_touchInside = isInsideForTracking(touch.locationInView(this));
    if (m_tracking)
        endTrackingWithTouch(&touch, event);
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(m_touchInside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
    m_touchInside = false;
}

void Control::touchesCancelled(const TouchSet&, const Event& event)
{
    // Unlike the other touch callbacks, this one runs even for an empty touch set.
    if (!m_enabled)
        return;
    auto protector = shared_from_this();
    if (m_tracking)
        cancelTrackingWithEvent(&event);
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void Control::describe(ViewDescription& description) const
{
    View::describe(description);
    description.selected = m_selected;
    description.enabled = m_enabled;
}

}
