#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

// Scrolling, wrapped, editable text. A tap (a touch that ends without dragging) makes an editable text view the
// first responder; becoming it asks textViewShouldBeginEditing, then calls textViewDidBeginEditing; resigning
// asks textViewShouldEndEditing, then calls textViewDidEndEditing. Typed text (insertText, deleteBackward; the
// return key types a line break) asks shouldChangeTextInRange with code-point ranges and then calls
// textViewDidChange; setText asks nothing. The content size follows the wrapped text. The delegate, also the
// scroll view's delegate, is held weakly. The tree dump shows the text.
class TextView : public ScrollView, public KeyInput {
public:
    TextView(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<TextView> create(const graphics::Rect& frame = {});

    std::shared_ptr<TextViewDelegate> delegate() const { return m_textDelegate.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const graphics::Font& font() const { return m_font; }
    void setFont(graphics::Font font);
    const graphics::Color& textColor() const { return m_textColor; }
    void setTextColor(graphics::Color color);
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    // Padding between the bounds and the text, on every side.
    static constexpr double textInset = 8;

    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    bool hasText() const override { return !m_text.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    void draw(DrawContext& context) const override;
    void describe(ViewDescription& description) const override;

private:
    // Wraps the text from the earliest line that `changedAt` (a byte offset where the text began to differ)
    // can move, keeping the lines before it.
    void updateContentSize(std::size_t changedAt = 0);

    std::weak_ptr<TextViewDelegate> m_textDelegate;
    std::string m_text;
    std::size_t m_codePointCount = 0;
    // Where each wrapped line begins (bytes), at the wrap width below; empty when nothing is measured yet.
    std::vector<std::size_t> m_lineStarts;
    double m_wrappedWidth = -1;
    graphics::Font m_font = graphics::Font::named("Helvetica", 12);
    graphics::Color m_textColor = graphics::Color::black();
    TextAlignment m_textAlignment = TextAlignment::Left;
    bool m_editable = true;
};

}
