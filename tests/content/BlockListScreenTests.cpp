/*
 * Checks what block list screens show and how they react to taps. It covers the header's back
 * button, title, logo and arrow, the header and table frames for each system version and screen,
 * and the first news list's one-time shift below iOS 7. It also covers sub-block rows pushing the
 * next list of their family, item rows opening the detail page, and the row views, reuse
 * identifiers and heights of each row layout. headerOf reads the header from the first subview of
 * a list's root view. navigationOf and topOf give shared handles to a list's navigation controller
 * and its top list, and topOf first runs the opening refresh.
 */
#include "BlockListHarness.h"

#include "content/BlockRowCell.h"
#include "content/GNNewListViewController.h"
#include "content/RQProductViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "web/RQNewsListViewController.h"

#include <map>
#include <set>

using namespace lists_testing;
using graphics::Rect;

namespace {

// Holds no state; every test creates its own ListWorld.
class BlockListScreenTests : public ::testing::Test { };

// What a list's header shows; each flag is set only when that view is found and shown.
struct Header {
    bool backButton = false;
    bool title = false;
    bool logo = false;
    bool arrow = false;
};

// The bar is taken to be the root view's first subview. A button counts only with the back title,
// a label only when visible and showing the list's own title, and an image only when visible and
// loaded from logo.png or fh.png.
Header headerOf(BlockListViewController& list)
{
    Header header;
    auto& root = *list.view();
    // With no subviews the expectation below fails and every flag stays false.
    ui::View* bar = root.subviews().empty() ? nullptr : root.subviews().front().get();
    EXPECT_TRUE(bar);
    if (!bar)
        return header;
    for (const auto& view : bar->subviews()) {
        if (auto* button = dynamic_cast<ui::Button*>(view.get()))
            header.backButton |= button->currentTitle() == "返回";
        else if (auto* label = dynamic_cast<ui::Label*>(view.get()))
            header.title |= !label->isHidden() && label->text() == list.titileLab();
        else if (auto* image = dynamic_cast<ui::ImageView*>(view.get())) {
            bool shown = !image->isHidden() && image->image();
            header.logo |= shown && image->image()->source() == "logo.png";
            header.arrow |= shown && image->image()->source() == "fh.png";
        }
    }
    return header;
}

std::shared_ptr<ui::NavigationController> navigationOf(const BlockListViewController& list)
{
    auto* navigation = list.navigationController();
    // Gives the navigation controller as a shared pointer so a test can keep it; null when the
    // list is not inside one.
    return navigation ? std::static_pointer_cast<ui::NavigationController>(navigation->shared_from_this()) : nullptr;
}

// The list on top of the list's navigation stack, once its opening has run.
template<typename T = BlockListViewController>
std::shared_ptr<T> topOf(ListWorld& w, const ui::NavigationController& navigation)
{
    // Runs the opening first so that a list pushed by a tap has loaded before it is returned.
    w.runOpeningRefresh();
    auto* top = navigation.topViewController();
    // Null when the top controller is missing or is not a T.
    return top ? std::dynamic_pointer_cast<T>(top->shared_from_this()) : nullptr;
}

}

