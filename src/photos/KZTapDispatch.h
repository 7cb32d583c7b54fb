#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/Touch.h"

// What both tap-detecting views do when touches end: the tap count of one of the ended touches picks the
// handler (1, 2 or 3 taps; any other count none), then the touches go on to the next responder.
template<typename TapView>
void dispatchEndedTouches(TapView& view, const ui::TouchSet& touches, const ui::Event& event)
{
    auto protector = view.shared_from_this();
    if (!touches.empty()) {
        const ui::Touch& touch = *touches.front();
        switch (touch.tapCount) {
        case 1:
            view.handleSingleTap(touch);
            break;
        case 2:
            view.handleDoubleTap(touch);
            break;
        case 3:
            view.handleTripleTap(touch);
            break;
        default:
            break;
        }
    }
    if (ui::Responder* next = view.nextResponder())
        next->touchesEnded(touches, event);
}
