/*
 * Checks StrikeThroughLabel through its list of draw operations. The text always comes first. When
 * the strike is enabled and the text is not empty, one 1-point-high fill follows: at half the
 * frame height, as wide as the measured text, placed by the alignment and drawn in the text
 * colour. strikeLine picks out that fill and fails the test if there is a second one.
 */
#include "content/StrikeThroughLabel.h"

#include "platform/graphics/TextMetrics.h"

#include <gtest/gtest.h>

#include <optional>

using graphics::Color;
using graphics::Font;
using graphics::Rect;
using ui::DrawOperation;
using ui::TextAlignment;

namespace {

// Returns the only FillRect operation, or nullopt if there is none. A second fill records a
// failure but the scan goes on.
std::optional<DrawOperation> strikeLine(const StrikeThroughLabel& label)
{
    std::optional<DrawOperation> line;
    for (const auto& op : label.displayDrawing()) {
        if (op.kind == DrawOperation::Kind::FillRect) {
            EXPECT_FALSE(line) << "more than one line";
            line = op;
        }
    }
    return line;
}

}

TEST(StrikeThroughLabelTests, LineLiesAtHalfHeightAcrossTheTextForEachAlignment)
{
    struct Case {
        TextAlignment alignment;
        Rect frame;
        Font font;
        const char* text;
    };
    // The 15-point frames put the line at y 7.5. The last case is 9 points high with a 30-point
    // font, so the text is taller than the label, yet the line still sits at 4.5.
    const Case cases[] = {
        { TextAlignment::Left, { 140, 35, 60, 15 }, Font::systemFont(14), "100" },
        { TextAlignment::Center, { 0, 0, 80, 15 }, Font::systemFont(14), "1999.5" },
        { TextAlignment::Right, { 140, 35, 60, 15 }, Font::systemFont(14), "100" },
        { TextAlignment::Right, { 10, 10, 120, 40 }, Font::named("Helvetica-Bold", 22), "价格 25" },
        { TextAlignment::Left, { 0, 0, 60, 9 }, Font::systemFont(30), "8" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto label = StrikeThroughLabel::create(c.frame);
        label->setFont(c.font);
        label->setTextColor(Color::gray());
        label->setTextAlignment(c.alignment);
        label->setText(c.text);
        label->setStrikeThroughEnabled(true);

        auto ops = label->displayDrawing();
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front().kind, DrawOperation::Kind::Text) << "the text comes first, as any label draws it";
        EXPECT_EQ(ops.front().text, c.text);

        auto line = strikeLine(*label);
        ASSERT_TRUE(line);
        double width = c.frame.width();
        // The expected width is measured with the same font through TextMetrics, so the width is
        // compared exactly.
        double textWidth = graphics::TextMetrics::sizeWithFont(c.text, c.font).width;
        EXPECT_GT(line->rect.width(), 0);
        EXPECT_EQ(line->rect.width(), textWidth);
        EXPECT_EQ(line->rect.height(), 1);
        EXPECT_EQ(line->rect.y(), c.frame.height() / 2) << "half height, whatever the font";
        EXPECT_EQ(line->color, Color::gray()) << "the colour the text was drawn in";
        switch (c.alignment) {
        case TextAlignment::Left:
            EXPECT_EQ(line->rect.x(), 0);
            break;
        case TextAlignment::Center:
            // Centred text puts the line's middle at half the frame width, for example 40 in the
            // 80-wide frame.
            EXPECT_DOUBLE_EQ(line->rect.midX(), width / 2);
            break;
        case TextAlignment::Right:
            // Right-aligned text ends the line at the frame width, for example 60.
            EXPECT_DOUBLE_EQ(line->rect.maxX(), width) << "ends at the label's right edge";
            break;
        }
    }
}

TEST(StrikeThroughLabelTests, DrawsNoLineUnlessEnabledOrWithoutText)
{
    // The strike is off by default. Turning it on keeps the text. Empty text draws no line while
    // the flag stays on. Turning the flag off with text set draws no line.
    auto label = StrikeThroughLabel::create({ 140, 35, 60, 15 });
    label->setText("100");
    EXPECT_FALSE(label->strikeThroughEnabled()) << "starts off";
    EXPECT_FALSE(strikeLine(*label));

    label->setStrikeThroughEnabled(true);
    EXPECT_EQ(label->text(), "100") << "the text is set again, not lost";
    EXPECT_TRUE(strikeLine(*label));

    label->setText("");
    EXPECT_FALSE(strikeLine(*label)) << "empty text draws no line";
    EXPECT_TRUE(label->strikeThroughEnabled()) << "the flag stays until it is set again";

    label->setText("85");
    label->setStrikeThroughEnabled(false);
    EXPECT_FALSE(strikeLine(*label));
}
