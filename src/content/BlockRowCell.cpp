/*
 * Builds and fills block-list row views. create makes the cell and calls build once, which adds
 * the subviews of its layout to the content view under fixed tags, plus the untagged top badge
 * kept in m_badge. For each row shown, fill dispatches on the same layout to a filler that finds
 * each subview again by tag and sets its text, image, frame or visibility from the row dictionary,
 * so build and the fillers must agree on every tag and view type. Pictures go through the shared
 * ImageFiller, and product prices come from pricesFor.
 */
#include "content/BlockRowCell.h"

#include "content/StrikeThroughLabel.h"
#include "app/ScreenSupport.h"
#include "platform/foundation/TextUtil.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageFiller.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <cstdio>

using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Image;
using graphics::Rect;

namespace {

// An empty address and the list's no-picture address both count as no picture; callers use this to
// choose which placeholder shows while nothing has loaded.
bool isNoPicture(const std::string& address, const std::string& noPictureAddress)
{
    return address.empty() || address == noPictureAddress;
}

// Colours given as red, green, blue and alpha fractions; priceRed marks the current and discount
// prices of product rows.
Color priceRed() { return Color(0.694, 0.02, 0.0, 1.0); }
Color newsGrey() { return Color(0.94, 0.94, 0.94, 1.0); }

// Adds an image view under `tag`; without a picture name it starts empty and a filler sets its
// image later.
std::shared_ptr<ui::ImageView> addImage(ui::View& parent, int tag, const Rect& frame, const char* picture = nullptr)
{
    auto view = ui::ImageView::create(frame);
    view->setTag(tag);
    if (picture)
        view->setImage(Image::named(picture));
    parent.addSubview(view);
    return view;
}

// Adds a clear-backed label of LabelType under `tag`, so that a subclass such as
// StrikeThroughLabel can be looked up again with the same type.
template<typename LabelType = ui::Label>
std::shared_ptr<LabelType> addLabel(ui::View& parent, int tag, const Rect& frame, const Font& font, int lines = 1)
{
    auto label = LabelType::create(frame);
    label->setTag(tag);
    label->setFont(font);
    label->setNumberOfLines(lines);
    label->setBackgroundColor(Color::clear());
    parent.addSubview(label);
    return label;
}

// The T asked for must be the type build added under that tag, and the tag must belong to this
// cell's layout.
template<typename T = ui::View>
T& subview(const ui::View& content, int tag)
{
    auto* view = content.viewWithTag<T>(tag);
    // Built with the row view, so a missing one is a programming error.
    if (!view)
        std::abort();
    return *view;
}

}

