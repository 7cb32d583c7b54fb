#pragma once

#include "photos/KZTapDetectingImageViewDelegate.h"
#include "platform/ui/ImageView.h"

#include <memory>

// An image view that takes touches and reports single, double and triple taps to its tap delegate (held weakly),
// then passes the touches on up the responder chain.
class KZTapDetectingImageView : public ui::ImageView {
public:
    KZTapDetectingImageView(CreateKey key, const graphics::Rect& frame, graphics::ImagePtr image);
    static std::shared_ptr<KZTapDetectingImageView> create(const graphics::Rect& frame = {});
    // Sized to the picture.
    static std::shared_ptr<KZTapDetectingImageView> create(graphics::ImagePtr image);
    static std::shared_ptr<KZTapDetectingImageView> create(graphics::ImagePtr image, graphics::ImagePtr highlightedImage);

    std::shared_ptr<KZTapDetectingImageViewDelegate> tapDelegate() const { return m_tapDelegate.lock(); }
    void setTapDelegate(std::weak_ptr<KZTapDetectingImageViewDelegate> delegate) { m_tapDelegate = std::move(delegate); }

    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void handleSingleTap(const ui::Touch& touch);
    void handleDoubleTap(const ui::Touch& touch);
    void handleTripleTap(const ui::Touch& touch);

private:
    std::weak_ptr<KZTapDetectingImageViewDelegate> m_tapDelegate;
};
