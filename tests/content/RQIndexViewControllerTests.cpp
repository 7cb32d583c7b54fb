/*
 * Tests the home screen controller RQIndexViewController inside a simulated app backed by a local
 * server. The areas covered are the table of entries after the fifth, the carousel filled by the
 * "/api.aspx" "new" reply and its cache, the six-second network warning, launch notifications, the
 * settings button and the first-appearance shift below iOS 7. HomeWorld builds on ListWorld: it
 * resets the controller's appearance count and the carousel frame's flags, so nothing carries over
 * from an earlier world, and it installs a three-row carousel reply before any launch. start
 * launches the app and returns the root of the first tab's stack. Time only moves through
 * simulator.wait and settle, so carousel steps can be checked at exact offsets.
 */
#include "BlockListHarness.h"

#include "content/PWFocusImageFrame.h"
#include "content/PWFocusImageItem.h"
#include "content/RQIndexViewController.h"
#include "content/UPage.h"
#include "menu/RQLeftViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/SideMenuContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "web/RQNewsListViewController.h"
#include "support/WaitCeiling.h"

using namespace lists_testing;

namespace {

// The first entry is the home screen: type "firstpage" with a pptid attribute. The fourth field is
// raw attribute text.
const Entry home { "首页", "firstpage", "100", R"(pptid="301")" };
// Five entries fill the five tabs. The home table lists only the entries after the fifth, so with
// exactly these five it has no rows (first test).
const std::vector<Entry> fiveTabs = {
    home, { "新闻", "news", "101" }, { "产品", "produces", "201" }, { "b", "news", "102" }, { "c", "news", "103" },
};

// Builds count rows with ids 500, 501, … and titles "轮播0", "轮播1", …, all sharing one imageurl.
// With the default empty address every picture stays a placeholder. For example, carouselRows(3)
// gives ids 500–502, and the tap test expects nid=501 for the second row.
Array carouselRows(int count, const std::string& imageurl = "")
{
    Array rows;
    for (int i = 0; i < count; ++i) {
        foundation::Dictionary row;
        // The id is stored as an integer, so detail addresses show it as plain digits.
        row.set("id", Value(static_cast<std::int64_t>(500 + i)));
        row.set("title", Value("轮播" + std::to_string(i)));
        row.set("imageurl", Value(imageurl));
        rows.push_back(Value(std::move(row)));
    }
    return rows;
}

class HomeWorld : public ListWorld {
public:
    HomeWorld(support::DeviceProfile profile = {})
        : ListWorld(profile)
    {
        // Both resets run after the ListWorld base is built. The test on the first appearance
        // below iOS 7 depends on the appearance count starting fresh.
        RQIndexViewController::resetAppearanceCount();
        PWFocusImageFrame::resetFlags();
        // The default reply. Tests that need other rows call setCarousel again before start.
        setCarousel(carouselRows(3));
    }

    // The carousel reply; nothing makes the request fail.
    void setCarousel(std::optional<Array> rows)
    {
        // The lambda copies rows, so changing the caller's array afterwards does not change what
        // the server sends. The tests call this again between screens and expect the new rows for
        // the next request.
        blocks.server().respond("/api.aspx", std::string("new"), [rows](const support::ReceivedRequest&) {
            // An empty optional answers 404. An empty array still answers 200 with an empty
            // "Table".
            if (!rows)
                return support::Reply::notFound();
            foundation::Dictionary reply;
            reply.set("Table", Value(*rows));
            return support::Reply::json(foundation::toJson(Value(std::move(reply))));
        });
    }

    // Launches, settles, then takes the root of the first tab's navigation stack. at(0) throws if
    // there are no tabs. The result is null if there is no navigation controller or if its root is
    // not a home screen, so callers ASSERT_TRUE it.
    std::shared_ptr<RQIndexViewController> start(const std::vector<Entry>& entries = fiveTabs, Value launchOptions = {})
    {
        launch(entries, 10, std::move(launchOptions));
        simulator.settle();
        auto navigation = navigationControllerOf(app->ctrlArr().at(0));
        return navigation ? std::dynamic_pointer_cast<RQIndexViewController>(navigation->viewControllers().front()) : nullptr;
    }

