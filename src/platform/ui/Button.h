#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

#include <optional>
#include <string>

namespace ui {

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd, System = RoundedRect };

// A control with a title, an image and a background image per state. A state without its own value shows the
// normal state's (a combined state such as selected + highlighted does not fall back to selected). The title
// label, image view and background view are subviews made when first needed; they follow the current state at once.
class Button : public Control {
public:
    Button(CreateKey key, const graphics::Rect& frame, ButtonType type);
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> create(const graphics::Rect& frame, ButtonType type = ButtonType::Custom);

    ButtonType buttonType() const { return m_type; }

    // nullopt / nullptr clears the value for that state.
    void setTitle(std::optional<std::string> title, ControlState state);
    void setTitleColor(std::optional<graphics::Color> color, ControlState state);
    void setTitleShadowColor(std::optional<graphics::Color> color, ControlState state);
    void setImage(graphics::ImagePtr image, ControlState state);
    void setBackgroundImage(graphics::ImagePtr image, ControlState state);

    std::optional<std::string> titleForState(ControlState state) const;
    std::optional<graphics::Color> titleColorForState(ControlState state) const;
    std::optional<graphics::Color> titleShadowColorForState(ControlState state) const;
    graphics::ImagePtr imageForState(ControlState state) const;
    graphics::ImagePtr backgroundImageForState(ControlState state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::optional<graphics::Color> currentTitleColor() const { return titleColorForState(state()); }
    graphics::ImagePtr currentImage() const { return imageForState(state()); }
    graphics::ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Made on first use; set its font here. Its text and colour follow the current state.
    Label* titleLabel();
    ImageView* imageView();
    // Whether `view` is one of the button's own title label, image view and background picture, not a subview
    // that the application added.
    bool isOwnPart(const View& view) const;

    graphics::EdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(graphics::EdgeInsets insets);
    graphics::EdgeInsets titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(graphics::EdgeInsets insets);
    graphics::EdgeInsets imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(graphics::EdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsImageWhenHighlighted = adjusts; }
    bool adjustsImageWhenDisabled() const { return m_adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts) { m_adjustsImageWhenDisabled = adjusts; }
    bool showsTouchWhenHighlighted() const { return m_showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows) { m_showsTouchWhenHighlighted = shows; }

    // Layout steps, as the platform names them: image left of title, the pair placed by the content alignment.
    virtual graphics::Rect contentRectForBounds(const graphics::Rect& bounds) const;
    virtual graphics::Rect titleRectForContentRect(const graphics::Rect& contentRect) const;
    virtual graphics::Rect imageRectForContentRect(const graphics::Rect& contentRect) const;

    void layoutSubviews() override;
    graphics::Size sizeThatFits(graphics::Size size) const override;
    // Title: the current title; image: the current image's source, else the current background image's.
    void describe(ViewDescription& description) const override;

protected:
    void stateDidChange() override;

private:
    struct StateContent {
        ControlState state;
        std::optional<std::string> title;
        std::optional<graphics::Color> titleColor;
        std::optional<graphics::Color> titleShadowColor;
        graphics::ImagePtr image;
        graphics::ImagePtr backgroundImage;
    };
    StateContent& contentFor(ControlState state);
    const StateContent* findContent(ControlState state) const;
    template<typename Field>
    Field lookup(ControlState state, Field StateContent::*field) const;
    graphics::Color defaultTitleColor(ControlState state) const;
    graphics::Size titleSize(double maxWidth) const;
    graphics::Rect placed(const graphics::Rect& contentRect, bool image) const;
    void updateContent();

    ButtonType m_type;
    std::vector<StateContent> m_contents;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<ImageView> m_backgroundView;
    graphics::EdgeInsets m_contentEdgeInsets;
    graphics::EdgeInsets m_titleEdgeInsets;
    graphics::EdgeInsets m_imageEdgeInsets;
    bool m_adjustsImageWhenHighlighted = true;
    bool m_adjustsImageWhenDisabled = true;
    bool m_showsTouchWhenHighlighted = false;
};

}
