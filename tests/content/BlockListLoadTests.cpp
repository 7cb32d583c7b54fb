/*
 * Checks how the news and product block lists load their rows: from the archived cache file, from
 * page 1 fetched in the background, from the change check that runs about a second after opening,
 * through pull-up paging, and on failing input. Each case builds its own ListWorld and seeds the
 * fake block server with w.blocks.set before launch, giving the rows it holds, the page count it
 * reports and the answer its change check gives. Some cases also seed a cache file or a stored
 * count. The case then opens a tab and drives the simulated run loop with wait, settle or
 * runOpeningRefresh. Assertions then compare the server's request log, the cache file, the stored
 * count and the list's own state.
 */
#include "BlockListHarness.h"
#include "../app/LaunchHelpers.h"

#include "platform/ui/AlertPresenter.h"
#include "support/WaitCeiling.h"

#include <cstdint>
#include <functional>
#include <limits>

using namespace lists_testing;

namespace {

// Entries handed to launch as title, kind and block id; tab 1 is news block 101 and tab 2 is
// products block 201, which is how the cases below map a tab to its block.
const std::vector<Entry> newsAndProducts = {
    { "首页", "firstpage", "100" },
    { "新闻", "news", "101" },
    { "产品", "produces", "201" },
};

// Holds no state; every test creates the ListWorld it needs.
class BlockListLoadTests : public ::testing::Test { };

}

TEST_F(BlockListLoadTests, FirstOpeningWithoutCacheLoadsPageOneInTheBackgroundThenChecksAndLoadsAgain)
{
    // One row per list kind: the tab to open, the type that names its requests in the server log,
    // its cache file and the stored-defaults key for its row count.
    struct Case {
        std::size_t tab;
        const char* type;
        const char* cacheFile;
        const char* countKey;
    };
    const Case cases[] = {
        { 1, "AppNewBlocks", "plan101.plist", "newCount101" },
        { 2, "AppProductsBlocks", "product201.plist", "proPageCount" },
    };
    ListWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Tab 1 is block 101 and tab 2 is block 201, as in newsAndProducts.
        const std::string block = c.tab == 1 ? "101" : "201";
        // The server holds 12 rows, reports the count as the text "12", and answers "3" to the
        // change check, which makes the list load page 1 again.
        w.blocks.set(c.type, block, { blockRows(block, 12), Value("12"), Value("3") });
    }
    // Launched once for both cases, so the product tab is opened after the news tab's steps have
    // run.
    w.launch(newsAndProducts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string block = c.tab == 1 ? "101" : "201";
        auto list = w.openTab(c.tab);
        ASSERT_TRUE(list);
        // With no cache there is nothing to show until the background page 1 arrives.
        EXPECT_EQ(shownRows(*list), 0);
        w.simulator.settle();
        EXPECT_EQ(w.blocks.log(c.type), (std::vector<std::string> { "page " + block + " 1" }));
        auto cached = readCache(c.cacheFile, block);
        ASSERT_TRUE(cached) << "page 1 is archived";
        // Only the first ten rows reach the archive, because page 1 carries ten rows by default.
        EXPECT_EQ(*cached, blockRows(block, 10));
        EXPECT_EQ(list->Stitle(), blockRows(block, 10));
        // The page count is the stored row count rounded up to tens: 12 rows give 2 pages.
        EXPECT_EQ(list->pageNum(), 2);
        EXPECT_EQ(shownRows(*list), 10) << "a page 1 from the background shows as it arrives";
        // The defaults hold the count exactly as the server sent it, text included, not the page
        // count derived from it.
        EXPECT_EQ(foundation::UserDefaults::standard().objectForKey(c.countKey), Value("12")) << "as the server sent it";

        // One second after juhua the change check runs; "3" loads page 1 again.
        w.simulator.wait(1.01);
        // The check is sent with the update time read from the rows, then "3" brings a second
        // page-1 request.
        w.simulator.settle();
        EXPECT_EQ(w.blocks.log(c.type), (std::vector<std::string> { "page " + block + " 1", "check " + block + " st=2014-3-5 9:07:02", "page " + block + " 1" }));
        // The reload puts paging back at page 1 and ends the refresh.
        EXPECT_EQ(list->page(), 1);
        EXPECT_FALSE(list->refreshing());
        EXPECT_EQ(shownRows(*list), 10);
        // The probe hosts are reachable here, so no offline alert may appear.
        EXPECT_TRUE(w.simulator.alerts().empty());
    }
}

