/*
 * Setters store a property and mark display or layout stale. Editing entry points consult the
 * weakly held delegate before changing anything, then send control events. The geometry methods
 * carve the bounds into side-view, clear-button and text rectangles that layoutSubviews and draw
 * both use. Typing only appends or removes at the end of the text, and every range given to the
 * delegate counts code points.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/TextUtil.h"
#include "platform/graphics/TextMetrics.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewDescription.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double clearButtonSize = 19;

// Padding each border style keeps between the bounds and the text; RoundedRect, for example, keeps
// text 7 points from both sides.
double horizontalInset(TextBorderStyle style)
{
    switch (style) {
    case TextBorderStyle::None:
        return 0;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        return 2;
    case TextBorderStyle::RoundedRect:
        return 7;
    }
    return 0;
}

}

TextField::TextField(CreateKey key, const graphics::Rect& frame)
    : Control(key, frame)
{
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

std::shared_ptr<TextField> TextField::create(const graphics::Rect& frame) { return make<TextField>(frame); }

void TextField::setText(std::string text)
{
    // Replaces the text without asking the delegate or sending EditingChanged.
    m_text = std::move(text);
    setNeedsDisplay();
    setNeedsLayout();
}

void TextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(graphics::Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void TextField::setTextColor(graphics::Color color)
{
    m_textColor = std::move(color);
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
    setNeedsLayout();
}

void TextField::setBackground(graphics::ImagePtr image)
{
    m_background = std::move(image);
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    setNeedsLayout();
}

void TextField::setLeftView(ViewPtr view)
{
    // The previous view is detached first; passing null just removes it.
    if (m_leftView)
        m_leftView->removeFromSuperview();
    m_leftView = std::move(view);
    if (m_leftView)
        addSubview(m_leftView);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    m_leftViewMode = mode;
    setNeedsLayout();
}

void TextField::setRightView(ViewPtr view)
{
    if (m_rightView)
        m_rightView->removeFromSuperview();
    m_rightView = std::move(view);
    if (m_rightView)
        addSubview(m_rightView);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    m_rightViewMode = mode;
    setNeedsLayout();
}

bool TextField::showsInMode(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return isEditing();
    case TextFieldViewMode::UnlessEditing:
        return !isEditing();
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

// ---- Editing ----

bool TextField::becomeFirstResponder()
{
    // Already being first responder counts as success and asks the delegate nothing.
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Keeps the field alive while delegate callbacks and actions run.
    auto protector = shared_from_this();
    auto delegate = m_delegate.lock();
    // The delegate is asked before the responder change, so a refusal leaves the responder chain
    // untouched.
    if (delegate && !delegate->textFieldShouldBeginEditing(*this))
        return false;
    if (!Responder::becomeFirstResponder())
        return false;
    // Set only once the base accepted; isEditing also requires first-responder status.
    m_editing = true;
    // Clearing here asks nothing and sends no EditingChanged.
    if (m_clearsOnBeginEditing)
        m_text.clear();
    setNeedsLayout();
    setNeedsDisplay();
    if (delegate)
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto protector = shared_from_this();
    auto delegate = m_delegate.lock();
    // Mirrors becoming: the delegate may veto, and m_editing drops only after the base has
    // resigned.
    if (delegate && !delegate->textFieldShouldEndEditing(*this))
        return false;
    if (!Responder::resignFirstResponder())
        return false;
    m_editing = false;
    setNeedsLayout();
    setNeedsDisplay();
    if (delegate)
        delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    return true;
}

bool TextField::replace(TextRange range, const std::string& replacement)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement))
        return false;
    // Rebuilds the text around a code-point range: for "héllo" with range {1, 1} and "a", the
    // prefix "h", then "a", then the suffix from code point 2 give "hallo".
    m_text = foundation::prefixByCodePoints(m_text, range.location) + replacement
        + foundation::substringByCodePoints(m_text, range.location + range.length);
    setNeedsDisplay();
    setNeedsLayout();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    return true;
}

void TextField::insertText(const std::string& text)
{
    // A lone line break is the return key and is never inserted.
    if (text == "\n") {
        pressReturn();
        return;
    }
    if (text.empty())
        return;
    // There is no cursor, so text is appended as range {current code-point count, 0}.
    replace({ foundation::codePointCount(m_text), 0 }, text);
}

void TextField::deleteBackward()
{
    std::size_t count = foundation::codePointCount(m_text);
    if (count == 0)
        return;
    // Removes the last code point; for "abc" the range is {2, 1}.
    replace({ count - 1, 1 }, {});
}

void TextField::pressReturn()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldReturn(*this))
        return;
    // Actions go out first; the field resigns only when some target is registered for
    // EditingDidEndOnExit, otherwise it keeps the keyboard.
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (hasAny(allControlEvents(), ControlEvent::EditingDidEndOnExit))
        resignFirstResponder();
}

void TextField::clearText()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    m_text.clear();
    setNeedsDisplay();
    setNeedsLayout();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto protector = shared_from_this();
    std::optional<graphics::Point> point;
    // Only the first touch is considered.
    if (!touches.empty())
        point = touches.front()->locationInView(this);
    // Captured before Control::touchesEnded runs, so the check below reflects the field as it was
    // when the finger lifted.
    bool clearShown = m_clearButtonMode != TextFieldViewMode::Never && showsInMode(m_clearButtonMode) && hasText();
    Control::touchesEnded(touches, event);
    // A touch ending outside the bounds, or on a disabled field, does nothing more.
    if (!point || !isEnabled() || !bounds().contains(*point))
        return;
    // A hit on the visible clear button clears the text instead of starting editing.
    if (clearShown && clearButtonRectForBounds(bounds()).contains(*point)) {
        clearText();
        return;
    }
    becomeFirstResponder();
}

// ---- Geometry and drawing ----

graphics::Rect TextField::leftViewRectForBounds(const graphics::Rect& bounds) const
{
    if (!m_leftView)
        return {};
    // Uses the view's own current size, flush left and centred vertically: a 20-high view in
    // 30-high bounds sits 5 points down.
    graphics::Size size = m_leftView->frame().size;
    return { bounds.x(), bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height };
}

graphics::Rect TextField::rightViewRectForBounds(const graphics::Rect& bounds) const
{
    if (!m_rightView)
        return {};
    graphics::Size size = m_rightView->frame().size;
    return { bounds.maxX() - size.width, bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height };
}

graphics::Rect TextField::clearButtonRectForBounds(const graphics::Rect& bounds) const
{
    // The 19-point square sits 5 points in from the right edge, or just left of a visible right
    // view. With bounds at x 0, width 200 and no right view, it spans x 176 to 195.
    double right = bounds.maxX() - 5;
    if (m_rightView && showsInMode(m_rightViewMode))
        right = rightViewRectForBounds(bounds).minX();
    return { right - clearButtonSize, bounds.y() + (bounds.height() - clearButtonSize) / 2, clearButtonSize, clearButtonSize };
}

graphics::Rect TextField::textRectForBounds(const graphics::Rect& bounds) const
{
    // Starts from the border inset and pulls each edge inward past any visible side view and the
    // clear button. For width 200 with RoundedRect that gives 7 to 193; a shown clear button moves
    // the right edge to 176, leaving width 169, clamped at zero if the pieces overlap.
    double inset = horizontalInset(m_borderStyle);
    double left = bounds.x() + inset;
    double right = bounds.maxX() - inset;
    if (m_leftView && showsInMode(m_leftViewMode))
        left = std::max(left, leftViewRectForBounds(bounds).maxX());
    if (m_rightView && showsInMode(m_rightViewMode))
        right = std::min(right, rightViewRectForBounds(bounds).minX());
    if (m_clearButtonMode != TextFieldViewMode::Never && showsInMode(m_clearButtonMode) && hasText())
        right = std::min(right, clearButtonRectForBounds(bounds).minX());
    return { left, bounds.y(), std::max(0.0, right - left), bounds.height() };
}

graphics::Rect TextField::editingRectForBounds(const graphics::Rect& bounds) const { return textRectForBounds(bounds); }

graphics::Rect TextField::placeholderRectForBounds(const graphics::Rect& bounds) const { return textRectForBounds(bounds); }

std::string TextField::displayedText() const
{
    if (!isSecureTextEntry())
        return m_text;
    std::string bullets;
    // One bullet per code point, not per byte, so a multibyte character shows as a single dot.
    for (std::size_t i = foundation::codePointCount(m_text); i > 0; --i)
        bullets += "•";
    return bullets;
}

void TextField::layoutSubviews()
{
    if (m_leftView) {
        bool shown = showsInMode(m_leftViewMode);
        m_leftView->setHidden(!shown);
        if (shown)
            m_leftView->setFrame(leftViewRectForBounds(bounds()));
    }
    if (m_rightView) {
        bool shown = showsInMode(m_rightViewMode);
        m_rightView->setHidden(!shown);
        if (shown)
            m_rightView->setFrame(rightViewRectForBounds(bounds()));
    }
}

void TextField::drawTextInRect(const graphics::Rect& rect, DrawContext& context) const
{
    std::string shown = displayedText();
    // The drawn width never exceeds the rectangle, and alignment spends the leftover space. 40
    // points of text in a 100-point rect start 30 in when centred and 60 when right-aligned.
    double width = std::min(rect.width(), graphics::TextMetrics::width(shown, m_font));
    double x = rect.x();
    if (m_textAlignment == TextAlignment::Center)
        x += (rect.width() - width) / 2;
    else if (m_textAlignment == TextAlignment::Right)
        x += rect.width() - width;
    double height = m_font.lineHeight();
    context.setFillColor(m_textColor);
    context.drawText(std::move(shown), { x, rect.y() + (rect.height() - height) / 2, width, height }, m_font);
}

void TextField::drawPlaceholderInRect(const graphics::Rect& rect, DrawContext& context) const
{
    double height = m_font.lineHeight();
    // Always left-aligned and light grey, whatever textAlignment says.
    double width = std::min(rect.width(), graphics::TextMetrics::width(m_placeholder, m_font));
    context.setFillColor(graphics::Color::fromWhite(0.7));
    context.drawText(m_placeholder, { rect.x(), rect.y() + (rect.height() - height) / 2, width, height }, m_font);
}

void TextField::draw(DrawContext& context) const
{
    graphics::Rect b = bounds();
    // Painted in order, each layer over the last: background image, border, then text.
    if (m_background)
        context.drawImage(m_background->source(), b);
    switch (m_borderStyle) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
        context.setStrokeColor(graphics::Color::black());
        context.setLineWidth(1);
        context.strokeRect(b);
        break;
    case TextBorderStyle::Bezel:
    case TextBorderStyle::RoundedRect:
        if (m_borderStyle == TextBorderStyle::RoundedRect) {
            context.setFillColor(graphics::Color::white());
            context.fillRect(b);
        }
        context.setStrokeColor(graphics::Color::fromWhite(0.6));
        context.setLineWidth(1);
        context.strokeRect(b);
        break;
    }
    // Empty text shows the placeholder even while editing; otherwise the editing rectangle is used
    // while editing and the text rectangle when not.
    if (m_text.empty()) {
        if (!m_placeholder.empty())
            drawPlaceholderInRect(placeholderRectForBounds(b), context);
        return;
    }
    drawTextInRect(isEditing() ? editingRectForBounds(b) : textRectForBounds(b), context);
}

void TextField::describe(ViewDescription& description) const
{
    Control::describe(description);
    // Text wins over the placeholder, and secure text appears as bullets.
    if (!m_text.empty())
        description.text = displayedText();
    else if (!m_placeholder.empty())
        description.placeholder = m_placeholder;
}

}