    // Dereferences without a check, so this only works for a screen that is already on a
    // navigation stack.
    ui::NavigationController& navigationOf(RQIndexViewController& screen) { return *screen.navigationController(); }

    std::shared_ptr<ui::ViewController> top(RQIndexViewController& screen)
    {
        // shared_from_this turns the raw top pointer into a shared pointer, so it can be compared
        // with the shared pointers from the tab controllers. An empty stack yields nullptr.
        auto* top = navigationOf(screen).topViewController();
        return top ? top->shared_from_this() : nullptr;
    }
};

// Lists the picture of each page-control dot in subview order, with "-" for a dot that has no
// layer contents. This lets a test see which dot is marked current.
std::vector<std::string> dotPictures(const UPage& dots)
{
    std::vector<std::string> pictures;
    for (const auto& dot : dots.subviews())
        pictures.push_back(dot->layer().contents() ? dot->layer().contents()->source() : "-");
    return pictures;
}

// The carousel's horizontal scroll offset. Pages are 320 wide in the default profile, so 640 means
// the third page.
double carouselOffset(RQIndexViewController& screen) { return screen.imageFrame()->scrollView()->contentOffset().x; }

}

TEST(RQIndexViewControllerTests, EntryListShowsTheEntriesAfterTheFifthAndOpensThem)
{
    {
        // An inner scope, so the first world is torn down before the second one is built.
        HomeWorld w;
        auto screen = w.start();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->aTableView()->numberOfRowsInSection(0), 0);
    }
    HomeWorld w;
    auto entries = fiveTabs;
    // The title attribute has twenty characters. The cell's subtitle shows only the first nineteen
    // (see the check below).
    entries.push_back({ "公司公告", "news", "102", R"(imgurl="/i/n.png" title="一二三四五六七八九十一二三四五六七八九十")" });
    entries.push_back({ "联系电话", "tel", "701", R"(weburl="4008001234" title="客服热线")" });
    entries.push_back({ "关于我们", "onepage", "401", R"(weburl="http://x.test/a")" });
    auto screen = w.start(entries);
    ASSERT_TRUE(screen);
    auto table = screen->aTableView();
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);

    auto cell = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(cell);
    auto& content = *cell->contentView();
    EXPECT_EQ(dynamic_cast<ui::Label&>(*content.viewWithTag(200)).text(), "公司公告");
    EXPECT_EQ(dynamic_cast<ui::Label&>(*content.viewWithTag(300)).text(), "一二三四五六七八九十一二三四五六七八九");
    // The row's icon shows the placeholder picture "index1.png". The icon test shows this is the
    // picture used when both ipaddress and imgurl are present.
    EXPECT_EQ(dynamic_cast<ui::ImageView&>(*content.viewWithTag(100)).image()->source(), "index1.png");
    // Row 2 ("关于我们") has no title attribute, so its subtitle is empty.
    auto untitled = table->cellForRowAtIndexPath({ 0, 2 });
    ASSERT_TRUE(untitled);
    EXPECT_EQ(dynamic_cast<ui::Label&>(*untitled->contentView()->viewWithTag(300)).text(), "") << "an entry without a title";

    // Row 1 is a telephone entry: it asks first, and only "呼叫" calls.
    ASSERT_TRUE(w.simulator.tapText("联系电话"));
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "呼叫提醒");
    EXPECT_EQ(alerts[0].message, "tel://4008001234");
    // Cancelling opens no URL. Only the second tap, answered with "呼叫", opens the tel address.
    ASSERT_TRUE(w.simulator.alertTap("取消"));
    EXPECT_TRUE(w.simulator.openedURLs().empty());
    ASSERT_TRUE(w.simulator.tapText("联系电话"));
    ASSERT_TRUE(w.simulator.alertTap("呼叫"));
    EXPECT_EQ(w.simulator.openedURLs(), std::vector<std::string> { "tel://4008001234" });

    // The other rows push their entries' own root screens on the home screen's stack.
    ASSERT_TRUE(w.simulator.tapText("公司公告"));
    // The wait lets the push animation finish. Row 0 is the sixth entry, so the pushed screen must
    // be the same instance as the root of ctrlArr()[5].
    w.simulator.wait(0.5);
    EXPECT_EQ(w.top(*screen), navigationControllerOf(w.app->ctrlArr()[5])->viewControllers().front());
    // The pop is unanimated, so the table is on screen again before the next tap. Row 2 ("关于我们")
    // is the eighth entry, hence ctrlArr()[7].
    w.navigationOf(*screen).popViewControllerAnimated(false);
    ASSERT_TRUE(w.simulator.tapText("关于我们"));
    w.simulator.wait(0.5);
    EXPECT_EQ(w.top(*screen), navigationControllerOf(w.app->ctrlArr()[7])->viewControllers().front());
}