TEST_F(BlockListLoadTests, OpeningWithACurrentCacheShowsItAtOnceAndRereadsTheFileWhenNothingChanged)
{
    ListWorld w;
    // An int count of 24 gives 3 pages; the text "7" on the product key gives 1, as the cases
    // below expect.
    foundation::UserDefaults::standard().setObject(Value(24), "newCount101");
    foundation::UserDefaults::standard().setObject(Value("7"), "proPageCount");
    writeCache("plan101.plist", "101", blockRows("101", 10));
    writeCache("product201.plist", "201", blockRows("201", 7));
    w.launch(newsAndProducts);

    struct Case {
        std::size_t tab;
        const char* type;
        const char* block;
        const char* cacheFile;
        int cached;
        int pageNum;
    };
    const Case cases[] = {
        { 1, "AppNewBlocks", "101", "plan101.plist", 10, 3 },
        { 2, "AppProductsBlocks", "201", "product201.plist", 7, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto list = w.openTab(c.tab);
        ASSERT_TRUE(list);
        // A hundredth of a second is enough, since the cached rows show without any request.
        w.simulator.wait(0.01);
        EXPECT_EQ(shownRows(*list), c.cached) << "the cached rows show at once";
        EXPECT_EQ(list->pageNum(), c.pageNum);
        // This is the same time the change check later sends as st.
        EXPECT_EQ(list->aUpdataTime(), Value("2014-3-5 9:07:02"));
        EXPECT_EQ(list->flag(), "0");

        // What the change check's "0" shows is the file as it is then.
        writeCache(c.cacheFile, c.block, blockRows(c.block, 3));
        w.runOpeningRefresh();
        // Only the check is sent; an answer of "0" never asks for a page.
        EXPECT_EQ(w.blocks.log(c.type), (std::vector<std::string> { std::string("check ") + c.block + " st=2014-3-5 9:07:02" }))
            << "no page is requested";
        EXPECT_EQ(list->Stitle(), blockRows(c.block, 3));
        EXPECT_EQ(shownRows(*list), 3);
    }
}

TEST_F(BlockListLoadTests, NothingChangedKeepsTheRowsReadFromTheSameUnchangedFile)
{
    // The cache file written over in place (same inode and size): with its modification time as before it counts as
    // the file already read, whose rows are shown; with a new time it is read again.
    const struct {
        const char* name;
        bool sameTime;
        const char* firstTitle;
    } cases[] = {
        { "same inode, size and time", true, "101-0" },
        { "a new modification time", false, "101-X" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListWorld w;
        writeCache("plan101.plist", "101", blockRows("101", 10));
        w.launch(newsAndProducts);
        auto list = w.openTab(1);
        ASSERT_TRUE(list);
        w.simulator.wait(0.01);
        ASSERT_EQ(shownRows(*list), 10);

        const auto path = documents("plan101.plist");
        // Kept so the file's modification time can be put back after the rewrite.
        const auto time = std::filesystem::last_write_time(path);
        // Only row 0's title changes, and "101-X" has the length of "101-0", so the new archive
        // has the old file's exact size, as asserted below.
        Array changed = blockRows("101", 10);
        changed[0].set("title", "101-X");
        foundation::Dictionary roots;
        // The archive keeps a block's rows under the key "collect" plus the block id.
        roots.set("collect101", Value(changed));
        const auto bytes = foundation::KeyedArchive::encode(roots);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), std::filesystem::file_size(path));
        {
            // Opening for reading and writing does not truncate, so the bytes are written over the
            // existing file and it stays the same file.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            ASSERT_TRUE(file.good());
        }
        // Either restore the old time, so inode, size and time all match the read already done, or
        // move it one second on.
        std::filesystem::last_write_time(path, c.sameTime ? time : time + std::chrono::seconds(1));

        w.runOpeningRefresh();
        EXPECT_EQ(w.blocks.log("AppNewBlocks"), (std::vector<std::string> { "check 101 st=2014-3-5 9:07:02" }));
        ASSERT_EQ(list->Stitle().size(), 10u);
        // With the old time the list keeps the rows it read before ("101-0"); with a new one it
        // reads the file again and shows "101-X".
        EXPECT_EQ(list->Stitle()[0]["title"], Value(c.firstTitle));
        // Rows other than row 0 match the generated row either way.
        EXPECT_EQ(list->Stitle()[1], blockRow("101", 1));
    }
}

