/*
 * Each answer defaults to permissive: a recogniser may begin and may receive every touch, but it
 * recognises simultaneously with no other unless a subclass overrides.
 */
#pragma once

#include "platform/ui/Forward.h"

namespace ui {

// Optional questions a recogniser asks its delegate; held weakly.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&)
    {
        return false;
    }
};

}
