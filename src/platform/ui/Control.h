#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <type_traits>

namespace ui {

enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1 << 0,
    Disabled = 1 << 1,
    Selected = 1 << 2,
};
template<>
struct EnableBitMask<ControlState> : std::true_type { };

enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchDragEnter = 1 << 4,
    TouchDragExit = 1 << 5,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
    AllTouchEvents = 0x00000FFF,
    AllEditingEvents = 0x000F0000,
    AllEvents = 0xFFFFFFFF,
};
template<>
struct EnableBitMask<ControlEvent> : std::true_type { };

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into control events and sends them to its targets.
//
// Targets are never owned. A target is a closure plus an identity key used only by removeTarget (never
// dereferenced); closures capture weak pointers, or use the weak_ptr overloads, which skip a target that is gone.
// Actions run on the main thread in the order they were added. Touch tracking: a touch that ends within the
// bounds grown by 70 points on every side (the platform's tolerance) is inside. A disabled control swallows its
// touches without sending anything.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    Control(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<Control> create(const graphics::Rect& frame = {});

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    void addTarget(const void* target, Action action, ControlEvent events);
    void addTarget(Action action, ControlEvent events) { addTarget(nullptr, std::move(action), events); }
    // A method of an object held weakly; the object's address is the key for removeTarget.
    template<typename Owner, typename T>
    void addTarget(const std::weak_ptr<Owner>& owner, void (T::*method)(Control&), ControlEvent events)
    {
        addTarget(targetKey<T>(owner), [owner, method](Control& sender) {
            if (auto strong = owner.lock())
                (castTarget<T>(strong.get())->*method)(sender);
        }, events);
    }
    template<typename Owner, typename T>
    void addTarget(const std::weak_ptr<Owner>& owner, void (T::*method)(), ControlEvent events)
    {
        addTarget(targetKey<T>(owner), [owner, method](Control&) {
            if (auto strong = owner.lock())
                (castTarget<T>(strong.get())->*method)();
        }, events);
    }
    // Removes the actions of `target` for any of `events`; a nullptr target removes every target's actions.
    void removeTarget(const void* target, ControlEvent events);
    // The union of the events that have actions.
    ControlEvent allControlEvents() const;
    // Runs, in the order added, each action registered for any of `events`.
    void sendActionsForControlEvents(ControlEvent events);

    // Tracking steps for subclasses; begin/continue return whether to keep tracking.
    virtual bool beginTrackingWithTouch(const Touch& touch, const Event& event);
    virtual bool continueTrackingWithTouch(const Touch& touch, const Event& event);
    virtual void endTrackingWithTouch(const Touch* touch, const Event& event);
    virtual void cancelTrackingWithEvent(const Event* event);

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    void describe(ViewDescription& description) const override;

protected:
    // After enabled, selected or highlighted changed.
    virtual void stateDidChange() { }
    bool isInsideForTracking(graphics::Point point) const;

private:
    template<typename T, typename Owner>
    static T* castTarget(Owner* owner)
    {
        if constexpr (std::is_convertible_v<Owner*, T*>)
            return owner;
        else
            return dynamic_cast<T*>(owner);
    }
    template<typename T, typename Owner>
    static const void* targetKey(const std::weak_ptr<Owner>& owner)
    {
        auto strong = owner.lock();
        return strong ? castTarget<T>(strong.get()) : nullptr;
    }

    struct TargetAction {
        const void* target;
        Action action;
        ControlEvent events;
    };
    std::vector<TargetAction> m_targets;
    ContentHorizontalAlignment m_horizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_verticalAlignment = ContentVerticalAlignment::Center;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};

}