TEST_F(BlockListLoadTests, PullUpsRequestPagesOfTheConfiguredSizeUntilTheEndMarkOfTenRowPages)
{
    struct Step {
        // Page numbers as sent in the request log; an empty list means this pull-up asks for
        // nothing.
        std::vector<std::string> requested; // pages asked by this pull-up
        int rows; // Stitle
        int shown; // rows in the table
        bool endMark;
    };
    struct Case {
        const char* name;
        std::size_t tab;
        // The page size passed to launch.
        int producescount;
        int total; // rows the server holds
        // The row count the server reports; the end test rounds it to ten-row pages whatever the
        // page size.
        int pagecount;
        std::vector<Step> pullUps;
    };
    // With a count of 25 there are 3 ten-row pages, so asking for page 4 sets the end mark and the
    // next pull-up sends nothing, even with 20-row pages where page 2 already brings all 25 rows.
    // A count of 15 gives 2 pages: page 3 still adds rows 20 to 29 but sets the mark, so the table
    // keeps showing 20.
    const Case cases[] = {
        { "news 25 by 10", 1, 10, 25, 25,
            { { { "2" }, 20, 20, false }, { { "3" }, 25, 25, false }, { { "4" }, 25, 25, true }, { {}, 25, 25, true } } },
        { "products 25 by 10", 2, 10, 25, 25,
            { { { "2" }, 20, 20, false }, { { "3" }, 25, 25, false }, { { "4" }, 25, 25, true }, { {}, 25, 25, true } } },
        { "news 25 by 20", 1, 20, 25, 25, { { { "2" }, 25, 25, false }, { { "3" }, 25, 25, false }, { { "4" }, 25, 25, true } } },
        { "products 25 by 20", 2, 20, 25, 25, { { { "2" }, 25, 25, false }, { { "3" }, 25, 25, false }, { { "4" }, 25, 25, true } } },
        // The request that reaches the end still appends its rows, shown only with the next reload.
        { "news count below the rows", 1, 10, 40, 15, { { { "2" }, 20, 20, false }, { { "3" }, 30, 20, true }, { {}, 30, 20, true } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListWorld w;
        const char* type = c.tab == 1 ? "AppNewBlocks" : "AppProductsBlocks";
        const std::string block = c.tab == 1 ? "101" : "201";
        w.blocks.set(type, block, { blockRows(block, c.total), Value(c.pagecount), Value("0") });
        // The second argument sets the page size for all lists of this launch.
        w.launch(newsAndProducts, c.producescount);
        auto list = w.openTab(c.tab);
        ASSERT_TRUE(list);
        w.runOpeningRefresh();
        // Page 1 brings a full page or every row the server has, whichever is fewer.
        ASSERT_EQ(list->Stitle().size(), static_cast<std::size_t>(std::min(c.producescount, c.total)));
        ASSERT_FALSE(list->aTableView()->endMark());
        for (const auto& step : c.pullUps) {
            // Cleared before each step so the log holds only what that pull-up sent.
            w.blocks.clearLog();
            w.pullUp(*list);
            std::vector<std::string> expected;
            for (const auto& page : step.requested)
                expected.push_back("page " + block + " " + page);
            EXPECT_EQ(w.blocks.log(type), expected);
            EXPECT_EQ(static_cast<int>(list->Stitle().size()), step.rows);
            EXPECT_EQ(shownRows(*list), step.shown);
            EXPECT_EQ(list->aTableView()->endMark(), step.endMark);
        }
        // A pull-down still refreshes at the end, and clears the mark.
        w.blocks.clearLog();
        // The server's change answer is "0", so the pull-down sends only the check, yet it still
        // resets paging to page 1 and clears the end mark.
        w.pullDown(*list);
        EXPECT_EQ(w.blocks.log(type), (std::vector<std::string> { "check " + block + " st=2014-3-5 9:07:02" }));
        EXPECT_FALSE(list->aTableView()->endMark());
        EXPECT_EQ(list->page(), 1);
    }
}

// With a count of 0 the page count is 0; a product list sets the end mark during the refresh,
// while a news list only sets it after its first pull-up has asked for page 2.
TEST_F(BlockListLoadTests, CountZeroEndsAProductRefreshButOnlyTheFirstPullUpOfANewsList)
{
    struct Case {
        std::size_t tab;
        const char* type;
        const char* block;
        bool endMarkAfterRefresh;
        std::vector<std::string> firstPullUp;
    };
    const Case cases[] = {
        { 1, "AppNewBlocks", "101", false, { "page 101 2" } },
        { 2, "AppProductsBlocks", "201", true, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ListWorld w;
        // Four rows held, count 0, change answer "0".
        w.blocks.set(c.type, c.block, { blockRows(c.block, 4), Value(0), Value("0") });
        w.launch(newsAndProducts);
        auto list = w.openTab(c.tab);
        ASSERT_TRUE(list);
        w.runOpeningRefresh();
        EXPECT_EQ(list->pageNum(), 0);
        EXPECT_EQ(shownRows(*list), 4);
        EXPECT_EQ(list->aTableView()->endMark(), c.endMarkAfterRefresh);
        w.blocks.clearLog();
        w.pullUp(*list);
        EXPECT_EQ(w.blocks.log(c.type), c.firstPullUp);
        EXPECT_TRUE(list->aTableView()->endMark());
        // Rows from page 2, if any were requested, are not added to what the table shows.
        EXPECT_EQ(shownRows(*list), 4);
    }
}

TEST_F(BlockListLoadTests, UnreachableProbeHostAlertsOnceKeepsTheRowsAndLetsTheNextPullUpRefresh)
{
    struct Case {
        std::size_t tab;
        const char* type;
        const char* block;
        const char* cacheFile;
        const char* offlineText;
    };
    const Case cases[] = {
        { 1, "AppNewBlocks", "101", "plan101.plist", "请检查网络是否畅通" },
        { 2, "AppProductsBlocks", "201", "product201.plist", "请检查网络是否通畅" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ListWorld w;
        // Only host B is made unreachable, which is enough to stop these lists' requests.
        w.setReachable(hostB, false);
        writeCache(c.cacheFile, c.block, blockRows(c.block, 5));
        foundation::UserDefaults::standard().setObject(Value(30), c.tab == 1 ? "newCount101" : "proPageCount");
        // A change answer of "2" makes the pending refresh ask for page 1 once the host is back.
        w.blocks.set(c.type, c.block, { blockRows(c.block, 30), Value(30), Value("2") });
        w.launch(newsAndProducts);
        auto list = w.openTab(c.tab);
        ASSERT_TRUE(list);
        w.runOpeningRefresh();

        auto alerts = w.simulator.alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "提示");
        // Each list kind has its own offline message text, given by the case.
        EXPECT_EQ(alerts[0].message, c.offlineText);
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "好的" }));
        EXPECT_TRUE(w.blocks.log(c.type).empty());
        EXPECT_EQ(shownRows(*list), 5);
        // Paging stays at 0 and refreshing stays set, while the pull header itself has gone back
        // to normal.
        EXPECT_EQ(list->page(), 0);
        EXPECT_TRUE(list->refreshing());
        EXPECT_EQ(list->aTableView()->headerState(), kits::PullState::Normal) << "the refresh was finished";
        // Tapping the only button dismisses the alert, which the empty-alert check at the end
        // depends on.
        EXPECT_TRUE(w.simulator.alertTap("好的"));

        // Probe host A answers for other lists only.
        w.setReachable(hostB, true);
        // Because the list is still marked as refreshing, this pull-up runs the refresh rather
        // than paging.
        w.pullUp(*list);
        EXPECT_EQ(w.blocks.log(c.type),
            (std::vector<std::string> { std::string("check ") + c.block + " st=2014-3-5 9:07:02", std::string("page ") + c.block + " 1" }))
            << "the pull-up runs as the refresh that was due, not as a page-2 request";
        EXPECT_EQ(list->page(), 1);
        EXPECT_FALSE(list->refreshing());
        EXPECT_TRUE(w.simulator.alerts().empty());
    }
}

