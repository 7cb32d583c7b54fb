#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/ui/View.h"

#include <string>

namespace ui {

enum class TextAlignment { Left, Center, Right };

// A read-only text. Measures with TextMetrics; draws its text into a DrawContext in the text colour, vertically
// centred. Not interactive by default.
class Label : public View {
public:
    Label(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<Label> create(const graphics::Rect& frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const graphics::Font& font() const { return m_font; }
    void setFont(graphics::Font font);
    const graphics::Color& textColor() const { return m_textColor; }
    void setTextColor(graphics::Color color) { m_textColor = std::move(color); }
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment) { m_textAlignment = alignment; }
    // 0 means as many lines as fit.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    graphics::LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(graphics::LineBreakMode mode) { m_lineBreakMode = mode; }
    const std::optional<graphics::Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<graphics::Color> color) { m_shadowColor = std::move(color); }
    graphics::Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(graphics::Size offset) { m_shadowOffset = offset; }
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSizeToFitWidth = adjusts; }
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double size) { m_minimumFontSize = size; }
    const std::optional<graphics::Color>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<graphics::Color> color) { m_highlightedTextColor = std::move(color); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The font the text is drawn in: shrunk towards minimumFontSize when it must fit one line.
    graphics::Font effectiveFont() const;
    // The colour the text is drawn in for the current state.
    graphics::Color effectiveTextColor() const;

    graphics::Size sizeThatFits(graphics::Size size) const override;
    void draw(DrawContext& context) const override;
    // Draws the text into `rect`; subclasses draw extra around a call to this. Leaves the context's fill colour
    // at the text colour.
    virtual void drawTextInRect(const graphics::Rect& rect, DrawContext& context) const;
    // Where the text goes within `bounds` when limited to `numberOfLines` (0: no limit).
    virtual graphics::Rect textRectForBounds(const graphics::Rect& bounds, int numberOfLines) const;

    void describe(ViewDescription& description) const override;

private:
    std::string m_text;
    graphics::Font m_font = graphics::Font::systemFont(17);
    graphics::Color m_textColor = graphics::Color::black();
    std::optional<graphics::Color> m_shadowColor;
    std::optional<graphics::Color> m_highlightedTextColor;
    graphics::Size m_shadowOffset { 0, -1 };
    TextAlignment m_textAlignment = TextAlignment::Left;
    graphics::LineBreakMode m_lineBreakMode = graphics::LineBreakMode::TailTruncation;
    int m_numberOfLines = 1;
    double m_minimumFontSize = 0;
    bool m_adjustsFontSizeToFitWidth = false;
    bool m_highlighted = false;
    bool m_enabled = true;
};

}
