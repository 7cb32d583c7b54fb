#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <string>

namespace ui {

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. A tap (a touch that ends inside) makes it the first responder; becoming it asks
// textFieldShouldBeginEditing, then calls textFieldDidBeginEditing and sends EditingDidBegin; resigning asks
// textFieldShouldEndEditing, then calls textFieldDidEndEditing and sends EditingDidEnd. Typed text (insertText,
// deleteBackward) asks shouldChangeCharactersInRange with code-point ranges and sends EditingChanged; setText
// asks nothing. The return key asks textFieldShouldReturn and, when it agrees, sends EditingDidEndOnExit, after
// which a field with targets for that event gives up the keyboard. The delegate is held weakly.
// The tree dump shows the text (one "•" per character when secure) or, while empty, the placeholder.
class TextField : public Control, public KeyInput {
public:
    TextField(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<TextField> create(const graphics::Rect& frame = {});

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    const graphics::Font& font() const { return m_font; }
    void setFont(graphics::Font font);
    const graphics::Color& textColor() const { return m_textColor; }
    void setTextColor(graphics::Color color);
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    // Drawn behind the text (the field's own picture, unrelated to the border style).
    const graphics::ImagePtr& background() const { return m_background; }
    void setBackground(graphics::ImagePtr image);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { m_clearsOnBeginEditing = clears; }
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSizeToFitWidth = adjusts; }
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double size) { m_minimumFontSize = size; }
    // Side views, subviews of the field shown by their modes.
    const ViewPtr& leftView() const { return m_leftView; }
    void setLeftView(ViewPtr view);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);
    const ViewPtr& rightView() const { return m_rightView; }
    void setRightView(ViewPtr view);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode mode);

    bool isEditing() const { return m_editing && isFirstResponder(); }
    // The clear button's tap: asks textFieldShouldClear, empties the text and sends EditingChanged.
    void clearText();

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    bool hasText() const override { return !m_text.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override;

    // Layout steps, as the platform names them; the rectangles are in the field's bounds.
    virtual graphics::Rect textRectForBounds(const graphics::Rect& bounds) const;
    virtual graphics::Rect editingRectForBounds(const graphics::Rect& bounds) const;
    virtual graphics::Rect placeholderRectForBounds(const graphics::Rect& bounds) const;
    virtual graphics::Rect leftViewRectForBounds(const graphics::Rect& bounds) const;
    virtual graphics::Rect rightViewRectForBounds(const graphics::Rect& bounds) const;
    virtual graphics::Rect clearButtonRectForBounds(const graphics::Rect& bounds) const;
    virtual void drawTextInRect(const graphics::Rect& rect, DrawContext& context) const;
    virtual void drawPlaceholderInRect(const graphics::Rect& rect, DrawContext& context) const;

    // The text as the screen shows it: one "•" per character while secure.
    std::string displayedText() const;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    void draw(DrawContext& context) const override;
    void describe(ViewDescription& description) const override;

private:
    bool showsInMode(TextFieldViewMode mode) const;
    bool replace(TextRange range, const std::string& replacement);

    std::weak_ptr<TextFieldDelegate> m_delegate;
    std::string m_text;
    std::string m_placeholder;
    graphics::Font m_font = graphics::Font::systemFont(17);
    graphics::Color m_textColor = graphics::Color::black();
    graphics::ImagePtr m_background;
    ViewPtr m_leftView;
    ViewPtr m_rightView;
    TextAlignment m_textAlignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
    TextFieldViewMode m_rightViewMode = TextFieldViewMode::Never;
    double m_minimumFontSize = 0;
    bool m_clearsOnBeginEditing = false;
    bool m_adjustsFontSizeToFitWidth = false;
    bool m_editing = false;
};

}