TEST_F(BlockListLoadTests, AllProductBlocksShareOneRowCount)
{
    ListWorld w;
    // Two product blocks and a news block whose id equals the first product block's.
    const std::vector<Entry> twoProductBlocks = {
        { "首页", "firstpage", "100" },
        { "产品甲", "produces", "201" },
        { "产品乙", "produces", "202" },
        { "新闻", "news", "201" },
    };
    // A count of "40" gives 4 pages.
    w.blocks.set("AppProductsBlocks", "201", { blockRows("201", 10), Value("40"), Value("0") });
    w.blocks.set("AppProductsBlocks", "202", { blockRows("202", 3), Value("3"), Value("0") });
    w.blocks.set("AppNewBlocks", "201", { blockRows("201", 2), Value("2"), Value("0") });
    // Block 202 opens from its cache and its change answer is "0", so it never loads its own page
    // 1 and keeps reading the shared product key.
    writeCache("product202.plist", "202", blockRows("202", 3));
    w.launch(twoProductBlocks);

    auto first = w.openTab(1);
    w.runOpeningRefresh();
    EXPECT_EQ(first->pageNum(), 4);
    // The product count is stored under one key for every product block.
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("proPageCount"), Value("40"));

    auto second = w.openTab(2);
    w.runOpeningRefresh();
    EXPECT_EQ(second->pageNum(), 4) << "block B reads block A's count until its own page-1 load";
    EXPECT_EQ(shownRows(*second), 3);

    // A news block with the same id keeps its own file and count.
    auto news = w.openTab(3);
    w.runOpeningRefresh();
    // The news block's count "2" rounds up to 1 page under its own key.
    EXPECT_EQ(news->pageNum(), 1);
    ASSERT_TRUE(readCache("plan201.plist", "201"));
    EXPECT_EQ(readCache("plan201.plist", "201")->size(), 2u);
    EXPECT_EQ(readCache("product201.plist", "201")->size(), 10u);
    // Opening the news block leaves the shared product count as it was.
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("proPageCount"), Value("40"));
}

