/*
 * Shows a photo's caption over the photo, split at the first colon into a left-aligned title of up
 * to three lines and a counter label at the right. create runs setupCaption once after
 * construction. sizeThatFits measures the title label that setupCaption kept, so it needs create
 * to have run first.
 */
#include "photos/KZCaptionView.h"

#include "photos/KZPhotoProtocol.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/ui/Label.h"

namespace {

// Always returns one more part than there are colons: "Beach:3/10" gives "Beach" and "3/10", ""
// gives one empty part, and "a:" gives "a" and "".
std::vector<std::string> splitAtColons(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

}

KZCaptionView::KZCaptionView(CreateKey key, std::shared_ptr<KZPhotoProtocol> photo)
    : View(key, { 0, 0, 320, 44 })
    , m_photo(std::move(photo))
{
    using M = ui::AutoresizingMask;
    setOpaque(false);
    setBackgroundColor(graphics::Color::black().withAlpha(0.6));
    // Flexible side margins, width and top margin keep the view spanning its parent and pinned to
    // the bottom as the parent resizes.
    setAutoresizingMask(M::FlexibleLeftMargin | M::FlexibleWidth | M::FlexibleRightMargin | M::FlexibleTopMargin);
}

std::shared_ptr<KZCaptionView> KZCaptionView::create(std::shared_ptr<KZPhotoProtocol> photo)
{
    auto view = make<KZCaptionView>(std::move(photo));
    view->setupCaption();
    return view;
}

void KZCaptionView::setupCaption()
{
    setBackgroundColor(graphics::Color::clear());
    graphics::Rect b = bounds();

    auto title = ui::Label::create({ labelPadding, 0, b.width() - labelPadding * 2, b.height() });
    title->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    title->setOpaque(false);
    title->setBackgroundColor(graphics::Color::clear());
    title->setTextAlignment(ui::TextAlignment::Left);
    title->setNumberOfLines(3);
    title->setTextColor(graphics::Color::white());
    title->setShadowColor(graphics::Color::black());
    title->setShadowOffset({ 1, 1 });
    title->setFont(graphics::Font::systemFont(17));

    auto counter = ui::Label::create({ 270, 0, 50, 44 });
    counter->setOpaque(false);
    counter->setBackgroundColor(graphics::Color::clear());
    counter->setTextAlignment(ui::TextAlignment::Left);
    counter->setTextColor(graphics::Color::white());
    counter->setFont(graphics::Font::systemFont(17));
    addSubview(counter);

    // A caption without ":" is all title.
    auto parts = splitAtColons(m_photo ? m_photo->caption().value_or("") : "");
    title->setText(parts[0]);
    counter->setText(parts.size() > 1 ? parts[1] : "");

    addSubview(title);
    m_label = std::move(title);
}

graphics::Size KZCaptionView::sizeThatFits(graphics::Size size) const
{
    const ui::Label& title = *m_label;
    // Zero lines means no limit, written here as 9999; otherwise three lines allow three times the
    // font's leading.
    double maxHeight = title.numberOfLines() == 0 ? 9999 : title.font().leading() * title.numberOfLines();
    graphics::Size text = graphics::TextMetrics::sizeWithFont(title.text(), title.font(),
        { size.width - labelPadding * 2, maxHeight }, title.lineBreakMode());
    // Keeps the asked width and adds the padding above and below the measured text height.
    return { size.width, text.height + labelPadding * 2 };
}