TEST(RQIndexViewControllerTests, CarouselAdvancesEveryThreeSecondsWrapsAndRestsFiveSecondsAfterADrag)
{
    HomeWorld w;
    auto screen = w.start();
    ASSERT_TRUE(screen);
    auto carousel = screen->imageFrame();
    // Three items come from the default three-row reply.
    ASSERT_EQ(carousel->imageItems().size(), 3u);
    // The first dot shows the current-page picture and the rest show the other picture.
    EXPECT_EQ(dotPictures(*carousel->pageControl()), (std::vector<std::string> { "sy_da_sdd.png", "sy_dt_sdde.png", "sy_dt_sdde.png" }));
    EXPECT_EQ(screen->aTableView()->tableHeaderView(), carousel);

    // The new carousel started its own cycle when the rows arrived.
    std::vector<double> offsets;
    // Each 3-second step moves one page of 320. After the third page the carousel wraps to 0,
    // which gives 320, 640, 0, 320.
    for (int i = 0; i < 4; ++i) {
        w.simulator.wait(3.0);
        offsets.push_back(carouselOffset(*screen));
    }
    EXPECT_EQ(offsets, (std::vector<double> { 320, 640, 0, 320 }));
    // After four steps the carousel is on page 1, so the second dot is marked.
    EXPECT_EQ(dotPictures(*carousel->pageControl()), (std::vector<std::string> { "sy_dt_sdde.png", "sy_da_sdd.png", "sy_dt_sdde.png" }));

    // A drag pauses the cycle; five seconds after it ends the carousel moves one page at once.
    auto frame = carousel->convertRectToView(carousel->bounds(), nullptr);
    double y = frame.origin.y + 60;
    // A right-to-left drag from x 300 to x 20 over 0.3 s moves forward one page, from 320 to 640.
    ASSERT_TRUE(w.simulator.drag({ 300, y }, { 20, y }, 0.3));
    double afterDrag = carouselOffset(*screen);
    EXPECT_EQ(afterDrag, 640);
    // The carousel holds still at 4.9 s after the drag. By 5.1 s it has moved one page, wrapping
    // 640 to 0, and then the normal 3-second cycle resumes (320).
    w.simulator.wait(4.9);
    EXPECT_EQ(carouselOffset(*screen), afterDrag);
    w.simulator.wait(0.2);
    EXPECT_EQ(carouselOffset(*screen), 0);
    w.simulator.wait(3.0);
    EXPECT_EQ(carouselOffset(*screen), 320);
}

