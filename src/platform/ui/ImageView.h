#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <vector>

namespace ui {

// Shows a picture (or its highlighted one), placed by the content mode. Not interactive by default. The frame
// animation only records its state; the picture shown stays `image`.
class ImageView : public View {
public:
    ImageView(CreateKey key, const graphics::Rect& frame, graphics::ImagePtr image);
    static std::shared_ptr<ImageView> create(const graphics::Rect& frame = {});
    // Sized to the picture, at the origin.
    static std::shared_ptr<ImageView> create(graphics::ImagePtr image);

    const graphics::ImagePtr& image() const { return m_image; }
    void setImage(graphics::ImagePtr image);
    const graphics::ImagePtr& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(graphics::ImagePtr image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    // The picture on screen now.
    const graphics::ImagePtr& currentImage() const;

    const std::vector<graphics::ImagePtr>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<graphics::ImagePtr> images) { m_animationImages = std::move(images); }
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    int animationRepeatCount() const { return m_animationRepeatCount; }
    void setAnimationRepeatCount(int count) { m_animationRepeatCount = count; }
    void startAnimating() { m_animating = !m_animationImages.empty(); }
    void stopAnimating() { m_animating = false; }
    bool isAnimating() const { return m_animating; }

    // Where the picture lands in `bounds` for the content mode.
    graphics::Rect imageRect() const;

    graphics::Size sizeThatFits(graphics::Size size) const override;
    void draw(DrawContext& context) const override;
    void describe(ViewDescription& description) const override;

private:
    graphics::ImagePtr m_image;
    graphics::ImagePtr m_highlightedImage;
    std::vector<graphics::ImagePtr> m_animationImages;
    double m_animationDuration = 0;
    int m_animationRepeatCount = 0;
    bool m_highlighted = false;
    bool m_animating = false;
};

}
