/*
 * Lays out and draws a label's text. effectiveFont and effectiveTextColor pick the font and colour
 * for the current state. textRectForBounds sizes and places the text block with that font, and
 * drawTextInRect wraps the text again to draw it line by line inside that block: a shadow pass
 * first, then the text. sizeThatFits measures with the set font, never the shrunk one.
 */
#include "platform/ui/Label.h"

#include "platform/ui/ViewDescription.h"

#include <cassert>
#include <limits>

namespace ui {

using graphics::TextMetrics;

Label::Label(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

std::shared_ptr<Label> Label::create(const graphics::Rect& frame) { return make<Label>(frame); }

void Label::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(graphics::Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts are caught only in debug builds; this setter also does not mark the label
    // for redisplay.
    assert(lines >= 0);
    m_numberOfLines = lines;
}

graphics::Font Label::effectiveFont() const
{
    // Shrinking applies only to single-line labels with the flag set; every other case draws in
    // the set font.
    if (!m_adjustsFontSizeToFitWidth || m_numberOfLines != 1)
        return m_font;
    double available = bounds().width();
    double width = TextMetrics::width(m_text, m_font);
    // The width <= 0 test keeps empty or unmeasurable text out of the division below.
    if (width <= available || width <= 0)
        return m_font;
    // Widths scale linearly with the point size, so one division finds the size that fits.
    double size = std::max(m_minimumFontSize, m_font.pointSize() * available / width);
    // Example: a 17-point font, text width 200 and available width 100 give 8.5, which a minimum
    // of 12 raises to 12. The std::min keeps the font from growing past its set size when the
    // minimum is larger than it.
    return m_font.withSize(std::min(size, m_font.pointSize()));
}

graphics::Color Label::effectiveTextColor() const
{
    if (m_highlighted && m_highlightedTextColor)
        return *m_highlightedTextColor;
    // The highlighted colour wins over the disabled dimming. Disabling multiplies alpha by 0.44,
    // so opaque black becomes alpha 0.44.
    if (!m_enabled)
        return m_textColor.withAlpha(m_textColor.alpha() * 0.44);
    return m_textColor;
}

graphics::Size Label::sizeThatFits(graphics::Size size) const
{
    if (m_text.empty())
        return { 0, 0 };
    // A single line is measured unwrapped, whatever size is offered.
    if (m_numberOfLines == 1)
        return TextMetrics::sizeWithFont(m_text, m_font);
    // A non-positive offered width means no width limit, and 0 lines means no height limit.
    double width = size.width > 0 ? size.width : std::numeric_limits<double>::max();
    double height = m_numberOfLines > 0 ? m_font.lineHeight() * m_numberOfLines : std::numeric_limits<double>::max();
    return TextMetrics::sizeWithFont(m_text, m_font, { width, height }, m_lineBreakMode);
}

graphics::Rect Label::textRectForBounds(const graphics::Rect& rect, int numberOfLines) const
{
    graphics::Font font = effectiveFont();
    double lineHeight = font.lineHeight();
    std::size_t lines = 1;
    double textWidth = 0;
    if (numberOfLines == 1) {
        textWidth = std::min(rect.width(), TextMetrics::width(m_text, font));
    } else {
        // Counts how many whole lines fit in the height, at least one: height 50 with line height
        // 20 gives 2.
        std::size_t fitting = lineHeight > 0 ? static_cast<std::size_t>(std::max(1.0, std::floor(rect.height() / lineHeight))) : 1;
        // The requested count caps the fitting count only when it is positive.
        std::size_t limit = numberOfLines > 0 ? std::min<std::size_t>(numberOfLines, fitting) : fitting;
        auto wrapped = TextMetrics::wrap(m_text, font, rect.width(), m_lineBreakMode, limit);
        // The block stays at least one line high even when wrapping yields no lines.
        lines = std::max<std::size_t>(1, wrapped.size());
        for (const auto& line : wrapped)
            textWidth = std::max(textWidth, line.width);
    }
    double height = lineHeight * static_cast<double>(lines);
    double x = rect.x();
    if (m_textAlignment == TextAlignment::Center)
        x += (rect.width() - textWidth) / 2;
    else if (m_textAlignment == TextAlignment::Right)
        x += rect.width() - textWidth;
    // The block is centred vertically. Horizontally it is aligned by its widest line.
    return { x, rect.y() + (rect.height() - height) / 2, textWidth, height };
}

void Label::draw(DrawContext& context) const
{
    drawTextInRect(bounds(), context);
}

void Label::drawTextInRect(const graphics::Rect& rect, DrawContext& context) const
{
    graphics::Font font = effectiveFont();
    graphics::Rect textRect = textRectForBounds(rect, m_numberOfLines);
    auto drawLines = [&](double dx, double dy) {
        if (m_numberOfLines == 1) {
            context.drawText(m_text, textRect.offsetBy(dx, dy), font);
            return;
        }
        double lineHeight = font.lineHeight();
        // textRect's height is line height times line count, so dividing and rounding recovers the
        // count that textRectForBounds chose.
        std::size_t limit = static_cast<std::size_t>(std::max(0.0, std::round(textRect.height() / lineHeight)));
        // This wraps to the full rect width, not textRect's, and each line is aligned on its own
        // within rect.
        auto lines = TextMetrics::wrap(m_text, font, rect.width(), m_lineBreakMode, limit);
        double y = textRect.y();
        for (auto& line : lines) {
            double x = rect.x();
            if (m_textAlignment == TextAlignment::Center)
                x += (rect.width() - line.width) / 2;
            else if (m_textAlignment == TextAlignment::Right)
                x += rect.width() - line.width;
            context.drawText(std::move(line.text), { x + dx, y + dy, line.width, lineHeight }, font);
            y += lineHeight;
        }
    };
    // The fill colour is still set with nothing to draw, so the context ends in the same state as
    // after drawing.
    if (m_text.empty()) {
        context.setFillColor(effectiveTextColor());
        return;
    }
    // The shadow is drawn first at its offset so the text pass paints over it.
    if (m_shadowColor) {
        context.setFillColor(*m_shadowColor);
        drawLines(m_shadowOffset.width, m_shadowOffset.height);
    }
    context.setFillColor(effectiveTextColor());
    drawLines(0, 0);
}

void Label::describe(ViewDescription& description) const
{
    View::describe(description);
    if (!m_text.empty())
        description.text = m_text;
}

}
