/*
 * Tests two driver helpers on tables. frontMostTable picks the table a user would see on top, and
 * scrollToRow scrolls a table just far enough to show a whole row. Two tables of 20 rows, each row
 * 87 high, share one 400-high frame, and the later-added table is in front until it is hidden.
 */
#include "platform/driver/FrontMostTable.h"

#include "platform/foundation/RunLoop.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

namespace {

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 20; }
    // Reuses a queued cell when the table has one, or makes one.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("cell");
        return cell ? cell : ui::TableViewCell::create(ui::TableViewCellStyle::Default, "cell");
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 87; }
};

TEST(FrontMostTableTests, ScrollToRowShowsTheWholeRowOfTheFrontMostTable)
{
    foundation::RunLoop::adoptCurrentThread();
    auto root = ui::View::create({ 0, 0, 320, 568 });
    auto rows = std::make_shared<Rows>();
    auto plain = ui::TableView::create({ 0, 0, 320, 400 });
    auto pulling = kits::PullToRefreshTable::create({ 0, 0, 320, 400 });
    // Both tables are fed by the same rows; the plain table is added first and the pull-to-refresh
    // table over it.
    for (const auto& table : { plain, std::static_pointer_cast<ui::TableView>(pulling) }) {
        table->setDataSource(rows);
        table->setDelegate(rows);
        root->addSubview(table);
    }
    EXPECT_EQ(driver::frontMostTable(*root), pulling.get());
    pulling->setHidden(true);
    ASSERT_EQ(driver::frontMostTable(*root), plain.get());

    // Cases run in order on one table, each from the previous offset. Row 10 ends at 11 × 87 =
    // 957, giving offset 957 − 400 = 557. Row 2 lies above, so its top, 174, moves to the top.
    // Rows 20 and −1 do not exist, so they return false and leave the offset at 174.
    struct Case {
        int row;
        bool found;
        double offset;
    } cases[] = {
        { 10, true, 11 * 87 - 400 }, // bottom edge meets the row's bottom
        { 19, true, 20 * 87 - 400 },
        { 2, true, 2 * 87 }, // scrolling back: the row's top at the top edge
        { 20, false, 2 * 87 },
        { -1, false, 2 * 87 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(driver::scrollToRow(*plain, c.row), c.found) << c.row;
        EXPECT_EQ(plain->contentOffset().y, c.offset) << c.row;
    }
}

}