TEST_F(BlockListLoadTests, UnreadablePageOneKeepsTheCacheAndTheRowsShown)
{
    struct Case {
        std::size_t tab;
        const char* type;
        const char* block;
        const char* cacheFile;
        const char* countKey;
        const char* body;
        // Defaults to a successful response unless the case gives a server error.
        int status = 200;
    };
    // Non-JSON, JSON without a usable Table, an empty body, a JSON array, and status 500 responses
    // that still carry JSON; each must be rejected as page 1.
    const Case cases[] = {
        { 1, "AppNewBlocks", "101", "plan101.plist", "newCount101", "<html>busy</html>" },
        { 1, "AppNewBlocks", "101", "plan101.plist", "newCount101", R"({"Table1":[{"pagecount":0}]})" },
        { 2, "AppProductsBlocks", "201", "product201.plist", "proPageCount", "" },
        { 2, "AppProductsBlocks", "201", "product201.plist", "proPageCount", R"({"Table":null})" },
        { 2, "AppProductsBlocks", "201", "product201.plist", "proPageCount", R"([1,2,3])" },
        // A server error that still writes JSON.
        { 1, "AppNewBlocks", "101", "plan101.plist", "newCount101", R"({"Table":[]})", 500 },
        { 2, "AppProductsBlocks", "201", "product201.plist", "proPageCount", R"({"Table":[],"Table1":[{"pagecount":0}]})", 500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + std::to_string(c.status));
        ListWorld w;
        writeCache(c.cacheFile, c.block, blockRows(c.block, 6));
        foundation::UserDefaults::standard().setObject(Value(16), c.countKey);
        // No real rows and a count of 99; the change answer "5" makes the refresh request page 1,
        // whose body is then replaced with the case's raw text.
        BlockServer::Block content { {}, Value(99), Value("5") };
        content.rawPage1 = c.body;
        content.status = c.status;
        w.blocks.set(c.type, c.block, content);
        w.launch(newsAndProducts);
        auto list = w.openTab(c.tab);
        w.runOpeningRefresh();
        // Page 1 was requested, so the unchanged state below comes from the rejected response and
        // not from a missing request.
        EXPECT_EQ(w.blocks.log(c.type).back(), std::string("page ") + c.block + " 1");
        EXPECT_EQ(readCache(c.cacheFile, c.block), blockRows(c.block, 6)) << "the cache stays as it was";
        EXPECT_EQ(list->Stitle(), blockRows(c.block, 6));
        EXPECT_EQ(shownRows(*list), 6);
        // Still the page count of the stored 16, rounded up to 2, not that of 99.
        EXPECT_EQ(list->pageNum(), 2);
        // The stored count is not overwritten by the rejected response's count.
        EXPECT_EQ(foundation::UserDefaults::standard().objectForKey(c.countKey), Value(16));
    }
}

