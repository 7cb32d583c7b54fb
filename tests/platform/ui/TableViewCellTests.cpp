/*
 * Checks how a TableViewCell lays out its standard subviews for each cell style, and how selection
 * highlights its content. The layout test builds one cell per case from a table of style, picture
 * and accessory. It sizes each cell to a 320 by 44 row, lays it out and runs the case's own check.
 * The selection test moves one cell between selected and deselected under two selection styles.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <functional>

using graphics::Rect;
using ui::TableViewCell;
using ui::TableViewCellAccessoryType;
using ui::TableViewCellSelectionStyle;
using ui::TableViewCellStyle;

TEST(TableViewCellTests, StandardViewsAreLaidOutByStyleAfterThePictureAndBeforeTheAccessory)
{
    // There is one case per style. contentWidth is the content view's expected width: 320 with no
    // accessory and 290 with either accessory, so an accessory takes the right 30 points.
    struct Case {
        const char* name;
        TableViewCellStyle style;
        bool picture;
        TableViewCellAccessoryType accessory;
        double contentWidth;
        std::function<void(TableViewCell&)> check;
    };
    const Case cases[] = {
        { "default fills the row", TableViewCellStyle::Default, false, TableViewCellAccessoryType::None, 320,
            [](TableViewCell& cell) {
                EXPECT_EQ(cell.textLabel()->frame(), (Rect { 10, 0, 300, 44 }));
                EXPECT_EQ(cell.detailTextLabel(), nullptr);
            } },
        { "the picture comes first", TableViewCellStyle::Default, true, TableViewCellAccessoryType::DisclosureIndicator, 290,
            [](TableViewCell& cell) {
                // The 30-point picture is centred in the 44-point row, since (44 - 30) / 2 = 7.
                // The text starts 10 points after it at 10 + 40 + 10 = 60 and stops 10 short of
                // the 290-wide content, so its width is 290 - 60 - 10 = 220.
                EXPECT_EQ(cell.imageView()->frame(), (Rect { 10, 7, 40, 30 }));
                EXPECT_EQ(cell.textLabel()->frame(), (Rect { 60, 0, 220, 44 }));
            } },
        { "subtitle stacks the texts", TableViewCellStyle::Subtitle, false, TableViewCellAccessoryType::None, 320,
            [](TableViewCell& cell) {
                Rect text = cell.textLabel()->frame();
                Rect detail = cell.detailTextLabel()->frame();
                // The detail sits directly under the title, and the pair is centred vertically:
                // the gap above the title equals the gap below the detail.
                EXPECT_EQ(detail.y(), text.maxY());
                EXPECT_NEAR(text.minY(), 44 - detail.maxY(), 1e-9);
            } },
        { "value1 puts the detail at the right", TableViewCellStyle::Value1, false, TableViewCellAccessoryType::Checkmark, 290,
            [](TableViewCell& cell) {
                EXPECT_EQ(cell.textLabel()->frame().x(), 10);
                // The detail ends 10 points inside the 290-point content view, which leaves the
                // checkmark outside it.
                EXPECT_EQ(cell.detailTextLabel()->frame().maxX(), 280);
                EXPECT_LT(cell.textLabel()->frame().maxX(), cell.detailTextLabel()->frame().minX());
            } },
        { "value2 keeps a text column", TableViewCellStyle::Value2, false, TableViewCellAccessoryType::None, 320,
            [](TableViewCell& cell) {
                EXPECT_EQ(cell.textLabel()->frame().width(), 67);
                EXPECT_EQ(cell.detailTextLabel()->frame().x(), 83);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = TableViewCell::create(c.style, "id");
        cell->setFrame({ 0, 0, 320, 44 });
        cell->textLabel()->setText("Title");
        // Only styles that have a detail label get detail text; the Default case asserts that it
        // has none.
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setText("Detail");
        if (c.picture)
            cell->imageView()->setImage(graphics::Image::solid({ 40, 30 }, graphics::Color::red()));
        cell->setAccessoryType(c.accessory);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->contentView()->frame(), (Rect { 0, 0, c.contentWidth, 44 }));
        EXPECT_EQ(cell->textLabel()->superview(), cell->contentView().get());
        c.check(*cell);
    }
}

TEST(TableViewCellTests, SelectionHighlightsContentAndShowsTheSelectedBackgroundUnlessStyleIsNone)
{
    auto cell = TableViewCell::create(TableViewCellStyle::Default, "id");
    auto custom = ui::Label::create({ 0, 0, 50, 20 });
    cell->contentView()->addSubview(custom);
    auto selectedBackground = ui::View::create();
    cell->setSelectedBackgroundView(selectedBackground);

    for (auto style : { TableViewCellSelectionStyle::Blue, TableViewCellSelectionStyle::None }) {
        // Highlighting reaches subviews added to the content view, not only the standard labels.
        // The selected background is put into the cell only while the cell is selected with a
        // style other than None.
        bool shows = style != TableViewCellSelectionStyle::None;
        SCOPED_TRACE(shows);
        cell->setSelectionStyle(style);
        cell->setSelected(true, false);
        EXPECT_EQ(cell->textLabel()->isHighlighted(), shows);
        EXPECT_EQ(custom->isHighlighted(), shows);
        EXPECT_EQ(selectedBackground->superview() == cell.get(), shows);
        if (shows) {
            // Behind the content.
            EXPECT_EQ(cell->subviews().back(), cell->contentView());
        }
        // Deselecting takes the background out again, so the None pass starts with no background
        // in the cell.
        cell->setSelected(false, false);
        EXPECT_FALSE(custom->isHighlighted());
        EXPECT_EQ(selectedBackground->superview(), nullptr);
    }
}
