#include "platform/ui/TextView.h"

#include "platform/foundation/TextUtil.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/ui/ViewDescription.h"

#include <algorithm>
#include <limits>

namespace ui {

TextView::TextView(CreateKey key, const graphics::Rect& frame)
    : ScrollView(key, frame)
{
    setBackgroundColor(graphics::Color::white());
}

std::shared_ptr<TextView> TextView::create(const graphics::Rect& frame) { return make<TextView>(frame); }

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    m_textDelegate = delegate;
    ScrollView::setDelegate(std::move(delegate));
}

void TextView::setText(std::string text)
{
    m_text = std::move(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(graphics::Font font)
{
    m_font = std::move(font);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(graphics::Color color)
{
    m_textColor = std::move(color);
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto protector = shared_from_this();
    auto delegate = m_textDelegate.lock();
    if (delegate && !delegate->textViewShouldBeginEditing(*this))
        return false;
    if (!Responder::becomeFirstResponder())
        return false;
    if (delegate)
        delegate->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto protector = shared_from_this();
    auto delegate = m_textDelegate.lock();
    if (delegate && !delegate->textViewShouldEndEditing(*this))
        return false;
    if (!Responder::resignFirstResponder())
        return false;
    if (delegate)
        delegate->textViewDidEndEditing(*this);
    return true;
}

void TextView::insertText(const std::string& text)
{
    if (text.empty())
        return;
    auto protector = shared_from_this();
    TextRange range { foundation::codePointCount(m_text), 0 };
    if (auto delegate = m_textDelegate.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, text))
        return;
    m_text += text;
    updateContentSize();
    setNeedsDisplay();
    if (auto delegate = m_textDelegate.lock())
        delegate->textViewDidChange(*this);
}

void TextView::deleteBackward()
{
    std::size_t count = foundation::codePointCount(m_text);
    if (count == 0)
        return;
    auto protector = shared_from_this();
    TextRange range { count - 1, 1 };
    if (auto delegate = m_textDelegate.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, {}))
        return;
    m_text = foundation::prefixByCodePoints(m_text, count - 1);
    updateContentSize();
    setNeedsDisplay();
    if (auto delegate = m_textDelegate.lock())
        delegate->textViewDidChange(*this);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto protector = shared_from_this();
    bool wasDragging = isDragging();
    ScrollView::touchesEnded(touches, event);
    if (!wasDragging && m_editable)
        becomeFirstResponder();
}

void TextView::updateContentSize()
{
    double width = std::max(0.0, bounds().width() - 2 * textInset);
    graphics::Size text = graphics::TextMetrics::sizeWithFont(m_text, m_font,
        { width, std::numeric_limits<double>::max() }, graphics::LineBreakMode::WordWrap);
    setContentSize({ bounds().width(), text.height + 2 * textInset });
}

void TextView::layoutSubviews() { updateContentSize(); }

void TextView::draw(DrawContext& context) const
{
    if (m_text.empty())
        return;
    double width = std::max(0.0, bounds().width() - 2 * textInset);
    double lineHeight = m_font.lineHeight();
    double y = textInset;
    context.setFillColor(m_textColor);
    for (auto& line : graphics::TextMetrics::wrap(m_text, m_font, width, graphics::LineBreakMode::WordWrap)) {
        double x = textInset;
        if (m_textAlignment == TextAlignment::Center)
            x += (width - line.width) / 2;
        else if (m_textAlignment == TextAlignment::Right)
            x += width - line.width;
        context.drawText(std::move(line.text), { x, y, line.width, lineHeight }, m_font);
        y += lineHeight;
    }
}

void TextView::describe(ViewDescription& description) const
{
    ScrollView::describe(description);
    if (!m_text.empty())
        description.text = m_text;
}

}
