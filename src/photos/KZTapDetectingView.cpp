/*
 * The plain-view twin of the tap-detecting image view. Touches end in dispatchEndedTouches, which
 * picks a handler by tap count. Each handler hands the tap to the weakly held tap delegate, but
 * only if that delegate still exists.
 */
#include "photos/KZTapDetectingView.h"

#include "photos/KZTapDispatch.h"

KZTapDetectingView::KZTapDetectingView(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
    // Turned on so that the view receives the touches it reports as taps.
    setUserInteractionEnabled(true);
}

std::shared_ptr<KZTapDetectingView> KZTapDetectingView::create(const graphics::Rect& frame)
{
    return make<KZTapDetectingView>(frame);
}

void KZTapDetectingView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    dispatchEndedTouches(*this, touches, event);
}

void KZTapDetectingView::handleSingleTap(const ui::Touch& touch)
{
    if (auto delegate = tapDelegate())
        delegate->singleTapDetected(*this, touch);
}

void KZTapDetectingView::handleDoubleTap(const ui::Touch& touch)
{
    if (auto delegate = tapDelegate())
        delegate->doubleTapDetected(*this, touch);
}

void KZTapDetectingView::handleTripleTap(const ui::Touch& touch)
{
    if (auto delegate = tapDelegate())
        delegate->tripleTapDetected(*this, touch);
}