TEST_F(BlockListLoadTests, CorruptOrEmptyCacheFileCountsAsNoCache)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        { "garbage", [] { std::ofstream(documents("plan101.plist"), std::ios::binary) << "bplist00\x01\x02 not an archive"; } },
        { "empty file", [] { std::ofstream(documents("plan101.plist"), std::ios::binary); } },
        { "other block's key", [] { writeCache("plan101.plist", "999", blockRows("999", 3)); } },
        { "empty rows", [] { writeCache("plan101.plist", "101", {}); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListWorld w;
        c.spoil();
        w.blocks.set("AppNewBlocks", "101", { blockRows("101", 4), Value(4), Value("0") });
        w.launch(newsAndProducts);
        auto list = w.openTab(1);
        w.simulator.settle();
        // Every spoiled file leads to a background page-1 request at opening.
        EXPECT_EQ(w.blocks.log("AppNewBlocks"), (std::vector<std::string> { "page 101 1" }));
        EXPECT_EQ(shownRows(*list), 4);
        // The fresh page 1 replaces the spoiled file.
        EXPECT_EQ(readCache("plan101.plist", "101"), blockRows("101", 4));
    }
}

TEST_F(BlockListLoadTests, SlowServerNeverHoldsTheMainThreadOnABackgroundLoad)
{
    ListWorld w;
    w.blocks.set("AppNewBlocks", "101", { blockRows("101", 4), Value(4), Value("0") });
    // Page-1 answers for news lists take 1.5 s to arrive.
    w.blocks.server().delay("/api.aspx", "AppNewBlocks", 1.5);
    w.launch(newsAndProducts);
    auto list = w.openTab(1);
    // The tab came up while its page 1 is still on the way.
    ASSERT_TRUE(w.blocks.server().waitForRequests(1, support::waitCeiling));
    EXPECT_TRUE(list->Stitle().empty());
    EXPECT_EQ(shownRows(*list), 0);
    EXPECT_TRUE(list->isViewLoaded());
    // Settling lets the delayed answer arrive and fill the list.
    w.simulator.settle();
    EXPECT_EQ(list->Stitle().size(), 4u);
    EXPECT_EQ(shownRows(*list), 4);
}

TEST_F(BlockListLoadTests, ARefreshsChangeCheckAndItsPageOneShareOneLimit)
{
    ListWorld w;
    w.blocks.set("AppProductsBlocks", "201", { blockRows("201", 4), Value(4), Value("0") });
    w.launch(newsAndProducts);
    auto list = w.openTab(2);
    ASSERT_TRUE(list);
    w.runOpeningRefresh();
    ASSERT_EQ(shownRows(*list), 4);

    // Limits half as long (7.5 s): the check says rows changed after 5 s, page 1 never comes. Each with a limit of
    // its own, the refresh would hold the screen 12.5 s; sharing one, 7.5 s. 10 s leaves 2.5 s either way.
    testing_app::ShortRequestTimeouts halfTimeouts(0.5);
    // "2" makes the refresh go on to request page 1.
    w.blocks.change("AppProductsBlocks", "201", [](BlockServer::Block& block) { block.changed = Value("2"); });
    w.blocks.server().delay("/api.aspx", "AppProductsBlocks", 5);
    // The server keeps page 1 back until it is released, so page 1 never answers in time.
    w.blocks.holdPage1();
    w.blocks.clearLog();
    // Measures how long the pull-down keeps the main thread.
    const double held = testing_app::secondsHeld([&] { w.pullDown(*list); });
    // Released only after the measurement, so the held page cannot shorten it.
    w.blocks.releasePage1();
    const auto sent = w.blocks.log("AppProductsBlocks");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].starts_with("check 201 ")) << sent[0];
    EXPECT_EQ(sent[1], "page 201 1");
    EXPECT_EQ(shownRows(*list), 4) << "the rows shown stay";
    // The check alone takes 5 s; staying below 10 s means both requests ran under one 7.5 s limit
    // and not under 12.5 s.
    EXPECT_GE(held, 5);
    EXPECT_LT(held, 10);
}

