/*
 * Tests a label's drawing, sizing, font shrinking and description. Drawing is checked through
 * recorded draw operations, taken from displayDrawing or from a DrawContext handed to draw. A
 * subclass overrides drawTextInRect to add a line after the base text, relying on the fill colour
 * that text drawing leaves in the context. Sizing and shrinking results are compared with
 * TextMetrics for the label's font.
 */
#include "platform/ui/Label.h"

#include "platform/ui/ViewDescription.h"

#include <gtest/gtest.h>

using graphics::Color;
using graphics::Font;
using graphics::Rect;
using graphics::Size;
using graphics::TextMetrics;
using ui::DrawContext;
using ui::DrawOperation;
using ui::Label;
using ui::TextAlignment;

namespace {

// Draws a line through its text, in whatever colour the text drawing left behind.
class LinedLabel : public Label {
public:
    LinedLabel(CreateKey key, const Rect& frame)
        : Label(key, frame)
    {
    }
    static std::shared_ptr<LinedLabel> create(const Rect& frame) { return make<LinedLabel>(frame); }

    // The base call must come first: it records the text operation and sets the context's fill
    // colour, which the following fillRect then uses.
    void drawTextInRect(const Rect& rect, DrawContext& context) const override
    {
        Label::drawTextInRect(rect, context);
        double width = TextMetrics::sizeWithFont(text(), font()).width;
        // The line's x follows the alignment inside rect: right gives rect width minus text width,
        // centre gives half of the leftover space, left gives 0.
        double x = textAlignment() == TextAlignment::Right ? rect.width() - width
            : textAlignment() == TextAlignment::Center ? rect.width() / 2 - width / 2
                                                        : 0;
        context.fillRect({ x, rect.height() / 2, width, 1 });
    }
};

}

TEST(LabelTests, SubclassDrawsAfterTheTextInTheTextColour)
{
    auto label = LinedLabel::create({ 140, 35, 60, 15 });
    label->setText("100");
    label->setTextColor(Color::gray());
    label->setFont(Font::systemFont(14));
    label->setTextAlignment(TextAlignment::Right);
    auto ops = label->displayDrawing();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, DrawOperation::Kind::Text);
    EXPECT_EQ(ops[0].text, "100");
    EXPECT_EQ(ops[1].kind, DrawOperation::Kind::FillRect);
    EXPECT_EQ(ops[1].color, Color::gray());
    double width = TextMetrics::sizeWithFont("100", Font::systemFont(14)).width;
    // Coordinates are in the label's own 60 x 15 space, so right alignment puts x at 60 - width
    // and the line at half of 15, that is 7.5.
    EXPECT_EQ(ops[1].rect, (Rect { 60 - width, 7.5, width, 1 }));
    // The text itself sits at the right edge too.
    EXPECT_DOUBLE_EQ(ops[0].rect.maxX(), 60);
}

TEST(LabelTests, ShadowIsDrawnFirstAndTheTextColourIsLeftBehind)
{
    auto label = Label::create({ 0, 0, 100, 20 });
    label->setText("hi");
    label->setTextColor(Color::white());
    label->setShadowColor(Color::black());
    label->setShadowOffset({ 1, 1 });
    DrawContext context;
    label->draw(context);
    ASSERT_EQ(context.operations().size(), 2u);
    EXPECT_EQ(context.operations()[0].color, Color::black());
    // With offset (1, 1) the shadow operation, recorded first, sits one point right of the text
    // operation.
    EXPECT_EQ(context.operations()[1].rect.origin.x + 1, context.operations()[0].rect.origin.x);
    // After drawing, the context keeps the text colour, not the shadow's black.
    EXPECT_EQ(context.fillColor(), Color::white());
}

TEST(LabelTests, SizeThatFitsFollowsLinesAndWidth)
{
    auto label = Label::create();
    label->setFont(Font::named("Arial", 12));
    const std::string text = "one two three four five six seven eight nine ten";
    label->setText(text);
    // With the default line count the size is the unwrapped text size, even though it is wider
    // than the 100 offered.
    Size oneLine = label->sizeThatFits({ 100, 1000 });
    EXPECT_EQ(oneLine, TextMetrics::sizeWithFont(text, label->font()));

    // Zero lines means no limit, so the text wraps within 100 and needs more than two lines.
    label->setNumberOfLines(0);
    Size wrapped = label->sizeThatFits({ 100, 1000 });
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GT(wrapped.height, oneLine.height * 2);

    label->setNumberOfLines(2);
    // Two lines cap the height at two line heights, rounded up.
    EXPECT_DOUBLE_EQ(label->sizeThatFits({ 100, 1000 }).height, std::ceil(label->font().lineHeight() * 2));

    label->setText("");
    // Empty text measures as zero.
    EXPECT_EQ(label->sizeThatFits({ 100, 1000 }), (Size { 0, 0 }));
}

TEST(LabelTests, MultilineTextIsCentredVerticallyLineByLine)
{
    auto label = Label::create({ 0, 0, 60, 100 });
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setText("aaaa bbbb cccc");
    // With unlimited lines in a 60-wide frame each wrapped line is its own operation.
    auto ops = label->displayDrawing();
    ASSERT_GE(ops.size(), 2u);
    double lineHeight = label->font().lineHeight();
    double top = ops.front().rect.y();
    double bottom = ops.back().rect.maxY();
    // The gap above the first line equals the gap below the last, so the block is centred in the
    // 100-point height.
    EXPECT_NEAR(top, 100 - bottom, 1e-9);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // Each line sits one line height under the previous one and is centred on x 30.
        EXPECT_NEAR(ops[i].rect.y(), top + lineHeight * double(i), 1e-9);
        EXPECT_NEAR(ops[i].rect.midX(), 30, 1e-9);
    }
}

TEST(LabelTests, AdjustsFontSizeDownToTheMinimum)
{
    auto label = Label::create({ 0, 0, 50, 20 });
    label->setFont(Font::systemFont(20));
    label->setText("a fairly long title");
    // Without adjusting, the effective font keeps its 20 points.
    EXPECT_EQ(label->effectiveFont().pointSize(), 20);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(5);
    // With a minimum of 5 the effective font shrinks until the text fits the 50-point width.
    EXPECT_LE(TextMetrics::width(label->text(), label->effectiveFont()), 50 + 1e-9);
    label->setMinimumFontSize(12);
    // Raising the minimum to 12 stops the shrinking at 12.
    EXPECT_EQ(label->effectiveFont().pointSize(), 12);
}

TEST(LabelTests, DescribesTextAndIgnoresTouches)
{
    auto label = Label::create({ 0, 0, 10, 10 });
    ui::ViewDescription none;
    label->describe(none);
    // A label without text leaves the description's text unset.
    EXPECT_FALSE(none.text);
    label->setText("登录成功");
    ui::ViewDescription description;
    label->describe(description);
    EXPECT_EQ(description.text, "登录成功");
    EXPECT_FALSE(label->isUserInteractionEnabled());
    // Touches are off, so hit testing inside the bounds still returns null.
    EXPECT_EQ(label->hitTest({ 5, 5 }), nullptr);
}
