#pragma once

#include "platform/ui/Forward.h"

class KZTapDetectingImageView;

// Told of the taps on a KZTapDetectingImageView; every method is optional.
class KZTapDetectingImageViewDelegate {
public:
    virtual ~KZTapDetectingImageViewDelegate() = default;
    virtual void singleTapDetected(KZTapDetectingImageView&, const ui::Touch&) { }
    virtual void doubleTapDetected(KZTapDetectingImageView&, const ui::Touch&) { }
    virtual void tripleTapDetected(KZTapDetectingImageView&, const ui::Touch&) { }
};
