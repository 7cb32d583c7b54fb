#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Forward.h"

namespace ui {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, created and updated by the touch deliverer; views read it during delivery.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    graphics::Point locationInWindow;
    graphics::Point previousLocationInWindow;
    int tapCount = 1;
    double timestamp = 0;
    // The view the touch began in; kept alive while the touch lasts, as the platform does.
    ViewPtr view;

    // Location in `view`'s coordinates (nullptr: window coordinates).
    graphics::Point locationInView(const View* view) const;
    graphics::Point previousLocationInView(const View* view) const;
};

enum class EventType { Touches, Motion, RemoteControl };

// One touch event: the touches that changed plus every touch on the screen.
class Event {
public:
    Event() = default;
    Event(EventType type, double timestamp, TouchSet allTouches)
        : m_type(type)
        , m_timestamp(timestamp)
        , m_allTouches(std::move(allTouches))
    {
    }

    EventType type() const { return m_type; }
    double timestamp() const { return m_timestamp; }
    const TouchSet& allTouches() const { return m_allTouches; }

private:
    EventType m_type = EventType::Touches;
    double m_timestamp = 0;
    TouchSet m_allTouches;
};

}