// Keeps only the layout: the subviews come from build, which create calls, so a cell made without
// create has none and any fill would abort.
BlockRowCell::BlockRowCell(CreateKey key, BlockRowLayout layout, std::string reuseIdentifier)
    : TableViewCell(key, ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_layout(layout)
{
}

std::shared_ptr<BlockRowCell> BlockRowCell::create(BlockRowLayout layout, std::string reuseIdentifier)
{
    auto cell = make<BlockRowCell>(layout, std::move(reuseIdentifier));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Built once per cell, after the selection style is set; reuse refills these same subviews
    // rather than adding more.
    cell->build();
    return cell;
}

// Layouts without a badge leave m_badge null, so this does nothing for them.
void BlockRowCell::showBadge(bool shown)
{
    if (m_badge)
        m_badge->setHidden(!shown);
}

void BlockRowCell::build()
{
    ui::View& content = *contentView();
    auto badge = [&](const Rect& frame) {
        // The badge carries tag 0 and cannot be found by tag like the others, which is why m_badge
        // holds it; it starts hidden until a pinned row shows it.
        m_badge = addImage(content, 0, frame, "wb_zd.png");
        m_badge->setHidden(true);
    };
    switch (m_layout) {
    case BlockRowLayout::NewsSubBlock:
        addImage(content, 103, { 0, 0, 320, 45 }, "xwyj_bj.png");
        badge({ 78, 9, 30, 14 });
        addLabel(content, 100, { 10, 13, 200, 18 }, Font::named("Helvetica-Bold", 15));
        addImage(content, 400, { 0, 43, 320, 2 }, "xw_lxx.png");
        break;
    case BlockRowLayout::NewsItem:
        addImage(content, 103, { 0, 0, 320, 45 }, "xwyj_bj.png");
        addLabel(content, 100, { 10, 12, 280, 18 }, Font::systemFont(13));
        addImage(content, 101, { 0, 0, 320, 150 });
        badge({ 2, 13, 30, 14 });
        addImage(content, 10010, { 290, 16, 12, 12 })->setHidden(true);
        addImage(content, 10086, { 290, 16, 12, 12 })->setHidden(true);
        break;
    case BlockRowLayout::SubNewsSubBlock:
    case BlockRowLayout::ProductSubBlock: {
        // The news form carries the product form's tags divided by ten.
        int scale = m_layout == BlockRowLayout::ProductSubBlock ? 10 : 1;
        // For example, tag 100 is the sub-news title and 1000 the product title;
        // fillPictureSubBlock must be called with the same factor.
        addLabel(content, 100 * scale, { 80, 7, 230, 18 }, Font::named("Helvetica-Bold", 15));
        addLabel(content, 200 * scale, { 80, 23, 230, 35 }, Font::named("Arial", 12), 0);
        addImage(content, 400 * scale, { 0, 64, 320, 2 }, "xw_lxx.png");
        addImage(content, 500 * scale, { 5, 10, 62, 48 });
        break;
    }
    case BlockRowLayout::SubNewsItem: {
        addImage(content, 103, { 0, 0, 320, 45 }, "xwyj_bj.png");
        addLabel(content, 100, { 10, 12, 310, 18 }, Font::systemFont(13));
        addImage(content, 101, { 0, 0, 320, 150 });
        auto caption = addLabel(content, 102, { 0, 130, 320, 20 }, Font::systemFont(13));
        caption->setBackgroundColor(Color::gray());
        caption->setTextColor(Color::white());
        break;
    }
    case BlockRowLayout::ProductItem:
    case BlockRowLayout::ProductItemWithBadge: {
        addImage(content, 100, { 0, 0, 320, 87 }, "cpyj_bj.png");
        addImage(content, 200, { 7, 13, 60, 58 });
        if (m_layout == BlockRowLayout::ProductItemWithBadge)
            badge({ 78, 15, 30, 14 });
        addLabel(content, 300, { 80, 12, 230, 18 }, Font::systemFont(15));
        // Tag 400 is made as a StrikeThroughLabel because fillProductItem looks it up as one to
        // strike the full price.
        addLabel<StrikeThroughLabel>(content, 400, { 140, 35, 60, 15 }, Font::systemFont(14))->setTextColor(Color::gray());
        addLabel(content, 500, { 80, 35, 60, 15 }, Font::systemFont(14))->setTextColor(priceRed());
        addLabel(content, 600, { 230, 35, 60, 15 }, Font::systemFont(14))->setTextColor(priceRed());
        addLabel(content, 700, { 80, 55, 230, 20 }, Font::named("Arial", 12), 0);
        break;
    }
    }
    // Only the two sub-news layouts get the grey background behind their subviews.
    if (m_layout == BlockRowLayout::SubNewsSubBlock || m_layout == BlockRowLayout::SubNewsItem)
        content.setBackgroundColor(newsGrey());
}

// The factors here match build: SubNewsSubBlock is filled with scale 1 and ProductSubBlock with
// scale 10. Both product item layouts share one filler, which checks the layout itself before
// touching the badge.
void BlockRowCell::fill(const Value& row, int index, const std::string& noPictureAddress)
{
    switch (m_layout) {
    case BlockRowLayout::NewsSubBlock:
        fillNewsSubBlock(row);
        break;
    case BlockRowLayout::NewsItem:
        fillNewsItem(row, index, noPictureAddress);
        break;
    case BlockRowLayout::SubNewsSubBlock:
        fillPictureSubBlock(row, 1);
        break;
    case BlockRowLayout::SubNewsItem:
        fillSubNewsItem(row, index, noPictureAddress);
        break;
    case BlockRowLayout::ProductSubBlock:
        fillPictureSubBlock(row, 10);
        break;
    case BlockRowLayout::ProductItem:
    case BlockRowLayout::ProductItemWithBadge:
        fillProductItem(row, noPictureAddress);
        break;
    }
}

void BlockRowCell::fillNewsSubBlock(const Value& row)
{
    const ui::View& content = *contentView();
    // Only an IsTop of 1 pins the row; every other value hides the badge.
    showBadge(row["IsTop"].intValue() == 1);
    subview<ui::Label>(content, 100).setText(app::shownText(row["block_name"]));
}

namespace {

// The banner of row 0: the placeholder tells an absent picture from one still loading.
void fillBanner(ui::ImageView& banner, const Value& row, const std::string& noPictureAddress)
{
    std::string address = app::shownText(row["imageurl"]);
    const char* placeholder = isNoPicture(address, noPictureAddress) ? "ppttop.png" : "ppt.png";
    // Set again on each fill so that the banner always covers the full 320 by 150.
    banner.setFrame({ 0, 0, 320, 150 });
    ui::ImageFiller::shared().setImage(banner, address, Image::named(placeholder));
}

void showMediaMarks(const ui::View& content, int mediastate)
{
    auto& audio = subview<ui::ImageView>(content, 10010);
    auto& video = subview<ui::ImageView>(content, 10086);
    // States beyond the four known ones show no mark.
    bool hasAudio = mediastate == 1 || mediastate == 3;
    bool hasVideo = mediastate == 2 || mediastate == 3;
    audio.setHidden(!hasAudio);
    video.setHidden(!hasVideo);
    if (hasAudio) {
        audio.setImage(Image::named("mp3.png"));
        // For example, mediastate 3 shows both marks, with audio moved to x 270 beside video at
        // 290; mediastate 1 puts audio alone at 290.
        audio.setFrame({ hasVideo ? 270.0 : 290.0, 16, 12, 12 });
    }
    if (hasVideo) {
        video.setImage(Image::named("mp4.png"));
        video.setFrame({ 290, 16, 12, 12 });
    }
}

}

void BlockRowCell::fillNewsItem(const Value& row, int index, const std::string& noPictureAddress)
{
    const ui::View& content = *contentView();
    // Row 0 shows only the banner; any other row hides it and shows the background and title. Each
    // visibility is set both ways because a reused row view keeps the state of the row it showed
    // before.
    bool banner = index == 0;
    bool pinned = row["IsTop"].intValue() == 1;
    subview(content, 103).setHidden(banner);
    auto& title = subview<ui::Label>(content, 100);
    title.setHidden(banner);
    title.setText(app::shownText(row["title"]));
    // A pinned title starts at x 35, clear of the badge that spans x 2 to 32, and is 35 high
    // instead of 18.
    title.setFrame(pinned ? Rect { 35, 3, 280, 35 } : Rect { 10, 12, 280, 18 });
    auto& bannerView = subview<ui::ImageView>(content, 101);
    bannerView.setHidden(!banner);
    if (banner)
        fillBanner(bannerView, row, noPictureAddress);
    showBadge(pinned);
    showMediaMarks(content, row["mediastate"].intValue());
}

void BlockRowCell::fillSubNewsItem(const Value& row, int index, const std::string& noPictureAddress)
{
    const ui::View& content = *contentView();
    bool banner = index == 0;
    subview(content, 103).setHidden(banner);
    auto& title = subview<ui::Label>(content, 100);
    title.setHidden(banner);
    title.setText(app::shownText(row["title"]));
    auto& bannerView = subview<ui::ImageView>(content, 101);
    bannerView.setHidden(!banner);
    auto& caption = subview<ui::Label>(content, 102);
    caption.setHidden(!banner);
    if (banner) {
        fillBanner(bannerView, row, noPictureAddress);
        // On row 0 the title label is hidden, and the grey caption along the banner's bottom 20
        // points repeats the title there.
        caption.setText(app::shownText(row["title"]));
    }
}

void BlockRowCell::fillPictureSubBlock(const Value& row, int scale)
{
    const ui::View& content = *contentView();
    // The product form writes the name with "%@"; the news form shows it as it is.
    subview<ui::Label>(content, 100 * scale)
        .setText(scale == 10 ? foundation::describe(row["block_name"]) : app::shownText(row["block_name"]));
    subview<ui::Label>(content, 200 * scale).setText(app::shownText(row["abstract"]));
    // Unlike the other fillers, this one passes no placeholder image.
    ui::ImageFiller::shared().setImage(subview<ui::ImageView>(content, 500 * scale), app::shownText(row["imageurl"]), nullptr);
}

BlockRowCell::Prices BlockRowCell::pricesFor(const Value& price, const Value& discountPrice)
{
    // A field whose text reads "-1" counts as absent, and its label stays empty.
    std::string priceText = foundation::describe(price);
    std::string discountText = foundation::describe(discountPrice);
    bool hasPrice = priceText != "-1";
    bool hasDiscount = discountText != "-1";
    Prices prices;
    if (hasPrice)
        prices.full = app::shownText(price);
    if (hasDiscount)
        prices.current = app::shownText(discountPrice);
    if (hasPrice && hasDiscount) {
        prices.struck = true;
        // For example, a price of 200 and a discount price of 160 give 160 / 200 * 10 = 8, shown
        // as "8.0折". A discount price of "0" gives 0.0 directly, without dividing.
        double ratio = discountText == "0" ? 0.0 : discountPrice.doubleValue() / price.doubleValue() * 10;
        // A price that reads as zero gives no finite ratio: no discount text then.
        if (std::isfinite(ratio))
            prices.discount = foundation::formatFixed(ratio, 1) + "折";
    }
    return prices;
}

void BlockRowCell::fillProductItem(const Value& row, const std::string& noPictureAddress)
{
    const ui::View& content = *contentView();
    std::string address = app::shownText(row["imageurl"]);
    // product.png shows when there is no picture, tpwjz.png while a real address is still loading.
    const char* placeholder = isNoPicture(address, noPictureAddress) ? "product.png" : "tpwjz.png";
    ui::ImageFiller::shared().setImage(subview<ui::ImageView>(content, 200), address, Image::named(placeholder));

    auto& title = subview<ui::Label>(content, 300);
    title.setText(app::shownText(row["title"]));
    // Only this layout has the badge; a pinned title moves to x 110, past the badge at x 78 to
    // 108, and narrows to 200.
    if (m_layout == BlockRowLayout::ProductItemWithBadge) {
        bool pinned = row["IsTop"].intValue() == 1;
        showBadge(pinned);
        title.setFrame(pinned ? Rect { 110, 15, 200, 18 } : Rect { 80, 15, 230, 18 });
    }

    // Every price label is set on each fill, empty when absent, so no text from an earlier product
    // stays in a reused row view.
    Prices prices = pricesFor(row["price"], row["discount_price"]);
    auto& full = subview<StrikeThroughLabel>(content, 400);
    full.setText(prices.full);
    // The strike-through is turned on only when both prices exist and is turned off again for
    // other rows.
    full.setStrikeThroughEnabled(prices.struck);
    subview<ui::Label>(content, 500).setText(prices.current);
    subview<ui::Label>(content, 600).setText(prices.discount);
    subview<ui::Label>(content, 700).setText(app::shownText(row["abstract"]));
}
