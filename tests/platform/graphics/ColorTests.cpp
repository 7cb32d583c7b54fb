/*
 * Checks that Color::describe prints components as #RRGGBBAA hex, and that a pattern colour keeps
 * its image, prints its source and equals only a pattern of the same image.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

using graphics::Color;

TEST(ColorTests, DescribesComponentsAsHex)
{
    struct Case {
        Color color;
        const char* text;
    } cases[] = {
        { Color::black(), "#000000FF" },
        { Color::clear(), "#00000000" },
        { Color::gray(), "#808080FF" },
        { Color::fromRGB(187, 0, 255, 0.5), "#BB00FF80" },
        { Color(0.694, 0.02, 0.0, 1.0), "#B10500FF" },
        { Color::white().withAlpha(0), "#FFFFFF00" },
        { Color(2, -1, 0.5), "#FF0080FF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.color.describe(), c.text);
}

TEST(ColorTests, PatternColoursKeepTheirPicture)
{
    auto picture = graphics::Image::solid({ 2, 2 }, Color::red(), 1, "bg.png");
    Color pattern = Color::patternImage(picture);
    EXPECT_EQ(pattern.describe(), "pattern(bg.png)");
    EXPECT_EQ(pattern.pattern(), picture);
    EXPECT_NE(pattern, Color::white());
    EXPECT_EQ(pattern, Color::patternImage(picture));
}
