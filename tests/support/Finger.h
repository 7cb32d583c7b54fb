#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <memory>

namespace support {

// One finger delivered straight to a view's touch handlers (no hit testing), as the touch deliverer does once
// it has chosen the view. Points are window (root view) coordinates.
class Finger {
public:
    explicit Finger(std::shared_ptr<ui::View> view)
        : m_view(std::move(view))
    {
    }

    void down(graphics::Point point) { deliver(ui::TouchPhase::Began, point); }
    void move(graphics::Point point) { deliver(ui::TouchPhase::Moved, point); }
    void up() { deliver(ui::TouchPhase::Ended, m_touch.locationInWindow); }
    void up(graphics::Point point) { deliver(ui::TouchPhase::Ended, point); }
    void cancel() { deliver(ui::TouchPhase::Cancelled, m_touch.locationInWindow); }

    void tap(graphics::Point point)
    {
        down(point);
        up(point);
    }
    // Down at `from`, `steps` even moves to `to`, up there.
    void drag(graphics::Point from, graphics::Point to, int steps = 10)
    {
        down(from);
        for (int i = 1; i <= steps; ++i)
            move({ from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps });
        up();
    }

    const ui::Touch& touch() const { return m_touch; }

private:
    void deliver(ui::TouchPhase phase, graphics::Point point)
    {
        m_touch.previousLocationInWindow = phase == ui::TouchPhase::Began ? point : m_touch.locationInWindow;
        m_touch.locationInWindow = point;
        m_touch.phase = phase;
        m_touch.view = m_view;
        ui::TouchSet touches { &m_touch };
        ui::Event event(ui::EventType::Touches, 0, touches);
        auto view = m_view; // a handler may drop the view's last other owner
        switch (phase) {
        case ui::TouchPhase::Began:
            view->touchesBegan(touches, event);
            break;
        case ui::TouchPhase::Moved:
        case ui::TouchPhase::Stationary:
            view->touchesMoved(touches, event);
            break;
        case ui::TouchPhase::Ended:
            view->touchesEnded(touches, event);
            break;
        case ui::TouchPhase::Cancelled:
            view->touchesCancelled(touches, event);
            break;
        }
        if (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled)
            m_touch.view = nullptr;
    }

    std::shared_ptr<ui::View> m_view;
    ui::Touch m_touch;
};

}