TEST(RQIndexViewControllerTests, CarouselPlaceholdersDotsAndSmallCarousels)
{
    struct Case {
        const char* name;
        Array rows;
        std::vector<std::string> placeholders;
        std::size_t dots;
    };
    HomeWorld w;
    auto noPicture = w.blocks.server().url("/nopic.png");
    // The second row points at the server's no-picture address, and the first keeps the empty
    // address.
    Array mixed = carouselRows(2);
    mixed[1].set("imageurl", Value(noPicture));
    Array missing = carouselRows(1);
    // One row has a null address. The added row has no imageurl key at all and an integer id.
    missing[0].set("imageurl", Value::null());
    missing.push_back(Value(foundation::Dictionary { { "id", 9 }, { "title", "无图" } }));
    // Each case gives the rows, the expected picture of each carousel button in order, and the dot
    // count. A row that is not a dictionary still gets a button and a dot. A lone item shows
    // "ppt.png" instead of "ppttop.png".
    const Case cases[] = {
        { "no address and the no-picture address", mixed, { "ppttop.png", "ppttop.png" }, 2 },
        { "a null address and none", missing, { "ppttop.png", "ppttop.png" }, 2 },
        { "a row that is no dictionary", Array { Value("not a row") }, { "ppttop.png" }, 1 },
        { "one item", carouselRows(1, w.blocks.server().url("/missing.png")), { "ppt.png" }, 1 },
        { "none", {}, {}, 0 },
    };
    // Neither picture exists on the server, so the placeholders stay.
    w.launch(fiveTabs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is set before the screen is created, so that screen's request gets this case's
        // rows.
        w.setCarousel(c.rows);
        auto screen = RQIndexViewController::create();
        w.simulator.showController(ui::NavigationController::create(screen));
        w.simulator.settle();
        auto carousel = screen->imageFrame();
        std::vector<std::string> placeholders;
        // Only buttons in the scroll view are counted. "-" marks a button with no current image.
        for (const auto& view : carousel->scrollView()->subviews()) {
            if (auto* button = dynamic_cast<ui::Button*>(view.get()))
                placeholders.push_back(button->currentImage() ? button->currentImage()->source() : "-");
        }
        EXPECT_EQ(placeholders, c.placeholders);
        EXPECT_EQ(carousel->pageControl()->subviews().size(), c.dots);
        // In every case here the offset is still 0 after 6.5 s, which is more than two 3-second
        // steps.
        w.simulator.wait(6.5);
        EXPECT_EQ(carouselOffset(*screen), 0);
    }
}

TEST(RQIndexViewControllerTests, TappingTheCarouselOpensTheDetailPageOfThatRow)
{
    HomeWorld w;
    auto screen = w.start();
    ASSERT_TRUE(screen);
    // After one step the carousel shows row 1 (id 501). The tap at x 160, the middle of the
    // 320-wide screen, therefore opens that row.
    w.simulator.wait(3.0);
    auto carousel = screen->imageFrame();
    auto frame = carousel->convertRectToView(carousel->bounds(), nullptr);
    ASSERT_TRUE(w.simulator.tap(160, frame.origin.y + 60));
    w.simulator.wait(0.5);
    auto detail = std::dynamic_pointer_cast<RQNewsListViewController>(w.top(*screen));
    ASSERT_TRUE(detail);
    // The address is the phone base plus NewsDetail.aspx with nid set to the row's id and
    // apps_id=7. The page title is the row's title.
    EXPECT_EQ(detail->URLString(), w.blocks.server().url("/phone") + "/NewsDetail.aspx?nid=501&apps_id=7");
    EXPECT_EQ(detail->titile(), "轮播1");
    EXPECT_EQ(detail->styletype(), "yes");
    EXPECT_EQ(detail->style(), 1);
    EXPECT_EQ(detail->conDic()["collectType"].textOr(""), "new");
    // Opening the row writes collectType "new" into that row of pptArray. Row 0, which was not
    // opened, still has no collectType.
    EXPECT_EQ(screen->pptArray()[1]["collectType"].textOr(""), "new");
    EXPECT_TRUE(screen->pptArray()[0]["collectType"].isAbsent());
    // One tap, one page.
    EXPECT_EQ(w.navigationOf(*screen).viewControllers().size(), 2u);
}

