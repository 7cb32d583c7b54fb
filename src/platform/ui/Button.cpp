/*
 * Keeps content records per control state and resolves what the current state shows: the exact
 * state's value when it is set, else the Normal record's value, else a default (only the title
 * colour has one). Every setter and stateDidChange end in updateContent. It creates the title
 * label, image view and background view the first time each has something to show, then keeps them
 * in step, hiding them rather than removing them when content goes away. layoutSubviews then
 * frames them: the background over the bounds, and the image and title side by side inside the
 * content rect, both placed by placed(). sizeThatFits and describe read the same resolved content.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/TextMetrics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewDescription.h"

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// Used both for a newly made label and for measuring a title before any label exists, so the
// measured size matches what the label would draw.
graphics::Font defaultTitleFont() { return graphics::Font::boldSystemFont(15); }

}

Button::Button(CreateKey key, const graphics::Rect& frame, ButtonType type)
    : Control(key, frame)
    , m_type(type)
{
    setOpaque(false);
    // Every type is non-opaque; only rounded-rect buttons also get a corner radius of 8.
    if (type == ButtonType::RoundedRect)
        layer().setCornerRadius(8);
}

std::shared_ptr<Button> Button::create(ButtonType type) { return make<Button>(graphics::Rect {}, type); }

std::shared_ptr<Button> Button::create(const graphics::Rect& frame, ButtonType type)
{
    return make<Button>(frame, type);
}

// Returns the record for exactly this state, appending an empty one if there is none. Records are
// never removed, so clearing a value leaves an empty record that lookup skips, falling through to
// Normal. The returned reference is used at once, because a later emplace_back can move the
// vector's elements.
Button::StateContent& Button::contentFor(ControlState state)
{
    for (auto& content : m_contents) {
        if (content.state == state)
            return content;
    }
    return m_contents.emplace_back(StateContent { state, {}, {}, {}, {}, {} });
}

// Exact match only: a Highlighted|Selected query does not find a Selected record.
const Button::StateContent* Button::findContent(ControlState state) const
{
    for (const auto& content : m_contents) {
        if (content.state == state)
            return &content;
    }
    return nullptr;
}

// The state's own value wins only if it is set (an engaged optional or a non-null pointer).
// Otherwise the Normal record's value is returned, which may itself be empty, and with no Normal
// record the field's empty value. Example: with "OK" set only for Normal, a Highlighted query
// yields "OK".
template<typename Field>
Field Button::lookup(ControlState state, Field StateContent::*field) const
{
    if (const auto* content = findContent(state); content && content->*field)
        return content->*field;
    if (const auto* normal = findContent(ControlState::Normal))
        return normal->*field;
    return {};
}

void Button::setTitle(std::optional<std::string> title, ControlState state)
{
    contentFor(state).title = std::move(title);
    updateContent();
}

void Button::setTitleColor(std::optional<graphics::Color> color, ControlState state)
{
    contentFor(state).titleColor = std::move(color);
    updateContent();
}

void Button::setTitleShadowColor(std::optional<graphics::Color> color, ControlState state)
{
    contentFor(state).titleShadowColor = std::move(color);
    updateContent();
}

void Button::setImage(graphics::ImagePtr image, ControlState state)
{
    contentFor(state).image = std::move(image);
    updateContent();
}

void Button::setBackgroundImage(graphics::ImagePtr image, ControlState state)
{
    contentFor(state).backgroundImage = std::move(image);
    updateContent();
}

std::optional<std::string> Button::titleForState(ControlState state) const { return lookup(state, &StateContent::title); }

std::optional<graphics::Color> Button::titleColorForState(ControlState state) const
{
    // Falls back to the type's default only when neither the state nor Normal sets a colour.
    if (auto color = lookup(state, &StateContent::titleColor))
        return color;
    return defaultTitleColor(state);
}

std::optional<graphics::Color> Button::titleShadowColorForState(ControlState state) const
{
    return lookup(state, &StateContent::titleShadowColor);
}

graphics::ImagePtr Button::imageForState(ControlState state) const { return lookup(state, &StateContent::image); }

graphics::ImagePtr Button::backgroundImageForState(ControlState state) const
{
    return lookup(state, &StateContent::backgroundImage);
}

// Custom buttons always get white; other types get white while highlighted and a fixed colour
// otherwise.
graphics::Color Button::defaultTitleColor(ControlState state) const
{
    if (m_type == ButtonType::Custom)
        return graphics::Color::white();
    if (hasAny(state, ControlState::Highlighted))
        return graphics::Color::white();
    return { 0.196, 0.31, 0.522 };
}

Label* Button::titleLabel()
{
    // addSubview comes before updateContent, and updateContent calls back into titleLabel;
    // m_titleLabel is already set by then, so the call returns at once instead of recursing. The
    // label starts hidden so an empty title shows nothing.
    if (!m_titleLabel) {
        m_titleLabel = Label::create();
        m_titleLabel->setFont(defaultTitleFont());
        m_titleLabel->setHidden(true);
        addSubview(m_titleLabel);
        updateContent();
    }
    return m_titleLabel.get();
}

bool Button::isOwnPart(const View& view) const
{
    return &view == m_titleLabel.get() || &view == m_imageView.get() || &view == m_backgroundView.get();
}

ImageView* Button::imageView()
{
    // The index assumes the background view, when present, sits at index 0, so a title label made
    // earlier ends up above the image.
    if (!m_imageView) {
        m_imageView = ImageView::create();
        m_imageView->setContentMode(ContentMode::ScaleToFill);
        m_imageView->setHidden(true);
        // Above the background picture, below the title.
        insertSubviewAtIndex(m_imageView, m_backgroundView ? 1 : 0);
        updateContent();
    }
    return m_imageView.get();
}

void Button::setContentEdgeInsets(graphics::EdgeInsets insets)
{
    // Changing an inset only asks for layout; the resolved content is unchanged.
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(graphics::EdgeInsets insets)
{
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(graphics::EdgeInsets insets)
{
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

// Any change to enabled, selected or highlighted re-resolves the title, image and background for
// the new state.
void Button::stateDidChange() { updateContent(); }

// A view is created only when there is something to show. Once a view exists it is always updated,
// so a title cleared later hides the label instead of leaving stale text. The background is
// inserted at index 0 so it stays under an image view made earlier. Layout is requested because
// sizes may have changed.
void Button::updateContent()
{
    auto title = currentTitle();
    bool hasTitle = title && !title->empty();
    if (hasTitle || m_titleLabel) {
        Label* label = titleLabel();
        label->setText(title.value_or(std::string()));
        label->setTextColor(currentTitleColor().value_or(defaultTitleColor(state())));
        label->setShadowColor(titleShadowColorForState(state()));
        label->setHidden(!hasTitle);
    }
    auto image = currentImage();
    if (image || m_imageView) {
        ImageView* view = imageView();
        view->setImage(image);
        view->setHidden(!image);
    }
    auto background = currentBackgroundImage();
    if (background || m_backgroundView) {
        if (!m_backgroundView) {
            m_backgroundView = ImageView::create();
            insertSubviewAtIndex(m_backgroundView, 0);
        }
        m_backgroundView->setImage(background);
        m_backgroundView->setHidden(!background);
    }
    setNeedsLayout();
}

// An empty title measures as zero, leaving all the width to the image. Only the width is clamped,
// with a negative limit treated as 0: text 120 wide with maxWidth 80 measures 80 wide.
graphics::Size Button::titleSize(double maxWidth) const
{
    auto title = currentTitle();
    if (!title || title->empty())
        return {};
    graphics::Font font = m_titleLabel ? m_titleLabel->font() : defaultTitleFont();
    graphics::Size size = graphics::TextMetrics::sizeWithFont(*title, font);
    size.width = std::min(size.width, std::max(0.0, maxWidth));
    return size;
}

graphics::Rect Button::contentRectForBounds(const graphics::Rect& bounds) const
{
    return bounds.inset(m_contentEdgeInsets);
}

// Both frames come from one pair layout: the image first, then the title directly after it. The
// title is measured against the width left over by the image. Example: content (0,0,200,44), image
// 20x20, title 60x18, centred, zero insets: total 80, image x = (200-80)/2 = 60, title x = 60+20 =
// 80, image y = 12, title y = 13.
graphics::Rect Button::placed(const graphics::Rect& content, bool forImage) const
{
    auto image = currentImage();
    graphics::Size imageSize = image ? image->size() : graphics::Size {};
    // As on the phone, a picture larger than the button shrinks into it rather than spilling over its neighbours.
    imageSize = { std::min(imageSize.width, std::max(0.0, content.width())), std::min(imageSize.height, std::max(0.0, content.height())) };
    graphics::Size textSize = titleSize(content.width() - imageSize.width);
    graphics::Size own = forImage ? imageSize : textSize;
    const graphics::EdgeInsets& insets = forImage ? m_imageEdgeInsets : m_titleEdgeInsets;

    double x;
    double total = imageSize.width + textSize.width;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
        x = content.x() + insets.left;
        break;
    case ContentHorizontalAlignment::Right:
        x = content.maxX() - total - insets.right;
        break;
    // Horizontal fill stretches only the title, over the width the image leaves; the image keeps
    // its size.
    case ContentHorizontalAlignment::Fill:
        x = content.x() + insets.left;
        if (!forImage)
            own.width = std::max(0.0, content.width() - imageSize.width - insets.left - insets.right);
        break;
    case ContentHorizontalAlignment::Center:
    default:
        x = content.x() + (content.width() - total) / 2 + (insets.left - insets.right) / 2;
        break;
    }
    // The title is always shifted right by the image's width, whatever the alignment.
    if (!forImage)
        x += imageSize.width;

    double y;
    switch (contentVerticalAlignment()) {
    case ContentVerticalAlignment::Top:
        y = content.y() + insets.top;
        break;
    case ContentVerticalAlignment::Bottom:
        y = content.maxY() - own.height - insets.bottom;
        break;
    // Vertical fill stretches whichever part is being placed to the content height less its
    // insets.
    case ContentVerticalAlignment::Fill:
        y = content.y() + insets.top;
        own.height = std::max(0.0, content.height() - insets.top - insets.bottom);
        break;
    case ContentVerticalAlignment::Center:
    default:
        y = content.y() + (content.height() - own.height) / 2 + (insets.top - insets.bottom) / 2;
        break;
    }
    return { x, y, own.width, own.height };
}

graphics::Rect Button::titleRectForContentRect(const graphics::Rect& contentRect) const
{
    return placed(contentRect, false);
}

graphics::Rect Button::imageRectForContentRect(const graphics::Rect& contentRect) const
{
    return placed(contentRect, true);
}

void Button::layoutSubviews()
{
    graphics::Rect content = contentRectForBounds(bounds());
    // The background ignores the content insets and covers the whole bounds.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    if (m_imageView)
        m_imageView->setFrame(imageRectForContentRect(content));
    if (m_titleLabel)
        m_titleLabel->setFrame(titleRectForContentRect(content));
}

// The proposed size is ignored. The title is measured without a width limit and the image at full
// size, unlike placed(), which clamps both to the content rect. A background image can only
// enlarge the result. Example: image 20x20, title 60x18, content insets of 5 on each side: 90x30.
graphics::Size Button::sizeThatFits(graphics::Size) const
{
    auto image = currentImage();
    graphics::Size imageSize = image ? image->size() : graphics::Size {};
    graphics::Size textSize = titleSize(std::numeric_limits<double>::max());
    graphics::Size size { imageSize.width + textSize.width, std::max(imageSize.height, textSize.height) };
    if (auto background = currentBackgroundImage()) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return { size.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right,
        size.height + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom };
}

void Button::describe(ViewDescription& description) const
{
    Control::describe(description);
    if (auto title = currentTitle(); title && !title->empty())
        description.title = std::move(*title);
    // The current image is preferred; the background image's source is used only when there is no
    // current image.
    if (auto image = currentImage())
        description.image = image->source();
    else if (auto background = currentBackgroundImage())
        description.image = background->source();
}

}