TEST_F(BlockListLoadTests, ListWithoutAnyRowChecksFromAnEmptyStartTimeAndKeepsItsEmptyCache)
{
    for (const char* type : { "AppNewBlocks", "AppProductsBlocks" }) {
        SCOPED_TRACE(type);
        ListWorld w;
        // Index 3 is 'N' in "AppNewBlocks" and 'P' in "AppProductsBlocks", which picks block 101
        // or 201.
        std::string block = type[3] == 'N' ? "101" : "201";
        // No rows, count 0, and a change answer of "1" that makes the check reload page 1.
        w.blocks.set(type, block, { {}, Value(0), Value("1") });
        w.launch(newsAndProducts);
        auto list = w.openTab(block == "101" ? 1 : 2);
        w.runOpeningRefresh();
        // With no rows there is no update time, so the check is sent with an empty st.
        EXPECT_EQ(w.blocks.log(type), (std::vector<std::string> { "page " + block + " 1", "check " + block + " st=", "page " + block + " 1" }));
        EXPECT_EQ(readCache((block == "101" ? "plan" : "product") + block + ".plist", block), Array()) << "the cache holds the empty list";
        EXPECT_EQ(shownRows(*list), 0);
        EXPECT_EQ(list->flag(), "") << "with no row 0 nothing is read from it";
    }
}

TEST_F(BlockListLoadTests, HugeRowCountsGivePageCountsThatKeepPagingAtEveryOpening)
{
    // The largest page count a list may hold; any larger value is clamped to it.
    constexpr int most = std::numeric_limits<int>::max() - 1;
    struct Case {
        const char* name;
        Value pagecount;
        int pageNum;
    };
    // Page counts are counts rounded up to tens, worked out in a wider type: 2147483639 gives
    // 214748364, 2147483647 gives 214748365 and 20000000001 gives 2000000001. Text past 64 bits
    // and the real 1e300 clamp to most, and a negative count gives 0.
    const Case cases[] = {
        { "text where ten-row rounding used to overflow", Value("2147483639"), 214748364 },
        { "largest int", Value(2147483647), 214748365 },
        { "more rows than an int holds", Value(std::int64_t { 20000000001 }), 2000000001 },
        { "text beyond 64 bits", Value("99999999999999999999"), most },
        { "real", Value(1e300), most },
        { "negative", Value(-25), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListWorld w;
        w.blocks.set("AppNewBlocks", "101", { blockRows("101", 12), c.pagecount, Value("0") });
        w.launch(newsAndProducts);
        auto list = w.openTab(1);
        ASSERT_TRUE(list);
        w.runOpeningRefresh();
        EXPECT_EQ(list->pageNum(), c.pageNum);
        // The count is stored in the same type and form the server used.
        EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("newCount101"), c.pagecount) << "stored as sent";
        w.blocks.clearLog();
        w.pullUp(*list);
        EXPECT_EQ(w.blocks.log("AppNewBlocks"), (std::vector<std::string> { "page 101 2" }));
        // Only a page count below 2, here the negative case, makes this first pull-up set the end
        // mark.
        EXPECT_EQ(list->aTableView()->endMark(), c.pageNum < 2);

        // Every later opening reads the stored count again, also without a network.
        w.setReachable(hostB, false);
        w.blocks.clearLog();
        w.launch(newsAndProducts);
        auto reopened = w.openTab(1);
        ASSERT_TRUE(reopened);
        w.runOpeningRefresh();
        EXPECT_EQ(reopened->pageNum(), c.pageNum);
        // The cache holds the ten rows page 1 stored.
        EXPECT_EQ(shownRows(*reopened), 10);
        EXPECT_TRUE(w.blocks.log("AppNewBlocks").empty());
        // The offline opening shows its one alert.
        EXPECT_EQ(w.simulator.alerts().size(), 1u);
    }
}