TEST(RQIndexViewControllerTests, ACarouselRowOpensThePageOfItsOwnIdOrNothing)
{
    HomeWorld w;
    // Detail-page requests get an HTML reply, so each pushed page loads and sends its request.
    w.blocks.server().reply("/phone/NewsDetail.aspx", support::Reply::html("<html><body>详情</body></html>"));
    // A query of nullptr means no page opens. The ids show that "&", "=", "#", space, non-ASCII
    // (as UTF-8 bytes), "+", "%", "/" and "?" are all percent-encoded. Rows with no id, a null id,
    // or that are not dictionaries open nothing.
    const struct {
        Value row;
        const char* query; // nullptr: no page opens
    } cases[] = {
        { Value(foundation::Dictionary { { "id", 42 }, { "title", "普通" } }), "nid=42&apps_id=7" },
        { Value(foundation::Dictionary { { "id", "5&appid=999#x 中文" } }),
            "nid=5%26appid%3D999%23x%20%E4%B8%AD%E6%96%87&apps_id=7" },
        { Value(foundation::Dictionary { { "id", "a+b=c%d/e?f" } }), "nid=a%2Bb%3Dc%25d%2Fe%3Ff&apps_id=7" },
        { Value(foundation::Dictionary { { "title", "没有编号" } }), nullptr },
        { Value(foundation::Dictionary { { "id", Value::null() } }), nullptr },
        { Value("not a row"), nullptr },
    };
    // Rows are sent in case order, so carousel position i is cases[i].
    Array rows;
    for (const auto& c : cases)
        rows.push_back(c.row);
    w.setCarousel(rows);
    auto screen = w.start();
    ASSERT_TRUE(screen);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(foundation::describe(c.row));
        // Clearing the requests limits the later request check to this case's page.
        w.blocks.server().clearRequests();
        // Calls the delegate method directly, with an item carrying i as the row's position,
        // instead of tapping the carousel.
        screen->foucusImageFrame(*screen->imageFrame(), PWFocusImageItem("", "", static_cast<int>(i)));
        w.simulator.wait(0.5);
        auto detail = std::dynamic_pointer_cast<RQNewsListViewController>(w.top(*screen));
        if (!c.query) {
            EXPECT_FALSE(detail);
            EXPECT_EQ(w.navigationOf(*screen).viewControllers().size(), 1u);
            continue;
        }
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->URLString(), w.blocks.server().url("/phone") + "/NewsDetail.aspx?" + c.query);
        // The page itself asks the server for this item and no other.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !w.blocks.server().requestsTo("/phone/NewsDetail.aspx").empty(); }, 20));
        for (const auto& request : w.blocks.server().requestsTo("/phone/NewsDetail.aspx")) {
            // The server decodes the parameter, so it must equal the original id text. For
            // example, "a+b=c%d/e?f" must arrive intact, which shows the encoding round-trips.
            EXPECT_EQ(request.param("nid"), foundation::describe(c.row["id"]));
            EXPECT_EQ(request.param("apps_id"), "7");
        }
        // Pop and settle, so each case starts from the home screen alone on its stack.
        w.navigationOf(*screen).popViewControllerAnimated(false);
        w.simulator.settle();
    }
}

TEST(RQIndexViewControllerTests, AnEntryIconWithoutBothPartsOfItsAddressShowsThePlaceholder)
{
    HomeWorld w;
    // The icon address answers with an empty PNG body.
    w.blocks.server().reply("/i/n.png", support::Reply::bytes(std::string(), "image/png"));
    auto entries = fiveTabs;
    entries.push_back({ "公司公告", "news", "102", R"(imgurl="/i/n.png")" });
    entries.push_back({ "公司新闻", "news", "103" });
    auto screen = w.start(entries);
    ASSERT_TRUE(screen);
    // A copy of the launched settings. Each case starts again from this copy, so removing
    // ipaddress in one case does not reach the next.
    const auto settings = w.app->XMLDict();
    const struct {
        const char* name;
        bool withBase;
        int row;
        const char* placeholder;
    } cases[] = {
        { "both parts", true, 0, "index1.png" },
        { "no ipaddress", false, 0, "index.png" },
        { "no imgurl", true, 1, "index.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = settings;
        if (!c.withBase)
            changed.mutableDictionary().remove("ipaddress");
        w.app->setXMLDict(changed);
        auto table = screen->aTableView();
        // Calls the data-source method directly, so the cell is built under the settings just set.
        // Row 0 has an imgurl and row 1 has none. Only with both ipaddress and imgurl does the
        // icon show "index1.png"; otherwise it shows "index.png".
        auto cell = screen->cellForRowAtIndexPath(*table, { 0, c.row });
        ASSERT_TRUE(cell);
        auto image = dynamic_cast<ui::ImageView&>(*cell->contentView()->viewWithTag(100)).image();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->source(), c.placeholder);
    }
}