TEST_F(BlockListScreenTests, ProductHeaderShowsTheLogoOnTheProductHomeAndTheBackButtonWhereAllowed)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::size_t entry;
        // Expected flags in the order back button, title, logo, arrow.
        Header header;
    };
    // Seven entries with a product home first; entries past the fifth are not tabs, so cases 5 and
    // 6 reach them some other way.
    const std::vector<Entry> productHome = {
        { "产品", "produces", "201" }, { "新闻", "news", "101" }, { "b", "news", "102" }, { "c", "news", "103" },
        { "d", "news", "104" }, { "e", "news", "105" }, { "更多产品", "produces", "206" },
    };
    const Case cases[] = {
        { "product home", productHome, 0, { false, false, true, true } },
        { "product tab under a home page", { { "首页", "firstpage", "100" }, { "新闻", "news", "101" }, { "产品", "produces", "201" } }, 2,
            { true, true, false, true } },
        { "product entry after the fifth", productHome, 6, { true, false, true, true } },
        { "news entry after the fifth", productHome, 5, { true, true, false, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListWorld w;
        w.launch(c.entries);
        auto list = w.listOf(c.entry);
        ASSERT_TRUE(list);
        // Entries 0 to 4 are opened as tabs; later ones are shown through their own navigation
        // controller.
        if (c.entry < 5)
            w.openTab(c.entry);
        else
            w.simulator.showController(navigationOf(*list));
        w.runOpeningRefresh();
        Header header = headerOf(*list);
        EXPECT_EQ(header.backButton, c.header.backButton);
        EXPECT_EQ(header.title, c.header.title);
        EXPECT_EQ(header.logo, c.header.logo);
        EXPECT_EQ(header.arrow, c.header.arrow) << "the back arrow shows even without the back button";
        // The list draws its own header, so the system navigation bar stays hidden in every case.
        EXPECT_TRUE(navigationOf(*list)->isNavigationBarHidden());
    }
}

TEST_F(BlockListScreenTests, HeaderAndTableFramesFollowTheSystemVersionAndScreen)
{
    struct Case {
        // System version and screen mode of the simulated device.
        support::DeviceProfile profile;
        double height;
        Rect back;
        Rect arrow;
        graphics::Point middle;
        Rect table;
    };
    // On iOS 7 the header is 20 points taller and its contents start 20 lower, so the title's
    // centre is at 20 plus 35/2, 37.5, instead of 17.5. The table starts right below the header,
    // and its height follows the screen.
    const Case cases[] = {
        { { "7.0", ui::ScreenMode::Size640x1136 }, 55, { 13, 20, 60, 35 }, { 10, 18, 10, 35 }, { 160, 37.5 }, { 0, 55, 320, 468 } },
        { { "6.1", ui::ScreenMode::Size640x960 }, 35, { 13, 0, 60, 35 }, { 10, -1.5, 10, 35 }, { 160, 17.5 }, { 0, 35, 320, 400 } },
        { { "6.1", ui::ScreenMode::Size640x1136 }, 35, { 13, 0, 60, 35 }, { 10, -1.5, 10, 35 }, { 160, 17.5 }, { 0, 35, 320, 488 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.systemVersion);
        ListWorld w(c.profile);
        w.launch({ { "首页", "firstpage", "100" }, { "新闻", "news", "101" } });
        auto list = w.openTab(1);
        // The header has tag 1000 and the table tag 1001.
        auto* header = list->view()->viewWithTag(1000);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame(), (Rect { 0, 0, 320, c.height }));
        auto* table = list->view()->viewWithTag(1001);
        EXPECT_EQ(table, list->aTableView().get());
        EXPECT_EQ(table->frame(), c.table);
        for (const auto& view : header->subviews()) {
            if (auto* button = dynamic_cast<ui::Button*>(view.get())) {
                EXPECT_EQ(button->frame(), c.back);
            } else if (auto* label = dynamic_cast<ui::Label*>(view.get())) {
                EXPECT_EQ(label->center(), c.middle);
            } else if (view->frame().width() == 10) {
                EXPECT_EQ(view->frame(), c.arrow);
            }
        }
    }
}

TEST_F(BlockListScreenTests, FirstTabListShiftsOnlyOnTheFirstAppearanceOfItsClassBelowIOS7)
{
    struct Case {
        const char* version;
        // Header and table y on a first appearance, then on later ones.
        double firstHeader, firstTable, laterHeader, laterTable;
    };
    // Below iOS 7 a first appearance moves the header up 20 and the table from 35 to 15; on iOS 7
    // nothing moves.
    const Case cases[] = { { "6.1", -20, 15, 0, 35 }, { "7.0", 0, 55, 0, 55 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ListWorld w({ c.version, ui::ScreenMode::Size640x960 });
        w.launch({ { "新闻", "news", "101" }, { "公告", "news", "102" }, { "产品", "produces", "201" } });
        // The first and second entries are news lists, so they share the appearance counter.
        auto first = w.listOf(0);
        auto second = w.listOf(1);
        auto frames = [](BlockListViewController& list) {
            return std::pair { list.view()->viewWithTag(1000)->frame().y(), list.view()->viewWithTag(1001)->frame().y() };
        };
        EXPECT_EQ(frames(*first), std::pair(c.firstHeader, c.firstTable));
        // The counter belongs to the class: another news list's first appearance is a later one.
        w.openTab(1);
        EXPECT_EQ(frames(*second), std::pair(c.laterHeader, c.laterTable));
        w.openTab(0);
        EXPECT_EQ(frames(*first), std::pair(c.laterHeader, c.laterTable));
        // The product list shifts only on a product home.
        auto products = w.openTab(2);
        EXPECT_EQ(frames(*products).first, 0);
        // Without the shift the table sits right below the header: 55 on iOS 7, 35 before.
        EXPECT_EQ(frames(*products).second, c.version[0] == '7' ? 55 : 35);
    }
}

TEST_F(BlockListScreenTests, SubBlockRowsOpenTheNextListOfTheirFamily)
{
    struct Level {
        const char* className;
        // The m value a pushed news sub-list must have; product levels are not checked.
        int m; // -1: not a news sub-list
    };
    struct Case {
        const char* type;
        std::size_t tab;
        std::vector<Level> chain;
    };
    // News sub-lists stay news lists with m 1, then 0; product levels alternate between the list
    // and the view controller.
    const Case cases[] = {
        { "AppNewBlocks", 1, { { "GNNewListViewController", 1 }, { "GNNewListViewController", 0 } } },
        { "AppProductsBlocks", 2,
            { { "GNPdcListViewController", -1 }, { "GNPdcViewController", -1 }, { "GNPdcListViewController", -1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ListWorld w;
        std::string block = c.tab == 1 ? "101" : "201";
        // Seeds the root block and one more per level, each id adding "000" (101, 101000,
        // 101000000), all with three sub-block rows.
        for (std::size_t level = 0; level <= c.chain.size(); ++level) {
            w.blocks.set(c.type, block, { blockRows(block, 3, 1), Value(3), Value("0") });
            block += "000";
        }
        w.launch({ { "首页", "firstpage", "100" }, { "新闻", "news", "101" }, { "产品", "produces", "201" } });
        auto root = w.openTab(c.tab);
        auto navigation = navigationOf(*root);
        auto list = topOf(w, *navigation);
        block = c.tab == 1 ? "101" : "201";
        for (const auto& level : c.chain) {
            SCOPED_TRACE(level.className);
            // Taps row 0 by its title text, which is built from the block id.
            ASSERT_TRUE(w.simulator.tapText("栏目" + block + "-0"));
            EXPECT_EQ(list->flag(), "1") << "a tap sets the list-wide flag";
            auto next = topOf(w, *navigation);
            ASSERT_TRUE(next);
            ASSERT_NE(next, list);
            EXPECT_EQ(next->className(), level.className);
            std::string id = block + "000";
            // The next list's address is the API address with type, apps_id=7 and the sub-block's
            // id as blocks_id.
            EXPECT_EQ(next->URLString(), w.blocks.api() + "type=" + c.type + "&apps_id=7&blocks_id=" + id);
            EXPECT_EQ(next->aID(), id);
            EXPECT_EQ(next->otherId(), 0);
            // The pushed list takes the tapped row's title as its own.
            EXPECT_EQ(next->titileLab(), "栏目" + block + "-0");
            if (level.m >= 0) {
                EXPECT_EQ(next->m(), level.m);
            }
            EXPECT_EQ(next->Stitle().size(), 3u) << "the sub-list loaded its own block";
            list = next;
            // The next level taps rows of the block just opened.
            block = id;
        }
        // Back from a sub-list pops one level and leaves the tab alone.
        auto depth = navigation->viewControllers().size();
        ASSERT_TRUE(w.simulator.tapText("返回"));
        w.simulator.wait(0.5);
        EXPECT_EQ(navigation->viewControllers().size(), depth - 1);
        // The tab bar still shows the tab this chain started from.
        EXPECT_EQ(w.app->varexTabBarCon()->selectedIndex(), c.tab);
    }
}

TEST_F(BlockListScreenTests, ItemRowsOpenTheDetailPageAndLearnTheirKindInMemoryOnly)
{
    struct Case {
        const char* type;
        std::size_t tab;
        const char* block;
        const char* cacheFile;
        const char* page;
        const char* collectType;
    };
    // Each kind opens its own detail page with the row's id and apps_id=7, and tags the row with
    // its own collect type.
    const Case cases[] = {
        { "AppNewBlocks", 1, "101", "plan101.plist", "/phone/NewsDetail.aspx?nid=101003&apps_id=7", "new" },
        { "AppProductsBlocks", 2, "201", "product201.plist", "/phone/ProductsDetial.aspx?pid=201003&apps_id=7", "product" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ListWorld w;
        w.blocks.set(c.type, c.block, { blockRows(c.block, 6), Value(6), Value("0") });
        w.launch({ { "首页", "firstpage", "100" }, { "新闻", "news", "101" }, { "产品", "produces", "201" } });
        auto list = w.openTab(c.tab);
        auto navigation = navigationOf(*list);
        w.runOpeningRefresh();
        // Taps row 3 by its title.
        ASSERT_TRUE(w.simulator.tapText(std::string(c.block) + "-3"));
        w.simulator.wait(0.5);
        auto* detail = dynamic_cast<RQNewsListViewController*>(navigation->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->URLString(), w.blocks.server().url(c.page));
        // The detail page is opened with style 1 and styletype "yes".
        EXPECT_EQ(detail->style(), 1);
        EXPECT_EQ(detail->titile(), std::string(c.block) + "-3");
        EXPECT_EQ(detail->styletype(), "yes");
        EXPECT_EQ(detail->conDic()["collectType"], Value(c.collectType));
        // The collect type is written into the list's in-memory row as well as into the detail's
        // dictionary.
        EXPECT_EQ(list->Stitle()[3]["collectType"], Value(c.collectType));
        // Opening an item row leaves the list-wide flag at "0".
        EXPECT_EQ(list->flag(), "0");
        auto cached = readCache(c.cacheFile, c.block);
        ASSERT_TRUE(cached);
        for (const auto& row : *cached)
            EXPECT_FALSE(row.contains("collectType")) << "the cache never holds it";

        // Back from the tab's root list pops nothing and selects the first tab.
        navigation->popViewControllerAnimated(false);
        ASSERT_TRUE(w.simulator.tapText("返回"));
        // On a tab's root list the back button selects tab 0 instead of popping.
        EXPECT_EQ(w.app->varexTabBarCon()->selectedIndex(), 0u);
    }
}

TEST_F(BlockListScreenTests, SubListDetailTitlesNameTheBlock)
{
    struct Case {
        const char* type;
        std::size_t tab;
        // How many sub-block rows to tap before opening row 2's detail.
        int taps; // sub-block levels to go down
        const char* title;
    };
    // News sub-list details and the product view controller's details take the row title with the
    // extra text around it; the product list's detail takes the bare row title.
    const Case cases[] = {
        { "AppNewBlocks", 1, 1, "栏目101000-2详情" },
        { "AppProductsBlocks", 2, 1, "201000-2" },
        { "AppProductsBlocks", 2, 2, "栏目201000000-2详情" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ListWorld w;
        std::string root = c.tab == 1 ? "101" : "201";
        w.blocks.set(c.type, root, { blockRows(root, 3, 1), Value(3), Value("0") });
        // The first sub-level holds item rows when only one tap is made, and sub-block rows when a
        // second tap must go down again.
        w.blocks.set(c.type, root + "000", { blockRows(root + "000", 3, c.taps == 1 ? 0 : 1), Value(3), Value("0") });
        w.blocks.set(c.type, root + "000000", { blockRows(root + "000000", 3, 0), Value(3), Value("0") });
        w.launch({ { "首页", "firstpage", "100" }, { "新闻", "news", "101" }, { "产品", "produces", "201" } });
        auto navigation = navigationOf(*w.openTab(c.tab));
        auto list = topOf(w, *navigation);
        std::string block = root;
        for (int i = 0; i < c.taps; ++i) {
            ASSERT_TRUE(w.simulator.tapText("栏目" + block + "-0"));
            list = topOf(w, *navigation);
            block += "000";
        }
        // Row 2 is an item row in every layout (row 0 of a news list is the banner).
        auto cell = list->aTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
        ASSERT_TRUE(cell);
        // Selects row 2 on the table, then calls the list's selection handler directly.
        list->aTableView()->selectRowAtIndexPath(ui::IndexPath::forRow(2, 0), false, ui::TableViewScrollPosition::None);
        list->didSelectRowAtIndexPath(*list->aTableView(), ui::IndexPath::forRow(2, 0));
        w.simulator.wait(0.5);
        auto* detail = dynamic_cast<RQNewsListViewController*>(navigation->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->titile(), c.title);
        // Lists reached through a sub-block leave styletype empty.
        EXPECT_EQ(detail->styletype(), "") << "only the tabs' lists set it";
    }
}

TEST_F(BlockListScreenTests, SubNewsListNeverFillsARowViewAsTheOtherKindAndHeightsFollowM)
{
    for (int m : { 0, 1 }) {
        SCOPED_TRACE(m);
        ListWorld w;
        Array rows;
        for (int i = 0; i < 60; ++i)
            rows.push_back(blockRow("301", i, (i / 3) % 2));
        w.blocks.set("AppNewBlocks", "301", { rows, Value(60), Value("0") });
        w.launch({ { "首页", "firstpage", "100" }, { "新闻", "news", "101" } });
        // A sub news list built directly for block 301, with otherId 0 and its own title.
        auto list = GNNewListViewController::create(w.blocks.api() + "type=AppNewBlocks&apps_id=7&blocks_id=301", "301", 0, "子栏目");
        list->setM(m);
        w.simulator.showController(ui::NavigationController::create(list));
        w.runOpeningRefresh();
        auto& table = *list->aTableView();
        // Page 1 shows ten of the sixty rows.
        ASSERT_EQ(shownRows(*list), 10);
        // Each row display sets the list-wide flag to its row's own; the last one shown stands.
        auto lastShown = table.indexPathForCell(table.visibleCells().back().get());
        ASSERT_TRUE(lastShown);
        // The flag is compared with the text form of that row's flag value.
        EXPECT_EQ(list->flag(), foundation::describe(list->Stitle()[static_cast<std::size_t>(lastShown->row)]["flag"]));
        for (int row = 0; row < 10; ++row) {
            // With m 1 every row is 65 high; with m 0 row 0 is a 150-high banner and the rest 45.
            double expected = m == 1 ? 65 : (row == 0 ? 150 : 45);
            EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height(), expected) << row;
        }
        // Five pull-ups add pages 2 to 6, ten rows each, reaching all 60.
        for (int i = 0; i < 5; ++i)
            w.pullUp(*list);
        ASSERT_EQ(shownRows(*list), 60);

        // Per kind: the row views made, and the most shown at once.
        std::map<BlockRowLayout, std::set<const ui::TableViewCell*>> made;
        std::map<BlockRowLayout, std::size_t> mostVisible;
        auto check = [&] {
            std::map<BlockRowLayout, std::size_t> visible;
            for (const auto& cell : table.visibleCells()) {
                auto indexPath = table.indexPathForCell(cell.get());
                ASSERT_TRUE(indexPath);
                auto* rowView = dynamic_cast<BlockRowCell*>(cell.get());
                ASSERT_TRUE(rowView);
                // Every sub news row view, of either layout, uses the reuse identifier "Cell".
                EXPECT_EQ(rowView->reuseIdentifier(), "Cell");
                // Row flag 1 means a sub-block row; anything else is an item row.
                bool subBlock = list->Stitle()[static_cast<std::size_t>(indexPath->row)]["flag"] == Value(1);
                EXPECT_EQ(rowView->layout(), subBlock ? BlockRowLayout::SubNewsSubBlock : BlockRowLayout::SubNewsItem)
                    << "row " << indexPath->row;
                made[rowView->layout()].insert(cell.get());
                ++visible[rowView->layout()];
            }
            for (auto [layout, count] : visible)
                mostVisible[layout] = std::max(mostVisible[layout], count);
        };
        // Scrolls down two rows at a time with the row at the top, then up three at a time with
        // the row at the bottom, so row views are reused in both directions.
        for (int row = 0; row < 60; row += 2) {
            table.scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Top, false);
            check();
        }
        for (int row = 59; row >= 0; row -= 3) {
            table.scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Bottom, false);
            check();
        }
        // Both layouts have been shown.
        ASSERT_EQ(made.size(), 2u);
        for (auto& [layout, cells] : made)
            EXPECT_LE(cells.size(), mostVisible[layout] + 1) << "row views of one kind: what is shown at once, plus one";
    }
}

TEST_F(BlockListScreenTests, ProductRowsUseTheirIdentifierHeightsAndPriceLabels)
{
    ListWorld w;
    Array rows = blockRows("201", 8);
    // Row 1 is pinned and gets the badge layout.
    rows[1].set("IsTop", Value(1));
    // A discount price of "-1" leaves row 2's price label empty.
    rows[2].set("discount_price", Value("-1"));
    w.blocks.set("AppProductsBlocks", "201", { rows, Value(8), Value("0") });
    w.blocks.set("AppProductsBlocks", "202", { blockRows("202", 4, 1), Value(4), Value("0") });
    w.launch({ { "首页", "firstpage", "100" }, { "产品", "produces", "201" }, { "分类", "produces", "202" } });
    auto items = w.openTab(1);
    w.runOpeningRefresh();
    auto& table = *items->aTableView();
    ASSERT_EQ(shownRows(*items), 8);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height(), 87);
    auto pinned = std::dynamic_pointer_cast<BlockRowCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(pinned);
    // Product rows use the lower-case identifier "cell", unlike the sub news rows' "Cell".
    EXPECT_EQ(pinned->reuseIdentifier(), "cell");
    EXPECT_EQ(pinned->layout(), BlockRowLayout::ProductItemWithBadge);
    // In the badge layout the title label (tag 300) starts at x 110, y 15.
    EXPECT_EQ(pinned->contentView()->viewWithTag(300)->frame(), (Rect { 110, 15, 200, 18 }));
    auto plain = table.cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
    EXPECT_EQ(plain->contentView()->viewWithTag<ui::Label>(600)->text(), "");
    // Row 3 keeps the generated row's discount, shown on the price label (tag 600).
    EXPECT_EQ(table.cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0))->contentView()->viewWithTag<ui::Label>(600)->text(), "8.5折");

    auto subBlocks = w.openTab(2);
    w.runOpeningRefresh();
    ASSERT_EQ(shownRows(*subBlocks), 4);
    // Product sub-block rows are 65 high.
    EXPECT_EQ(subBlocks->aTableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 65);
    auto subBlock = std::dynamic_pointer_cast<BlockRowCell>(subBlocks->aTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(subBlock);
    EXPECT_EQ(subBlock->layout(), BlockRowLayout::ProductSubBlock);
    // A sub-block row shows its title on the label with tag 1000.
    EXPECT_EQ(subBlock->contentView()->viewWithTag<ui::Label>(1000)->text(), "栏目202-0");
}
