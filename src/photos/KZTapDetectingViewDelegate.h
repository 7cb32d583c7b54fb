#pragma once

#include "platform/ui/Forward.h"

class KZTapDetectingView;

// Told of the taps on a KZTapDetectingView; every method is optional.
class KZTapDetectingViewDelegate {
public:
    virtual ~KZTapDetectingViewDelegate() = default;
    virtual void singleTapDetected(KZTapDetectingView&, const ui::Touch&) { }
    virtual void doubleTapDetected(KZTapDetectingView&, const ui::Touch&) { }
    virtual void tripleTapDetected(KZTapDetectingView&, const ui::Touch&) { }
};