TEST(RQIndexViewControllerTests, SixSecondWarningWhenNoRowHasArrived)
{
    {
        // With prompt replies there is no alert even after 6.1 s.
        HomeWorld w;
        w.start();
        w.simulator.wait(6.1);
        EXPECT_TRUE(w.simulator.alerts().empty());
    }
    HomeWorld w;
    // The home screen is the second tab, so it is not loaded until that tab is selected. The "new"
    // reply is held back by hungReplyDelay before then.
    w.launch({ { "新闻", "news", "101" }, home });
    w.blocks.server().delay("/api.aspx", "new", support::hungReplyDelay);
    // Selecting tab 1 loads the home screen, which sends its request and starts the six-second
    // wait.
    w.app->varexTabBarCon()->setSelectedIndex(1);
    auto screen = std::dynamic_pointer_cast<RQIndexViewController>(navigationControllerOf(w.app->ctrlArr()[1])->viewControllers().front());
    ASSERT_TRUE(screen);
    w.simulator.wait(6.1);
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "温馨提示");
    EXPECT_EQ(alerts[0].message, "当前网络不稳定，请检查网络连接");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "确定" });
    // The rows still fill the carousel when they come.
    w.blocks.server().delay("/api.aspx", "new", 0);
    w.simulator.settle();
    EXPECT_EQ(screen->imageFrame()->imageItems().size(), 3u);
}

TEST(RQIndexViewControllerTests, CacheServesAnOfflineStartAndAFailedRequestEmptiesIt)
{
    HomeWorld w;
    // The first start writes the three rows to pptnews.plist in documents, under "ppt".
    auto first = w.start();
    ASSERT_EQ(first->pptArray().size(), 3u);
    auto cache = foundation::KeyedArchive::read(documents("pptnews.plist"));
    ASSERT_TRUE(cache);
    EXPECT_EQ((*cache)["ppt"].array()->size(), 3u);

    // Each call shows a fresh home screen in its own navigation controller and settles.
    auto openAnother = [&] {
        auto screen = RQIndexViewController::create();
        w.simulator.showController(ui::NavigationController::create(screen));
        w.simulator.settle();
        return screen;
    };
    // With hostB unreachable, the new screen gets its three rows from the cache and sends no "new"
    // request.
    w.setReachable(hostB, false);
    w.blocks.server().clearRequests();
    EXPECT_EQ(openAnother()->pptArray().size(), 3u);
    EXPECT_TRUE(w.blocks.server().requestsTo("/api.aspx", "new").empty());

    w.setReachable(hostB, true);
    // With the host reachable but the reply 404, the screen has no rows. Going offline again still
    // gives none, because the failed request removed "ppt" from the cache.
    w.setCarousel(std::nullopt);
    EXPECT_TRUE(openAnother()->pptArray().empty());
    w.setReachable(hostB, false);
    EXPECT_TRUE(openAnother()->pptArray().empty());
    cache = foundation::KeyedArchive::read(documents("pptnews.plist"));
    ASSERT_TRUE(cache);
    EXPECT_TRUE((*cache)["ppt"].isAbsent());
}

