/*
 * Builds and lays out a single table row. The text label, detail label and image view are made on
 * first use inside the content view, styled by the cell style, and each creation marks the cell
 * for layout and re-applies the selection look. layoutSubviews first reserves the right end for
 * the accessory or delete button, which narrows the content view. It then places the image at the
 * left and the labels after it according to the style. Selection and highlight both go through
 * updateSelectionAppearance, which highlights labels and images in the content tree and adds or
 * removes the selected background view.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {

// Used as the left inset, the gap after the image, the right inset of the content and accessory,
// and the padding around the delete button.
constexpr double margin = 10;
// Width of the Value2 text column, clamped to the room available.
constexpr double value2Column = 67;
constexpr double indicatorWidth = 20;
constexpr double detailButtonWidth = 29;

// The platform's muted blue of detail texts.
graphics::Color detailBlue() { return graphics::Color::fromRGB(56, 84, 135); }

// Highlights the labels and pictures below `view`, as a selected row shows them.
void highlightTree(View& view, bool highlighted)
{
    // Only labels and image views change; other views are walked for their subviews, so labels
    // nested inside custom content views are reached too.
    if (auto* label = dynamic_cast<Label*>(&view))
        label->setHighlighted(highlighted);
    else if (auto* image = dynamic_cast<ImageView*>(&view))
        image->setHighlighted(highlighted);
    for (const auto& subview : view.subviews())
        highlightTree(*subview, highlighted);
}

}

// Starts at 320 by 44, and the content view copies those bounds; layoutSubviews resizes both once
// the cell gets its real frame.
TableViewCell::TableViewCell(CreateKey key, TableViewCellStyle style, std::string reuseIdentifier)
    : View(key, { 0, 0, 320, 44 })
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(View::create(bounds()))
{
    // Clear, so the cell's background and selected background views show through behind the
    // content.
    m_contentView->setBackgroundColor(graphics::Color::clear());
    addSubview(m_contentView);
}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, std::string reuseIdentifier)
{
    return make<TableViewCell>(style, std::move(reuseIdentifier));
}

const std::shared_ptr<Label>& TableViewCell::textLabel()
{
    // Made once; the font, colour and alignment are chosen only here by style, and later calls
    // return the same label.
    if (!m_textLabel) {
        m_textLabel = Label::create();
        m_textLabel->setBackgroundColor(graphics::Color::clear());
        m_textLabel->setHighlightedTextColor(graphics::Color::white());
        switch (m_style) {
        case TableViewCellStyle::Default:
            m_textLabel->setFont(graphics::Font::boldSystemFont(20));
            break;
        case TableViewCellStyle::Subtitle:
            m_textLabel->setFont(graphics::Font::boldSystemFont(18));
            break;
        case TableViewCellStyle::Value1:
            m_textLabel->setFont(graphics::Font::boldSystemFont(17));
            break;
        case TableViewCellStyle::Value2:
            m_textLabel->setFont(graphics::Font::boldSystemFont(12));
            m_textLabel->setTextColor(detailBlue());
            m_textLabel->setTextAlignment(TextAlignment::Right);
            break;
        }
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
        // A label made while the cell is already selected or highlighted is highlighted at once
        // rather than on the next state change.
        updateSelectionAppearance();
    }
    return m_textLabel;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel()
{
    // The Default style never makes a detail label, so the returned reference stays nullptr and
    // callers must check it.
    if (!m_detailTextLabel && m_style != TableViewCellStyle::Default) {
        m_detailTextLabel = Label::create();
        m_detailTextLabel->setBackgroundColor(graphics::Color::clear());
        m_detailTextLabel->setHighlightedTextColor(graphics::Color::white());
        switch (m_style) {
        case TableViewCellStyle::Default:
            break;
        case TableViewCellStyle::Subtitle:
            m_detailTextLabel->setFont(graphics::Font::systemFont(14));
            m_detailTextLabel->setTextColor(graphics::Color::gray());
            break;
        case TableViewCellStyle::Value1:
            m_detailTextLabel->setFont(graphics::Font::systemFont(17));
            m_detailTextLabel->setTextColor(detailBlue());
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            m_detailTextLabel->setFont(graphics::Font::boldSystemFont(15));
            break;
        }
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
        updateSelectionAppearance();
    }
    return m_detailTextLabel;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = ImageView::create();
        // Index 0 keeps the image below the labels in the content view's stacking order.
        m_contentView->insertSubview(m_imageView, 0);
        setNeedsLayout();
        updateSelectionAppearance();
    }
    return m_imageView;
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    updateSelectionAppearance();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(ViewPtr view)
{
    replaceOwnedSubview(m_accessoryView, std::move(view));
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(ViewPtr view)
{
    if (view)
        view->setFrame(bounds());
    replaceOwnedSubview(m_backgroundView, std::move(view), true);
}

void TableViewCell::setSelectedBackgroundView(ViewPtr view)
{
    // The old view leaves the tree at once; updateSelectionAppearance inserts the new one only
    // while selection shows.
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    updateSelectionAppearance();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    updateSelectionAppearance();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    updateSelectionAppearance();
}

void TableViewCell::setEditing(bool editing, bool)
{
    m_editing = editing;
    if (!editing)
        hideDeleteConfirmation();
    setNeedsLayout();
}

void TableViewCell::updateSelectionAppearance()
{
    // Selected and highlighted look the same; only the None style suppresses both the label
    // highlight and the selected background.
    bool shows = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    highlightTree(*m_contentView, shows);
    if (!m_selectedBackgroundView)
        return;
    if (!shows) {
        m_selectedBackgroundView->removeFromSuperview();
        return;
    }
    // The frame is reset on each showing because the bounds may have changed since the view was
    // last inserted.
    m_selectedBackgroundView->setFrame(bounds());
    // Above the background view, below the content.
    if (m_selectedBackgroundView->superview() != this)
        insertSubviewBelow(m_selectedBackgroundView, m_contentView.get());
}

void TableViewCell::showDeleteConfirmation(ViewPtr button)
{
    // Removes any previous button first, so at most one delete button is ever a subview.
    hideDeleteConfirmation();
    m_deleteButton = std::move(button);
    addSubview(m_deleteButton);
    setNeedsLayout();
    // Lays out now, so the button gets its frame and the content narrows in the same pass.
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation()
{
    if (!m_deleteButton)
        return;
    // The member is cleared before removal, so showingDeleteConfirmation already reads false,
    // while the local keeps the view alive until it is removed.
    auto button = std::move(m_deleteButton);
    m_deleteButton = nullptr;
    button->removeFromSuperview();
    setNeedsLayout();
}

double TableViewCell::accessoryReserve() const
{
    // A custom accessory view wins over accessoryType; for example, a disclosure indicator
    // reserves 20 + 10 = 30 points.
    if (m_accessoryView)
        return m_accessoryView->frame().width() + margin;
    switch (m_accessoryType) {
    case TableViewCellAccessoryType::None:
        return 0;
    case TableViewCellAccessoryType::DisclosureIndicator:
    case TableViewCellAccessoryType::Checkmark:
        return indicatorWidth + margin;
    case TableViewCellAccessoryType::DetailDisclosureButton:
        return detailButtonWidth + margin;
    }
    return 0;
}

graphics::Rect TableViewCell::accessoryRect() const
{
    double reserve = accessoryReserve();
    // For a 320 by 44 cell with a checkmark: the reserve is 30, the width 20, the height min(44,
    // 20) = 20, so the rect is x 290, y 12, 20 by 20.
    if (reserve == 0)
        return {};
    graphics::Rect b = bounds();
    double width = reserve - margin;
    double height = m_accessoryView ? m_accessoryView->frame().height() : std::min(b.height(), width);
    return { b.maxX() - margin - width, b.y() + (b.height() - height) / 2, width, height };
}

void TableViewCell::layoutSubviews()
{
    graphics::Rect b = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);

    // The content loses the accessory reserve, never going below 0; for example, 320 − 30 = 290
    // with a disclosure indicator.
    double contentWidth = std::max(0.0, b.width() - accessoryReserve());
    if (m_accessoryView)
        m_accessoryView->setFrame(accessoryRect());
    if (m_deleteButton) {
        graphics::Size size = m_deleteButton->sizeThatFits({ b.width(), b.height() });
        // The button is at least 64 wide and at most 30 tall. If its title fits in 40, the width
        // is max(64, 60) = 64 and the content becomes min(290, 320 − 64 − 20) = 236.
        double width = std::max(64.0, size.width + 2 * margin);
        double height = std::min(b.height(), 30.0);
        m_deleteButton->setFrame({ b.maxX() - margin - width, b.y() + (b.height() - height) / 2, width, height });
        contentWidth = std::min(contentWidth, b.width() - width - 2 * margin);
    }
    m_contentView->setFrame({ 0, 0, contentWidth, b.height() });

    const double cw = contentWidth;
    const double ch = b.height();
    double x = margin;
    if (m_imageView && m_imageView->image()) {
        graphics::Size size = m_imageView->sizeThatFits({ cw, ch });
        // Scales down only when the image is taller than the row, keeping its aspect; it never
        // scales up. A 60 by 60 image in a 44 row shows at 44 by 44, so the text starts at 10 + 44
        // + 10 = 64.
        double scale = size.height > ch && size.height > 0 ? ch / size.height : 1;
        graphics::Size shown { size.width * scale, size.height * scale };
        m_imageView->setFrame({ margin, (ch - shown.height) / 2, shown.width, shown.height });
        x = margin + shown.width + margin;
    } else if (m_imageView) {
        // An image view with no image collapses to zero size, so the text starts at the margin.
        m_imageView->setFrame({ margin, ch / 2, 0, 0 });
    }
    // The labels get the room from x to one margin before the content's right edge.
    const double available = std::max(0.0, cw - x - margin);
    auto lineHeight = [](const std::shared_ptr<Label>& label) { return label ? label->font().lineHeight() : 0.0; };

    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel)
            m_textLabel->setFrame({ x, 0, available, ch });
        break;
    case TableViewCellStyle::Subtitle: {
        // A detail label with empty text gets zero height, so the title alone is centred. With
        // line heights of, say, 22 and 17 in a 44 row, the top is (44 − 39) / 2 = 2.5.
        bool hasDetail = m_detailTextLabel && !m_detailTextLabel->text().empty();
        double textHeight = lineHeight(m_textLabel);
        double detailHeight = hasDetail ? lineHeight(m_detailTextLabel) : 0;
        double top = (ch - textHeight - detailHeight) / 2;
        if (m_textLabel)
            m_textLabel->setFrame({ x, top, available, textHeight });
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ x, top + textHeight, available, detailHeight });
        break;
    }
    case TableViewCellStyle::Value1: {
        double textWidth = 0;
        if (m_textLabel) {
            // The text shrinks to its fitting width and the detail gets the rest, less one margin
            // gap. With 280 available and text fitting 120, the detail has 150, right-aligned at
            // cw − 10.
            textWidth = std::min(available, m_textLabel->sizeThatFits({ available, ch }).width);
            double h = lineHeight(m_textLabel);
            m_textLabel->setFrame({ x, (ch - h) / 2, textWidth, h });
        }
        if (m_detailTextLabel) {
            double room = std::max(0.0, available - textWidth - (textWidth > 0 ? margin : 0));
            double width = std::min(room, m_detailTextLabel->sizeThatFits({ room, ch }).width);
            double h = lineHeight(m_detailTextLabel);
            m_detailTextLabel->setFrame({ cw - margin - width, (ch - h) / 2, width, h });
        }
        break;
    }
    case TableViewCellStyle::Value2: {
        double column = std::min(value2Column, available);
        if (m_textLabel) {
            double h = lineHeight(m_textLabel);
            m_textLabel->setFrame({ x, (ch - h) / 2, column, h });
        }
        if (m_detailTextLabel) {
            // The detail begins 6 points after the text column, and its width drops to 0 rather
            // than negative in narrow cells.
            double left = x + column + 6;
            double h = lineHeight(m_detailTextLabel);
            m_detailTextLabel->setFrame({ left, (ch - h) / 2, std::max(0.0, cw - margin - left), h });
        }
        break;
    }
    }
}

}
