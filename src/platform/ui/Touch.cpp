/*
 * Converts a touch's stored window-coordinate locations into a given view's coordinates, or
 * returns them unchanged when no view is given.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

graphics::Point Touch::locationInView(const View* target) const
{
    return target ? target->convertPointFromView(locationInWindow, nullptr) : locationInWindow;
}

graphics::Point Touch::previousLocationInView(const View* target) const
{
    return target ? target->convertPointFromView(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

}
