/*
 * Checks how a button picks its title, title colour, background and image for its current state,
 * falling back to the Normal value when a state, even a combined one, has none. It also checks
 * that describe reports the current title and picture. Layout places the image left of the title,
 * centred in the content rect left after the insets. Image and title subviews appear only once
 * there is content for them, and sizeToFit wraps the content plus insets.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewDescription.h"

#include <gtest/gtest.h>

using graphics::Color;
using graphics::Image;
using graphics::Rect;
using graphics::Size;
using ui::Button;
using ui::ButtonType;
using ui::ControlState;

namespace {

// Makes a solid test image whose source is the given name, so tests can tell images apart by
// source.
graphics::ImagePtr picture(const char* name, Size size = { 10, 10 })
{
    return Image::solid(size, Color::red(), 1, name);
}

}

TEST(ButtonTests, StatesWithoutTheirOwnValueShowTheNormalOnes)
{
    auto button = Button::create({ 0, 0, 100, 40 });
    button->setTitle("normal", ControlState::Normal);
    button->setTitle("selected", ControlState::Selected);
    button->setBackgroundImage(picture("off.png"), ControlState::Normal);
    button->setBackgroundImage(picture("on.png"), ControlState::Selected);
    // Only Disabled gets an image, so every other state shows none.
    button->setImage(picture("dimmed.png"), ControlState::Disabled);

    struct Case {
        bool selected, highlighted, enabled;
        const char* title;
        const char* background;
        const char* image; // "" for none
    } cases[] = {
        { false, false, true, "normal", "off.png", "" },
        { true, false, true, "selected", "on.png", "" },
        { false, true, true, "normal", "off.png", "" },
        // The combined state has no value of its own and falls back to normal, not to selected.
        { true, true, true, "normal", "off.png", "" },
        { false, false, false, "normal", "off.png", "dimmed.png" },
    };
    for (const auto& c : cases) {
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        // The trace labels any failure with the expected title and the three flags written as 0 or
        // 1.
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.selected) + std::to_string(c.highlighted) + std::to_string(c.enabled));
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        // ASSERT ends the case if no background is found, so the next line never reads through a
        // null image.
        ASSERT_TRUE(button->currentBackgroundImage());
        EXPECT_EQ(button->currentBackgroundImage()->source(), c.background);
        EXPECT_EQ(button->currentImage() ? button->currentImage()->source() : "", c.image);
    }
}

TEST(ButtonTests, TitleColoursDefaultByTypeAndFallBack)
{
    auto custom = Button::create(ButtonType::Custom);
    // A custom button's default title colour is white.
    EXPECT_EQ(custom->currentTitleColor(), Color::white());
    custom->setTitleColor(Color::red(), ControlState::Normal);
    // Highlighted has no colour of its own yet, so it falls back to the Normal red.
    custom->setHighlighted(true);
    EXPECT_EQ(custom->currentTitleColor(), Color::red());
    custom->setTitleColor(Color::blue(), ControlState::Highlighted);
    EXPECT_EQ(custom->currentTitleColor(), Color::blue());
    custom->setTitle("x", ControlState::Normal);
    // The label shows the colour for the current state, not the Normal one.
    EXPECT_EQ(custom->titleLabel()->textColor(), Color::blue());

    auto rounded = Button::create(ButtonType::RoundedRect);
    // A rounded-rect button starts with a different default colour.
    EXPECT_NE(rounded->currentTitleColor(), Color::white());
}

TEST(ButtonTests, DescribesCurrentTitleAndPicture)
{
    auto button = Button::create({ 0, 0, 64, 45 });
    ui::ViewDescription empty;
    button->describe(empty);
    // With no content, both fields stay empty.
    EXPECT_FALSE(empty.title);
    EXPECT_FALSE(empty.image);

    button->setTitle("新闻", ControlState::Normal);
    button->setBackgroundImage(picture("tab.png"), ControlState::Normal);
    ui::ViewDescription withBackground;
    button->describe(withBackground);
    EXPECT_EQ(withBackground.title, "新闻");
    EXPECT_EQ(withBackground.image, "tab.png");

    button->setImage(picture("icon.png"), ControlState::Normal);
    ui::ViewDescription withImage;
    button->describe(withImage);
    // The image takes precedence over the background in the description.
    EXPECT_EQ(withImage.image, "icon.png");
}

TEST(ButtonTests, LaysOutImageLeftOfTitleCentredInTheContentRect)
{
    auto button = Button::create({ 0, 0, 200, 40 });
    button->setImage(picture("icon.png", { 20, 20 }), ControlState::Normal);
    button->setTitle("OK", ControlState::Normal);
    button->titleLabel()->setFont(graphics::Font::systemFont(20));
    // The last inset is the right one; top and bottom are zero, so both views centre at y 20 of
    // the 40-point height.
    button->setContentEdgeInsets({ 0, 0, 0, 40 });
    button->layoutIfNeeded();

    Rect image = button->imageView()->frame();
    Rect title = button->titleLabel()->frame();
    EXPECT_EQ(image.maxX(), title.x());
    // The pair is centred in the 160-point content rect left of the right inset.
    EXPECT_DOUBLE_EQ(image.x() - 0, 160 - title.maxX());
    EXPECT_DOUBLE_EQ(image.midY(), 20);
    EXPECT_DOUBLE_EQ(title.midY(), 20);

    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setTitleEdgeInsets({ 0, 5, 0, 0 });
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame().x(), 0);
    // Left alignment puts the 20-point image at x 0 and the title after it plus its 5-point left
    // inset: 20 + 5 = 25.
    EXPECT_EQ(button->titleLabel()->frame().x(), 25);
}

TEST(ButtonTests, SubviewsAppearOnlyForContentAndStayInOrder)
{
    auto button = Button::create({ 0, 0, 100, 40 });
    EXPECT_TRUE(button->subviews().empty());
    button->setTitle("t", ControlState::Normal);
    button->setBackgroundImage(picture("bg.png"), ControlState::Normal);
    button->setImage(picture("i.png"), ControlState::Selected);
    // Background first and title second; there is no image view yet because the only image is for
    // Selected.
    ASSERT_EQ(button->subviews().size(), 2u);
    EXPECT_EQ(button->subviews()[1].get(), button->titleLabel());
    button->setSelected(true);
    ASSERT_EQ(button->subviews().size(), 3u);
    // Selecting inserts the image view between background and title.
    EXPECT_EQ(button->subviews()[1].get(), button->imageView());
    EXPECT_EQ(button->subviews()[2].get(), button->titleLabel());
    EXPECT_EQ(button->imageView()->image()->source(), "i.png");
    button->setSelected(false);
    // Deselecting hides the image view rather than removing it.
    EXPECT_TRUE(button->imageView()->isHidden());
    EXPECT_EQ(button->className(), "Button");
}

TEST(ButtonTests, SizeToFitWrapsContentAndInsets)
{
    auto button = Button::create();
    button->setTitle("Hello", ControlState::Normal);
    button->setImage(picture("i.png", { 12, 30 }), ControlState::Normal);
    button->setContentEdgeInsets({ 1, 2, 3, 4 });
    button->sizeToFit();
    Size title = graphics::TextMetrics::sizeWithFont("Hello", button->titleLabel()->font());
    // Width is image 12 + title width + left 2 + right 4; height is the taller image 30 + top 1 +
    // bottom 3.
    EXPECT_DOUBLE_EQ(button->frame().width(), 12 + title.width + 6);
    EXPECT_DOUBLE_EQ(button->frame().height(), 30 + 4);
}
