/*
 * Implements the image view: it draws its current picture, which is the highlighted one only while
 * highlighted and set, into a rectangle worked out from the content mode. The same picture goes
 * into the view's description. The setters mark the view for redisplay so the next draw picks up
 * the change. imageRect is the one placement rule that draw uses.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/ViewDescription.h"

namespace ui {

ImageView::ImageView(CreateKey key, const graphics::Rect& frame, graphics::ImagePtr image)
    : View(key, frame)
    , m_image(std::move(image))
{
    setUserInteractionEnabled(false);
}

std::shared_ptr<ImageView> ImageView::create(const graphics::Rect& frame)
{
    return make<ImageView>(frame, graphics::ImagePtr {});
}

std::shared_ptr<ImageView> ImageView::create(graphics::ImagePtr image)
{
    // A null picture gives an empty frame at the origin rather than failing.
    graphics::Rect frame { { 0, 0 }, image ? image->size() : graphics::Size {} };
    return make<ImageView>(frame, std::move(image));
}

void ImageView::setImage(graphics::ImagePtr image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(graphics::ImagePtr image)
{
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

const graphics::ImagePtr& ImageView::currentImage() const
{
    // Highlighting without a highlighted picture falls back to the normal picture, so the view
    // never goes blank just from being highlighted.
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

graphics::Rect ImageView::imageRect() const
{
    graphics::Rect b = bounds();
    const auto& image = currentImage();
    if (!image)
        return b;
    graphics::Size s = image->size();
    // fx and fy are alignment fractions: 0 puts the picture at the leading edge, 0.5 centres it,
    // and 1 puts it at the trailing edge. The spare (or missing) room in the bounds is split by
    // that fraction: bounds width 100, picture width 40, fx 0.5 gives x = 30.
    auto placed = [&](double w, double h, double fx, double fy) {
        return graphics::Rect { b.x() + (b.width() - w) * fx, b.y() + (b.height() - h) * fy, w, h };
    };
    switch (contentMode()) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A zero or negative picture size would divide by zero below, so such a picture simply
        // fills the bounds.
        if (s.width <= 0 || s.height <= 0)
            return b;
        double sx = b.width() / s.width, sy = b.height() / s.height;
        // Example: bounds 200x100 and picture 50x50 give sx 4 and sy 2. Fit takes 2, giving
        // 100x100 at x 50. Fill takes 4, giving 200x200 at y -50, which overflows the bounds
        // vertically.
        double k = contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return placed(s.width * k, s.height * k, 0.5, 0.5);
    }
    case ContentMode::Center:
        return placed(s.width, s.height, 0.5, 0.5);
    case ContentMode::Top:
        return placed(s.width, s.height, 0.5, 0);
    case ContentMode::Bottom:
        return placed(s.width, s.height, 0.5, 1);
    case ContentMode::Left:
        return placed(s.width, s.height, 0, 0.5);
    case ContentMode::Right:
        return placed(s.width, s.height, 1, 0.5);
    case ContentMode::TopLeft:
        return placed(s.width, s.height, 0, 0);
    case ContentMode::TopRight:
        return placed(s.width, s.height, 1, 0);
    case ContentMode::BottomLeft:
        return placed(s.width, s.height, 0, 1);
    case ContentMode::BottomRight:
        return placed(s.width, s.height, 1, 1);
    }
    // Reached only for a content mode value outside the listed cases.
    return b;
}

graphics::Size ImageView::sizeThatFits(graphics::Size) const
{
    const auto& image = currentImage();
    // The offered size is ignored; the natural size is the current picture's, or zero with no
    // picture.
    return image ? image->size() : graphics::Size {};
}

void ImageView::draw(DrawContext& context) const
{
    // Nothing is drawn when there is no current picture, so only the view's own background shows.
    if (const auto& image = currentImage())
        context.drawImage(image->source(), imageRect());
}

void ImageView::describe(ViewDescription& description) const
{
    View::describe(description);
    if (const auto& image = currentImage())
        description.image = image->source();
}

}