TEST(RQIndexViewControllerTests, LaunchNotificationOpensTheProductPageOneSecondAfterLoading)
{
    HomeWorld w;
    // The notification is passed in the launch options under remoteNotificationLaunchKey, with
    // type "产品" and id "7".
    foundation::Dictionary notification;
    notification.set("type", Value("产品"));
    notification.set("id", Value("7"));
    foundation::Dictionary options;
    options.set(AppDelegate::remoteNotificationLaunchKey, Value(std::move(notification)));
    auto screen = w.start(fiveTabs, Value(std::move(options)));
    ASSERT_TRUE(screen);
    // The detail page goes onto the tab bar controller's own navigation controller, not onto the
    // home tab's stack.
    auto& outer = *w.app->varexTabBarCon()->navigationController();
    EXPECT_EQ(outer.viewControllers().size(), 1u);
    // Nothing is pushed at the start. After one second plus 0.5 s for the push, one product page
    // sits on top.
    w.simulator.wait(1.0);
    w.simulator.wait(0.5);
    ASSERT_EQ(outer.viewControllers().size(), 2u);
    auto detail = std::dynamic_pointer_cast<RQNewsListViewController>(outer.viewControllers().back());
    ASSERT_TRUE(detail);
    // The product address uses pid= with the notification's id, and conDic holds only that id. The
    // two sides are compared through describe.
    EXPECT_EQ(detail->URLString(), w.blocks.server().url("/phone") + "/ProductsDetial.aspx?pid=7&apps_id=7");
    EXPECT_EQ(detail->titile(), "产品详情");
    EXPECT_EQ(foundation::describe(detail->conDic()), foundation::describe(Value(foundation::Dictionary { { "id", Value("7") } })));

    // Any other type only says so in the log.
    foundation::LogCapture log;
    // Any other type pushes nothing and only writes "type没有数据" to the log that LogCapture is
    // collecting.
    foundation::Dictionary other;
    other.set("type", Value("视频"));
    w.app->OPENthepage(Value(std::move(other)));
    EXPECT_EQ(outer.viewControllers().size(), 2u);
    EXPECT_TRUE(log.contains("type没有数据"));
}

TEST(RQIndexViewControllerTests, SettingsButtonOpensANewMenuEachTime)
{
    HomeWorld w;
    auto screen = w.start();
    ASSERT_TRUE(screen);
    auto& menu = *w.app->sideMenuCon();
    // The tap at (300, 35) hits the settings button near the top right of the home screen.
    ASSERT_TRUE(w.simulator.tap(300, 35));
    w.simulator.wait(0.5);
    auto first = std::dynamic_pointer_cast<RQLeftViewController>(menu.rightController());
    ASSERT_TRUE(first);
    // The menu is closed before the second tap. That tap must install a different
    // RQLeftViewController from the first.
    menu.showRootController(false);
    ASSERT_TRUE(w.simulator.tap(300, 35));
    w.simulator.wait(0.5);
    auto second = std::dynamic_pointer_cast<RQLeftViewController>(menu.rightController());
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
}

TEST(RQIndexViewControllerTests, FirstAppearanceShiftOnTheFirstTabBelowIOS7)
{
    // An iOS 6.1 profile on a 640×960 screen.
    HomeWorld w({ "6.1", ui::ScreenMode::Size640x960 });
    auto screen = w.start();
    ASSERT_TRUE(screen);
    // On the first appearance on the first tab, the views tagged 100861 and 100101 sit 20 points
    // higher, at −20 and 15.
    EXPECT_EQ(screen->view()->viewWithTag(100861)->frame().origin.y, -20);
    EXPECT_EQ(screen->view()->viewWithTag(100101)->frame().origin.y, 15);
    // Switching tabs away and back gives a second appearance, and the views return to 0 and 35.
    w.app->varexTabBarCon()->setSelectedIndex(1);
    w.app->varexTabBarCon()->setSelectedIndex(0);
    w.simulator.settle();
    EXPECT_EQ(screen->view()->viewWithTag(100861)->frame().origin.y, 0);
    EXPECT_EQ(screen->view()->viewWithTag(100101)->frame().origin.y, 35);
}