TEST_F(BlockListLoadTests, APageOneArrivingAfterAPullUpStartsThePagingAgainWithoutSkippingAPage)
{
    ListWorld w;
    // The cache is from before the server changed; its count gives three pages.
    writeCache("plan101.plist", "101", blockRows("909", 10));
    // A count of 30 gives three pages.
    foundation::UserDefaults::standard().setObject(Value(30), "newCount101");
    // A change answer of "4" makes the check send page 1 to the background.
    w.blocks.set("AppNewBlocks", "101", { blockRows("101", 30), Value(30), Value("4") });
    w.blocks.holdPage1();
    w.launch(newsAndProducts);
    auto list = w.openTab(1);
    ASSERT_TRUE(list);

    // The change check finds changes and sends page 1 to the background, where the server keeps it.
    w.simulator.wait(1.01);
    ASSERT_TRUE(w.blocks.waitUntilHeld());
    // Pulls up on the table directly while page 1 is still held.
    list->aTableView()->pullUp();
    w.simulator.wait(1.01);
    // Page 2 is requested while page 1 is still pending.
    EXPECT_EQ(w.blocks.log("AppNewBlocks"), (std::vector<std::string> { "check 101 st=2014-3-5 9:07:02", "page 101 1", "page 101 2" }));
    EXPECT_EQ(list->page(), 2);
    // The ten cached rows plus page 2's ten.
    EXPECT_EQ(shownRows(*list), 20);

    w.blocks.releasePage1();
    w.simulator.settle();
    // The late page 1 overwrites the stale cache.
    EXPECT_EQ(readCache("plan101.plist", "101"), blockRows("101", 10));
    // The list drops what page 2 added and shows only the new page 1.
    EXPECT_EQ(titles(list->Stitle()), titles(blockRows("101", 10))) << "the list shows the page 1 the cache now holds";
    EXPECT_EQ(shownRows(*list), 10);
    // Paging starts from page 1 again once the late page 1 has arrived.
    EXPECT_EQ(list->page(), 1);
    EXPECT_FALSE(list->aTableView()->endMark());

    // Page 2 comes again, then page 3: nothing is skipped.
    for (int page : { 2, 3 }) {
        w.blocks.clearLog();
        w.pullUp(*list);
        EXPECT_EQ(w.blocks.log("AppNewBlocks"), (std::vector<std::string> { "page 101 " + std::to_string(page) }));
        EXPECT_EQ(titles(list->Stitle()), titles(blockRows("101", page * 10)));
        EXPECT_EQ(shownRows(*list), page * 10);
    }
}

TEST_F(BlockListLoadTests, AFirstOpeningShowsAPageOneThatArrivesAfterTheChangeCheckAnsweredNothingChanged)
{
    struct Case {
        std::size_t tab;
        const char* type;
        const char* block;
    };
    const Case cases[] = {
        { 1, "AppNewBlocks", "101" },
        { 2, "AppProductsBlocks", "201" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ListWorld w;
        // Count 25 gives three pages; a change answer of "0" would show the cache, which does not
        // exist yet.
        w.blocks.set(c.type, c.block, { blockRows(c.block, 25), Value(25), Value("0") });
        // Page 1 from the opening's background load is held by the server.
        w.blocks.holdPage1();
        w.launch(newsAndProducts);
        auto list = w.openTab(c.tab);
        ASSERT_TRUE(list);
        ASSERT_TRUE(w.blocks.waitUntilHeld());

        // The automatic refresh runs while page 1 is still on its way; "0" finds no cache to show.
        w.simulator.wait(1.01);
        // Still no rows, so the check goes out with an empty st.
        EXPECT_EQ(w.blocks.log(c.type).back(), std::string("check ") + c.block + " st=");
        EXPECT_EQ(shownRows(*list), 0);

        w.blocks.releasePage1();
        w.simulator.settle();
        EXPECT_EQ(titles(list->Stitle()), titles(blockRows(c.block, 10)));
        EXPECT_EQ(shownRows(*list), 10);
        // 25 rows round up to 3 pages, taken from the count that came with the late page 1.
        EXPECT_EQ(list->pageNum(), 3);
        EXPECT_FALSE(list->aTableView()->endMark()) << "the end test follows the count that came";

        w.blocks.clearLog();
        w.pullUp(*list);
        EXPECT_EQ(w.blocks.log(c.type), (std::vector<std::string> { std::string("page ") + c.block + " 2" }));
        EXPECT_EQ(shownRows(*list), 20);
    }
}
