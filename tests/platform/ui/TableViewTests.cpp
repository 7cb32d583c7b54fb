/*
 * Drives TableView through a Recorder that is both its data source and its delegate and logs every
 * callback by name and "section.row". The log lets each test pin the order in which the table asks
 * for counts, heights, cells, titles and views. The fixture puts the run loop on a virtual clock
 * and adds each table to a 320 by 480 root view. Tests cover loading, cell reuse while scrolling,
 * hit testing with mixed heights, pinned plain headers, tap selection, swipe-to-delete and the
 * abort on updates that disagree with the model.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/Finger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using foundation::RunLoop;
using graphics::Point;
using graphics::Rect;
using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;
using ui::TableViewStyle;
using ui::View;

namespace {

// Formats a path as "section.row". Log entries and expected strings share this format, for example
// "cell 1.0".
std::string text(const IndexPath& path) { return std::to_string(path.section) + "." + std::to_string(path.row); }

// Marks itself when the table prepares it for reuse.
class ReusableCell : public TableViewCell {
public:
    ReusableCell(CreateKey key, int* reuses)
        : TableViewCell(key, ui::TableViewCellStyle::Default, "Cell")
        , m_reuses(reuses)
    {
    }
    static std::shared_ptr<ReusableCell> create(int* reuses) { return make<ReusableCell>(reuses); }
    // Counts each reuse and overwrites the title. This lets cellForRowAtIndexPath tell a prepared
    // cell from one handed back unprepared; the data source then sets the real title.
    void prepareForReuse() override
    {
        ++*m_reuses;
        textLabel()->setText("prepared");
    }

private:
    // Points at the Recorder's reuses counter, so the Recorder must outlive every cell it creates.
    int* m_reuses;
};

// A data source and delegate that record every call, for rows given per section, with optional heights.
class Recorder : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView&) override
    {
        log.push_back("sections");
        return static_cast<int>(rows.size());
    }
    // section must be below rows.size(). The count comes straight from rows, which tests edit to
    // change the model.
    int numberOfRowsInSection(TableView&, int section) override
    {
        log.push_back("rows " + std::to_string(section));
        return rows[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        log.push_back("cell " + text(path));
        // The data source dequeues first and creates a ReusableCell only when the pool has
        // nothing. Each path bumps made or dequeued, so tests can bound how many cells ever exist.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (cell) {
            ++dequeued;
            unprepared += cell->textLabel()->text() != "prepared";
        } else {
            cell = ReusableCell::create(&reuses);
            ++made;
        }
        cell->textLabel()->setText("row " + text(path));
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, int section) override
    {
        log.push_back("title " + std::to_string(section));
        // Sections past the end of titles get an empty title. In the plain style an empty title
        // gives a zero-height header.
        return section < static_cast<int>(titles.size()) ? titles[static_cast<std::size_t>(section)] : "";
    }
    std::string titleForFooterInSection(TableView&, int section) override
    {
        log.push_back("footer title " + std::to_string(section));
        return {};
    }
    // A row whose index equals locked cannot be edited, in any section; -1 allows every row.
    bool canEditRowAtIndexPath(TableView&, const IndexPath& path) override { return path.row != locked; }
    void commitEditingStyle(TableView& table, ui::TableViewCellEditingStyle style, const IndexPath& path) override
    {
        log.push_back(std::string(style == ui::TableViewCellEditingStyle::Delete ? "commit delete " : "commit ") + text(path));
        // The model shrinks before the table is told of the deletion, so the count the table reads
        // again matches. The reverse order aborts, as UpdatesThatDisagreeWithTheDataSourceAbort
        // shows.
        --rows[static_cast<std::size_t>(path.section)];
        table.deleteRowsAtIndexPaths({ path }, ui::TableViewRowAnimation::Fade);
    }

    double heightForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("height " + text(path));
        // With no rowHeight function every row takes the automatic height, which is 44 points in
        // these tests.
        return rowHeight ? rowHeight(path) : ui::TableViewAutomaticDimension;
    }
    double heightForHeaderInSection(TableView&, int section) override
    {
        log.push_back("header height " + std::to_string(section));
        return ui::TableViewAutomaticDimension;
    }
    double heightForFooterInSection(TableView&, int section) override
    {
        log.push_back("footer height " + std::to_string(section));
        return ui::TableViewAutomaticDimension;
    }
    ui::ViewPtr viewForHeaderInSection(TableView&, int section) override
    {
        log.push_back("header view " + std::to_string(section));
        return nullptr;
    }
    ui::ViewPtr viewForFooterInSection(TableView&, int section) override
    {
        log.push_back("footer view " + std::to_string(section));
        return nullptr;
    }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& path) override { log.push_back("display " + text(path)); }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("willSelect " + text(path));
        // Returning nullopt cancels the selection, so no didSelect follows.
        if (refuseSelection)
            return std::nullopt;
        return path;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { log.push_back("didSelect " + text(path)); }
    std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        log.push_back("willDeselect " + text(path));
        return path;
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override { log.push_back("didDeselect " + text(path)); }
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) override { return "删除"; }
    void didEndEditingRowAtIndexPath(TableView&, const IndexPath& path) override { log.push_back("didEndEditing " + text(path)); }

    // These are the rows per section, indexed by section; the vector's size is the section count.
    std::vector<int> rows;
    std::vector<std::string> titles;
    std::function<double(const IndexPath&)> rowHeight;
    std::vector<std::string> log;
    // made counts created cells, dequeued counts reused ones, reuses counts prepareForReuse calls,
    // and unprepared counts dequeued cells whose title was not "prepared".
    int made = 0;
    int dequeued = 0;
    int reuses = 0;
    int unprepared = 0;
    int locked = -1;
    bool refuseSelection = false;
};

class TableViewTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The run loop uses a virtual clock and is reset before and after each test, so nothing
        // queued in one test runs in the next.
        RunLoop::adoptCurrentThread();
        RunLoop::main().setClockMode(foundation::ClockMode::Virtual);
        RunLoop::main().reset();
        root = View::create({ 0, 0, 320, 480 });
    }
    void TearDown() override { RunLoop::main().reset(); }

    // rows is stored before the table exists, so the counts are ready whenever the table first
    // asks.
    std::shared_ptr<TableView> makeTable(TableViewStyle style, Rect frame, std::vector<int> rows)
    {
        recorder->rows = std::move(rows);
        auto table = TableView::create(frame, style);
        root->addSubview(table);
        table->setDataSource(recorder);
        table->setDelegate(recorder);
        return table;
    }

    // Turns the visible paths into "section.row" strings so they compare compactly against
    // expected lists.
    static std::vector<std::string> visibleRows(TableView& table)
    {
        std::vector<std::string> rows;
        for (const auto& path : table.indexPathsForVisibleRows())
            rows.push_back(text(path));
        return rows;
    }

    std::shared_ptr<View> root;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}

TEST_F(TableViewTests, LoadingAsksCountsThenHeightsThenOnlyTheVisibleCellsInOrder)
{
    // Grouped: 10-point headers and footers. Section 0 spans 0-108, section 1 starts at 108 with its first row at
    // 118, so a 150-point table shows rows 0.0, 0.1 and 1.0.
    auto table = makeTable(TableViewStyle::Grouped, { 0, 0, 320, 150 }, { 2, 3 });
    table->layoutIfNeeded();

    // Counts come first, for every section. Next come the header, footer and row heights of
    // section 0, then those of section 1. Cells are made only for rows that meet the 150-point
    // view, each followed by its display call. Last come the header and footer views on screen;
    // footer 1, at 250-260, is off screen.
    EXPECT_EQ(recorder->log, (std::vector<std::string> {
                                 "sections", "rows 0", "rows 1",
                                 "header height 0", "title 0", "footer height 0", "footer title 0", "height 0.0", "height 0.1",
                                 "header height 1", "title 1", "footer height 1", "footer title 1", "height 1.0", "height 1.1",
                                 "height 1.2",
                                 "cell 0.0", "display 0.0", "cell 0.1", "display 0.1", "cell 1.0", "display 1.0",
                                 "header view 0", "header view 1", "footer view 0" }));
    // Section 0 is 10 + 2 * 44 + 10 = 108 points and section 1 is 10 + 3 * 44 + 10 = 152, so the
    // total is 108 + 152 = 260.
    EXPECT_EQ(table->contentSize().height, 260);
    EXPECT_EQ(visibleRows(*table), (std::vector<std::string> { "0.0", "0.1", "1.0" }));
    // Row 1.2 spans 206-250, below the view, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 2 }), nullptr);
    ASSERT_NE(table->cellForRowAtIndexPath({ 1, 0 }), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 0 })->frame(), (Rect { 0, 118, 320, 44 }));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 1, 0 })->textLabel()->text(), "row 1.0");

    // A later layout asks nothing again.
    recorder->log.clear();
    // Counts, heights and cells are kept from the first layout, so laying out again at the same
    // offset calls neither the data source nor the delegate.
    table->setNeedsLayout();
    table->layoutIfNeeded();
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(TableViewTests, ScrollingReusesCellsSoOnlyAScreenfulIsEverMade)
{
    auto table = makeTable(TableViewStyle::Plain, { 0, 0, 320, 460 }, { 100 });
    table->reloadData();
    // A 460-point view can meet at most ceil(460 / 44) + 1 = 12 rows, when both its top and bottom
    // rows are cut.
    const int screenful = static_cast<int>(std::ceil(460.0 / 44)) + 1;
    // Right after loading, every cell made is on screen, so the pool is empty.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Cell"), nullptr);

    // The loop steps by 7 points, which does not divide 44, so it stops at many positions inside
    // rows. It goes up to the last full offset, 4400 - 460 = 3940.
    for (double y = 0; y <= table->contentSize().height - 460; y += 7) {
        table->setContentOffset({ 0, y });
        // Every row that meets the view has its own cell, showing that row.
        auto paths = table->indexPathsForRowsInRect(table->bounds());
        ASSERT_EQ(table->indexPathsForVisibleRows(), paths) << "at " << y;
        for (const auto& path : paths) {
            auto cell = table->cellForRowAtIndexPath(path);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->textLabel()->text(), "row " + text(path));
            EXPECT_EQ(cell->superview(), table.get());
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(path));
        }
    }
    EXPECT_LE(recorder->made, screenful);
    // With at most 12 cells made for 100 rows, rows past the first screen come from the pool.
    EXPECT_GT(recorder->dequeued, 80);
    // Each dequeued cell was prepared before the data source got it.
    EXPECT_EQ(recorder->reuses, recorder->dequeued);
    EXPECT_EQ(recorder->unprepared, 0);
    // An identifier that no cell used finds nothing in the pool.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Other"), nullptr);
    // The last offset reached is 3934, which is 562 steps of 7. Row 0 is therefore off screen, and
    // row 99 (4356-4400) is in view.
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), nullptr);
    EXPECT_NE(table->cellForRowAtIndexPath({ 0, 99 }), nullptr);
    // Scrolled-off cells leave the view.
    int cellsInView = 0;
    // Counting the cells among the table's subviews and matching visibleCells shows that pooled
    // cells are not left in the hierarchy.
    for (const auto& subview : table->subviews())
        cellsInView += dynamic_cast<TableViewCell*>(subview.get()) ? 1 : 0;
    EXPECT_EQ(cellsInView, static_cast<int>(table->visibleCells().size()));
}

TEST_F(TableViewTests, RowAtPointFollowsVariableHeightsAndSectionHeaders)
{
    // Section 0 rows: 20, 30, 40 high; section 1 has a title, so a plain header of 22, then rows of 20, 30.
    recorder->titles = { "", "Second" };
    recorder->rowHeight = [](const IndexPath& path) { return 20.0 + 10 * path.row; };
    auto table = makeTable(TableViewStyle::Plain, { 0, 0, 320, 400 }, { 3, 2 });
    table->reloadData();

    struct Case {
        double y;
        std::optional<IndexPath> row;
    };
    // Rows 0.0 to 0.2 span 0-20, 20-50 and 50-90. Section 1's header spans 90-112, and rows 1.0
    // and 1.1 span 112-132 and 132-162. Each edge belongs to the row below it, so y 20 falls in
    // row 0.1 and y 162 in nothing.
    const Case cases[] = {
        { -1, std::nullopt },
        { 0, IndexPath { 0, 0 } },
        { 19.9, IndexPath { 0, 0 } },
        { 20, IndexPath { 0, 1 } },
        { 89.5, IndexPath { 0, 2 } },
        { 90, std::nullopt }, // section 1's header
        { 111.9, std::nullopt },
        { 112, IndexPath { 1, 0 } },
        { 132, IndexPath { 1, 1 } },
        { 162, std::nullopt }, // past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(table->indexPathForRowAtPoint({ 160, c.y }), c.row);
        if (c.row) {
            EXPECT_TRUE(table->rectForRowAtIndexPath(*c.row).contains(Point { 160, c.y }));
        }
    }
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect { 0, 90, 320, 22 }));
    // Section 0's empty title gives it a zero-height plain header.
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
    // The title's standard header shows the title.
    View* header = table->headerViewForSection(1);
    ASSERT_NE(header, nullptr);
    ASSERT_FALSE(header->subviews().empty());
    // The header's first subview is the label that carries the title.
    auto* label = dynamic_cast<ui::Label*>(header->subviews().front().get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Second");
}

TEST_F(TableViewTests, PlainHeadersStayAtTheTopWhileTheirSectionIsInView)
{
    recorder->titles = { "A", "B" };
    auto table = makeTable(TableViewStyle::Plain, { 0, 0, 320, 100 }, { 5, 5 });
    table->reloadData();
    // Section 0: header 0-22, rows 22-242; section 1 from 242.
    struct Case {
        double offset;
        double headerA; // NAN: not on screen
        double headerB;
    };
    // At offset 100, header A is pinned to the top at 100. At offset 230 it would pin at 230, but
    // B's header at 242 pushes it up to 242 - 22 = 220. At offset 300, section 0 (which ends at
    // 242) is gone and B is pinned at 300.
    const Case cases[] = {
        { 0, 0, NAN },
        { 100, 100, NAN },
        { 230, 220, 242 }, // pushed up by the next header
        { 300, NAN, 300 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        table->setContentOffset({ 0, c.offset });
        View* a = table->headerViewForSection(0);
        View* b = table->headerViewForSection(1);
        // A header out of view comes back as nullptr. NAN marks that case and is tested with
        // isnan, because NAN never compares equal.
        EXPECT_EQ(a != nullptr, !std::isnan(c.headerA));
        EXPECT_EQ(b != nullptr, !std::isnan(c.headerB));
        if (a) {
            EXPECT_EQ(a->frame().y(), c.headerA);
        }
        if (b) {
            EXPECT_EQ(b->frame().y(), c.headerB);
        }
    }
}

TEST_F(TableViewTests, TapSelectsThroughTheDelegateAndMovesTheSelection)
{
    // The table sits 20 points down in root and is scrolled by 44, so a row's y in root is its
    // content y - 44 + 20.
    auto table = makeTable(TableViewStyle::Plain, { 0, 20, 320, 400 }, { 20 });
    table->layoutIfNeeded();
    table->setContentOffset({ 0, 44 });
    recorder->log.clear();

    // A touch on a cell's content travels up the responder chain to the table, as delivery leaves it.
    auto cellAt = [&](int row) { return table->cellForRowAtIndexPath({ 0, row }); };
    support::Finger onRow2(cellAt(2)->contentView());
    // Row 2 spans 88-132 in content, so its top in root is 20 + 88 - 44 = 64, and 74 is 10 points
    // inside it.
    onRow2.down({ 100, 20 + 88 - 44 + 10 });
    // The cell highlights while the finger is down and is selected only when the finger lifts.
    EXPECT_TRUE(cellAt(2)->isHighlighted());
    onRow2.up();
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "willSelect 0.2", "didSelect 0.2" }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));
    EXPECT_TRUE(cellAt(2)->isSelected());
    EXPECT_FALSE(cellAt(2)->isHighlighted());

    recorder->log.clear();
    support::Finger onTable(table);
    // Row 4's top in root is 20 + 176 - 44 = 152, so y 157 hits it.
    onTable.tap({ 100, 20 + 4 * 44 - 44 + 5 });
    // The new row is asked first, then the old row is deselected, and didSelect comes last.
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "willSelect 0.4", "willDeselect 0.2", "didDeselect 0.2", "didSelect 0.4" }));
    EXPECT_FALSE(cellAt(2)->isSelected());
    EXPECT_TRUE(cellAt(4)->isSelected());

    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> log;
    };
    // At offset 44, root y 200 is content y 224, which is inside row 5 (220-264). In every case
    // the selection stays on row 4.
    const Case cases[] = {
        { "a drag is no tap", [&] { onTable.drag({ 100, 200 }, { 100, 150 }); }, {} },
        { "refused by the delegate", [&] {
             recorder->refuseSelection = true;
             onTable.tap({ 100, 200 });
         },
            { "willSelect 0.5" } },
        { "selection off", [&] {
             recorder->refuseSelection = false;
             table->setAllowsSelection(false);
             onTable.tap({ 100, 200 });
         },
            {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->log.clear();
        table->setContentOffset({ 0, 44 });
        c.act();
        // A drag scrolls and can bring new rows in, so cell and display entries are dropped before
        // the log is compared.
        std::erase_if(recorder->log, [](const std::string& entry) { return entry.starts_with("cell ") || entry.starts_with("display "); });
        EXPECT_EQ(recorder->log, c.log);
        EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 4 }));
    }
}

TEST_F(TableViewTests, SwipeShowsTheDeleteButtonWhoseTapCommitsTheDeletion)
{
    // Row 0 is locked against editing.
    recorder->locked = 0;
    auto table = makeTable(TableViewStyle::Plain, { 0, 0, 320, 400 }, { 3 });
    table->reloadData();
    support::Finger finger(table);

    // Row 0 cannot be edited: a swipe shows nothing.
    finger.drag({ 250, 20 }, { 150, 22 });
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 0 })->showingDeleteConfirmation());
    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation().has_value());

    // Row 1 spans 44-88. A 100-point leftward drag with 2 points of vertical drift is taken as a
    // swipe, not a scroll, so contentOffset stays at 0.
    finger.drag({ 250, 60 }, { 150, 62 });
    auto cell = table->cellForRowAtIndexPath({ 0, 1 });
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    auto* button = dynamic_cast<ui::Button*>(cell->deleteConfirmationButton().get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), "删除");
    EXPECT_EQ(button->superview(), cell.get());
    EXPECT_EQ(table->contentOffset(), (Point { 0, 0 }));

    recorder->log.clear();
    support::Finger onButton(cell->deleteConfirmationButton());
    // The button's local point is converted to window coordinates, the same space the other taps
    // in these tests use.
    onButton.tap(button->convertPointToView({ 5, 5 }, nullptr));
    ASSERT_FALSE(recorder->log.empty());
    // The commit comes first and didEndEditing last. Whatever the deletion logs in between is not
    // pinned.
    EXPECT_EQ(recorder->log.front(), "commit delete 0.1");
    EXPECT_EQ(recorder->log.back(), "didEndEditing 0.1");
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // The old row 2 has moved up to 0.1, so two rows remain visible.
    EXPECT_EQ(visibleRows(*table), (std::vector<std::string> { "0.0", "0.1" }));
    EXPECT_FALSE(cell->showingDeleteConfirmation());

    // A tap elsewhere while the button shows only puts it away.
    finger.drag({ 250, 60 }, { 150, 62 });
    ASSERT_TRUE(table->indexPathShowingDeleteConfirmation().has_value());
    recorder->log.clear();
    // y 10 lies in row 0. The tap only ends the editing of row 1, with no willSelect.
    finger.tap({ 100, 10 });
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "didEndEditing 0.1" }));
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 1 })->showingDeleteConfirmation());
}

TEST_F(TableViewTests, UpdatesThatDisagreeWithTheDataSourceAbort)
{
    // The threadsafe style re-executes the test binary for the death test instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto table = makeTable(TableViewStyle::Plain, { 0, 0, 320, 400 }, { 3 });
    table->reloadData();
    // The model still has 3 rows, yet one is said to be gone.
    EXPECT_DEATH(table->deleteRowsAtIndexPaths({ { 0, 1 } }, ui::TableViewRowAnimation::Fade), "number of rows");

    // Updating the model before inserting keeps the counts in agreement, since 3 + 1 = 4.
    recorder->rows = { 4 };
    table->insertRowsAtIndexPaths({ { 0, 3 } }, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
}
