/*
 * Builds tap-detecting image views and sends their ended touches through dispatchEndedTouches,
 * which calls one of the three handle methods by tap count. Each handler passes the tap on only
 * while the weakly held tap delegate still exists. A tap that arrives after the delegate is gone
 * is dropped without notice. The second and third create overloads build on the first: the image
 * sets the size, and the highlighted image is added last.
 */
#include "photos/KZTapDetectingImageView.h"

#include "photos/KZTapDispatch.h"

KZTapDetectingImageView::KZTapDetectingImageView(CreateKey key, const graphics::Rect& frame, graphics::ImagePtr image)
    : ImageView(key, frame, std::move(image))
{
    // Turned on so that the view receives the touches it reports as taps.
    setUserInteractionEnabled(true);
}

std::shared_ptr<KZTapDetectingImageView> KZTapDetectingImageView::create(const graphics::Rect& frame)
{
    return make<KZTapDetectingImageView>(frame, nullptr);
}

std::shared_ptr<KZTapDetectingImageView> KZTapDetectingImageView::create(graphics::ImagePtr image)
{
    // A null image gives a zero-sized frame at the origin. For example, a 640×480 picture gives
    // the frame (0, 0, 640, 480).
    graphics::Rect frame { {}, image ? image->size() : graphics::Size {} };
    return make<KZTapDetectingImageView>(frame, std::move(image));
}

std::shared_ptr<KZTapDetectingImageView> KZTapDetectingImageView::create(graphics::ImagePtr image,
    graphics::ImagePtr highlightedImage)
{
    auto view = create(std::move(image));
    view->setHighlightedImage(std::move(highlightedImage));
    return view;
}

void KZTapDetectingImageView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    dispatchEndedTouches(*this, touches, event);
}

void KZTapDetectingImageView::handleSingleTap(const ui::Touch& touch)
{
    if (auto delegate = tapDelegate())
        delegate->singleTapDetected(*this, touch);
}

void KZTapDetectingImageView::handleDoubleTap(const ui::Touch& touch)
{
    if (auto delegate = tapDelegate())
        delegate->doubleTapDetected(*this, touch);
}

void KZTapDetectingImageView::handleTripleTap(const ui::Touch& touch)
{
    if (auto delegate = tapDelegate())
        delegate->tripleTapDetected(*this, touch);
}
