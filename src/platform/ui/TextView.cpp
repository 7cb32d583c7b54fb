/*
 * Keeps the content height in step with word-wrapped text. Edits report the byte offset where the
 * text began to differ, and updateContentSize rewraps only from a few cached line starts before
 * it. Typing appends or removes at the end, asking the typed delegate first and calling
 * textViewDidChange after; setText and setFont do neither. Drawing wraps the whole text afresh.
 */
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
    // The same delegate is kept typed for text callbacks and also handed to the scroll view.
    m_textDelegate = delegate;
    ScrollView::setDelegate(std::move(delegate));
}

void TextView::setText(std::string text)
{
    m_text = std::move(text);
    // Recounts code points and rewraps from the start, since changedAt defaults to 0.
    m_codePointCount = foundation::codePointCount(m_text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(graphics::Font font)
{
    m_font = std::move(font);
    // A new font changes every line's width, so all cached line starts are dropped.
    m_lineStarts.clear();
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
    // Turning editing off also gives up first responder, which still asks the delegate.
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
    TextRange range { m_codePointCount, 0 };
    if (auto delegate = m_textDelegate.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, text))
        return;
    // The old byte length is where the text begins to differ.
    const std::size_t changedAt = m_text.size();
    m_text += text;
    // The code-point count is kept incrementally rather than recounted.
    m_codePointCount += foundation::codePointCount(text);
    updateContentSize(changedAt);
    setNeedsDisplay();
    if (auto delegate = m_textDelegate.lock())
        delegate->textViewDidChange(*this);
}

void TextView::deleteBackward()
{
    const std::size_t count = m_codePointCount;
    if (count == 0)
        return;
    auto protector = shared_from_this();
    TextRange range { count - 1, 1 };
    if (auto delegate = m_textDelegate.lock(); delegate && !delegate->shouldChangeTextInRange(*this, range, {}))
        return;
    // The last code point begins at the last byte that continues none; a text that begins with a stray
    // continuation byte counts differently and is cut as the count says.
    std::size_t last = m_text.size() - 1;
    // For "aé" (bytes 61 C3 A9) the walk steps from index 2 to 1, and the resize leaves "a".
    while (last > 0 && (static_cast<unsigned char>(m_text[last]) & 0xC0) == 0x80)
        --last;
    if ((static_cast<unsigned char>(m_text[0]) & 0xC0) == 0x80)
        m_text = foundation::prefixByCodePoints(m_text, count - 1);
    else
        m_text.resize(last);
    m_codePointCount = count - 1;
    updateContentSize(m_text.size());
    setNeedsDisplay();
    if (auto delegate = m_textDelegate.lock())
        delegate->textViewDidChange(*this);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto protector = shared_from_this();
    // Read before the base call so a touch that scrolled does not start editing.
    bool wasDragging = isDragging();
    ScrollView::touchesEnded(touches, event);
    if (!wasDragging && m_editable)
        becomeFirstResponder();
}

void TextView::updateContentSize(std::size_t changedAt)
{
    const double width = std::max(0.0, bounds().width() - 2 * textInset);
    // A different wrap width invalidates every cached line.
    if (width != m_wrappedWidth)
        m_lineStarts.clear();
    m_wrappedWidth = width;
    // A change at the end moves at most the line it falls on and the two before it (a shortened word can move
    // back up a line, and the line above it may then take that word).
    auto changedLine = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), changedAt);
    // Steps back up to three starts from the first line beginning after changedAt. With starts {0,
    // 20, 45, 70} and changedAt 80, upper_bound gives the end, so wrapping restarts at 20; with
    // nothing cached it restarts at 0.
    auto restartLine = changedLine - std::min<std::ptrdiff_t>(changedLine - m_lineStarts.begin(), 3);
    const std::size_t restart = restartLine == m_lineStarts.end() ? 0 : *restartLine;
    m_lineStarts.erase(restartLine, m_lineStarts.end());
    // Only the tail is wrapped; its line offsets are shifted back to whole-text bytes.
    for (const auto& line : graphics::TextMetrics::wrap(std::string_view(m_text).substr(restart), m_font, width,
             graphics::LineBreakMode::WordWrap))
        m_lineStarts.push_back(restart + line.start);
    // Line count times line height, rounded up, plus the inset above and below; the content is as
    // wide as the bounds.
    const double height = graphics::TextMetrics::roundUp(m_font.lineHeight() * static_cast<double>(m_lineStarts.size()));
    setContentSize({ bounds().width(), height + 2 * textInset });
}

// Rewraps from the start, which also picks up a change in bounds width.
void TextView::layoutSubviews() { updateContentSize(); }

void TextView::draw(DrawContext& context) const
{
    if (m_text.empty())
        return;
    double width = std::max(0.0, bounds().width() - 2 * textInset);
    double lineHeight = m_font.lineHeight();
    double y = textInset;
    context.setFillColor(m_textColor);
    // Wraps the whole text again instead of reading m_lineStarts, so drawing follows the current
    // width and font.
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
