/*
 * Drives the forum screen of the first tab end to end through a simulated app and a local content
 * server. ExchangeWorld serves a forum page, launches the app with two home entries and gives
 * helpers that find the screen, wait until it has loaded, click page elements by script and query
 * the screen's navigation policy directly. The tests cover which addresses load in place, which
 * present a composer or a photo browser instead, reloads after posts and pulls, and the watchdog
 * that ends failed or refused loads.
 */
#include "../content/BlockListHarness.h"

#include "exchange/ECCenterViewController.h"
#include "exchange/RQExchangeViewController.h"
#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/kits/PullToRefreshHeader.h"
#include "platform/ui/Button.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "web/WebLoadingCover.h"
#include "support/WaitCeiling.h"

using namespace lists_testing;
using graphics::Rect;

namespace {

// The first entry, with bid 501, is the one the screen helper finds at ctrlArr index 0; the second
// gives the tab bar another tab to switch to.
const std::vector<Entry> entries = { { "交流中心", "commcenter", "501" }, { "新闻", "news", "101" } };

// Wraps each address as {"url": ...} under root, names the current one in curimg, serialises to
// JSON and form-escapes it after the prefix, matching the reader's input format.
std::string photoList(const std::vector<std::string>& urls, const std::string& current)
{
    foundation::Array root;
    for (const auto& url : urls)
        root.push_back(Value(foundation::Dictionary { { "url", Value(url) } }));
    foundation::Dictionary list;
    list.set("root", Value(std::move(root)));
    list.set("curimg", Value(current));
    return "protocol://" + foundation::percentEscapeFormValue(foundation::toJson(Value(std::move(list))));
}

// The three links carry ids the tests click: next goes to page=2, add leads to Add.aspx and reply
// to Replay.aspx with id 3107; extraLinks is inserted just before the closing body tag.
std::string forumPage(const std::string& extraLinks = {})
{
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>交流中心</title></head><body>
<a id="next" href="ExchangeCenter.aspx?appid=7&bid=501&page=2">下一页</a>
<a id="add" href="Add.aspx?bid=501">发帖</a> <a id="reply" href="Replay.aspx?id=3107">回复</a>)"
        + extraLinks + "</body></html>";
}

class ExchangeWorld : public ListWorld {
public:
    // The page is registered before launch so the very first load finds it; beforeLaunch runs in
    // between so a test can change settings such as phoneipaddress before the app reads them.
    explicit ExchangeWorld(const std::string& page = forumPage(), std::function<void(ExchangeWorld&)> beforeLaunch = {})
    {
        blocks.server().reply("/phone/ExchangeCenter.aspx", support::Reply::html(page));
        if (beforeLaunch)
            beforeLaunch(*this);
        launch(entries);
    }

    std::shared_ptr<RQExchangeViewController> screen() const
    {
        // Null when the first tab is not wrapped in a navigation controller, or when its root is
        // not the exchange screen.
        auto navigation = navigationControllerOf(app->ctrlArr().at(0));
        return navigation ? std::dynamic_pointer_cast<RQExchangeViewController>(navigation->viewControllers().front()) : nullptr;
    }
    // Counting these requests is how the tests tell whether a click, pull or reappearance
    // triggered a reload.
    std::vector<support::ReceivedRequest> pageRequests() { return blocks.server().requestsTo("/phone/ExchangeCenter.aspx"); }

    bool loaded(RQExchangeViewController& page)
    {
        // Requires that neither the screen nor its web view reports a load in progress and that
        // the web view accepts touches again; returns false after waitCeiling, which is the case
        // after a failed load that leaves touches off.
        return foundation::RunLoop::main().runUntil([&] { return page.webView() && !page.isLoading() && !page.webView()->isLoading() && page.webView()->isUserInteractionEnabled(); }, support::waitCeiling);
    }
    // The click runs as script inside the page, so the link passes through the screen's navigation
    // policy just as a tap would.
    void click(RQExchangeViewController& page, const std::string& id)
    {
        simulator.settle();
        page.webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id + "').click()");
    }
    bool shouldLoad(RQExchangeViewController& page, const std::string& address)
    {
        // Calls the screen's policy directly as a link click; false means the web view will not
        // navigate, while refused links may still present a composer or a browser as a side
        // effect.
        return page.shouldStartLoadWithRequest(*page.webView(), foundation::UrlRequest::withUrl(address), ui::WebViewNavigationType::LinkClicked);
    }
    // The composer the screen (or its container) presents, if any.
    static std::shared_ptr<ECCenterViewController> composer(RQExchangeViewController& page)
    {
        // The first controller up the chain that presents anything decides the result; if what it
        // presents is not a composer the cast yields null.
        for (ui::ViewController* at = &page; at; at = at->parentViewController()) {
            if (auto* presented = at->presentedViewController())
                return std::dynamic_pointer_cast<ECCenterViewController>(presented->shared_from_this());
        }
        return nullptr;
    }
};

bool hasBackButton(const ui::View& root)
{
    bool found = false;
    // Recursive, so a matching button at any depth counts; found is only ever or-ed, so one "返回"
    // title anywhere is enough.
    std::function<void(const ui::View&)> visit = [&](const ui::View& view) {
        if (auto* button = dynamic_cast<const ui::Button*>(&view))
            found |= button->titleForState(ui::ControlState::Normal) == std::optional<std::string>("返回");
        for (const auto& subview : view.subviews())
            visit(*subview);
    };
    visit(root);
    return found;
}

}

TEST(RQExchangeViewControllerTests, EntryPageAndBackButtonOnlyAfterTheFifthEntry)
{
    ExchangeWorld w;
    auto page = w.screen();
    ASSERT_TRUE(page);
    ASSERT_TRUE(w.loaded(*page));
    EXPECT_EQ(page->URLString(), w.blocks.server().url("/phone/ExchangeCenter.aspx?appid=7&bid=501"));
    EXPECT_EQ(page->bId(), "501");
    EXPECT_EQ(page->webView()->frame(), (Rect { 0, 55, 320, 498 }));
    EXPECT_TRUE(page->webView()->scrollView()->bounces());
    EXPECT_FALSE(hasBackButton(*page->view()));

    // An entry after the fifth, opened over the home list, has a back button that pops back to it.
    auto later = w.app->CreateRQExcgangeViewController(Value("502"), true);
    auto exchange = std::dynamic_pointer_cast<RQExchangeViewController>(later->viewControllers().front());
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->otherId(), 1);
    auto& navigation = *navigationControllerOf(w.app->ctrlArr().at(0));
    // Pushed onto the first tab's stack so the back tap has something to pop to; afterwards only
    // the original screen remains.
    navigation.pushViewController(exchange, false);
    EXPECT_TRUE(hasBackButton(*exchange->view()));
    ASSERT_TRUE(w.simulator.tapText("返回"));
    w.simulator.wait(0.5);
    ASSERT_EQ(navigation.viewControllers().size(), 1u);
    EXPECT_EQ(navigation.viewControllers().front(), page);
}

TEST(RQExchangeViewControllerTests, AddressRules)
{
    ExchangeWorld w;
    auto page = w.screen();
    ASSERT_TRUE(w.loaded(*page));
    const std::string base = w.blocks.server().url("/phone");
    struct Case {
        std::string address;
        bool allowed;
        // Empty: no composer.
        std::string type;
        std::string replyId;
    };
    // Only ExchangeCenter.aspx under the configured base loads in place; Add.aspx and Replay.aspx
    // are refused and present a composer instead. The reply id is the text after the first '=' up
    // to the next '=' or '?': "postid=55?x=1" gives 55 and "a=1=2" gives 1, while "a=1&b=2" gives
    // "1&b" because '&' does not end it. With no '=' at all, no composer appears.
    const Case cases[] = {
        { base + "/ExchangeCenter.aspx?appid=7&bid=501&page=2", true, "", "" },
        { base + "/ExchangeCenter.aspx", true, "", "" },
        { "http://other.test/phone/ExchangeCenter.aspx?appid=7", false, "", "" },
        { base + "/NewsDetail.aspx?nid=1", false, "", "" },
        { "https://example.test/", false, "", "" },
        { base + "/Add.aspx?bid=501&id=9", false, "add", "" },
        { base + "/Add.aspx", false, "add", "" },
        { base + "/Replay.aspx?id=3107", false, "replay", "3107" },
        { base + "/Replay.aspx?postid=55?x=1", false, "replay", "55" },
        { base + "/Replay.aspx?a=1=2", false, "replay", "1" },
        { base + "/Replay.aspx?a=1&b=2", false, "replay", "1&b" },
        // A reply with no id to answer opens nothing.
        { base + "/Replay.aspx", false, "", "" },
        { base + "/Replay.aspx?id", false, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(w.shouldLoad(*page, c.address), c.allowed);
        // Leaves time for the presentation animation; the second wait after dismissing ensures the
        // next row starts with nothing presented.
        w.simulator.wait(0.5);
        auto composer = ExchangeWorld::composer(*page);
        EXPECT_EQ(composer != nullptr, !c.type.empty());
        if (!composer)
            continue;
        EXPECT_EQ(composer->selftype(), c.type);
        EXPECT_EQ(composer->selfid(), c.replyId);
        // The bid comes from the screen, not the link: Add.aspx with no query still yields 501.
        EXPECT_EQ(composer->bid(), "501");
        composer->dismissViewControllerAnimated(false);
        w.simulator.wait(0.5);
    }
}

// The engine hands over addresses in its normal form: lower-case scheme and host, no default port.
TEST(RQExchangeViewControllerTests, TheForumAddressesCompareWithTheSettingAsAddressesNotAsText)
{
    {
        ExchangeWorld w(forumPage(), [](ExchangeWorld& world) {
            // The host is written in mixed case, while the engine hands links over lower-cased;
            // the single request and the hidden cover show the first load still matched.
            world.extraSettings["phoneipaddress"] = "http://LocalHost:" + std::to_string(world.blocks.server().port()) + "/phone";
        });
        auto page = w.screen();
        ASSERT_TRUE(page);
        ASSERT_TRUE(w.loaded(*page));
        EXPECT_EQ(w.pageRequests().size(), 1u);
        w.simulator.wait(1.0);
        EXPECT_FALSE(page->loadingCover()->isInSight());

        const std::string port = std::to_string(w.blocks.server().port());
        const struct {
            std::string address;
            bool allowed;
        } cases[] = {
            { "http://localhost:" + port + "/phone/ExchangeCenter.aspx?appid=7&bid=501&page=2", true },
            { "HTTP://LOCALHOST:" + port + "/phone/ExchangeCenter.aspx", true },
            { "http://localhost:" + port + "/Phone/ExchangeCenter.aspx", false },
            { "http://localhost:" + port + "/phone/exchangecenter.aspx", false },
            { "http://localhost:" + std::to_string(w.blocks.server().port() + 1) + "/phone/ExchangeCenter.aspx", false },
            { "https://localhost:" + port + "/phone/ExchangeCenter.aspx", false },
        };
        // Scheme and host compare regardless of case, but the path is case-sensitive, and the port
        // and scheme must match exactly.
        for (const auto& c : cases)
            EXPECT_EQ(w.shouldLoad(*page, c.address), c.allowed) << c.address;
        // None of these rows is an add or reply link, so nothing was presented.
        EXPECT_FALSE(ExchangeWorld::composer(*page));
    }
    // A setting that names the default port matches an address without one, and the other way round.
    ExchangeWorld w(forumPage(), [](ExchangeWorld& world) { world.extraSettings["phoneipaddress"] = "http://127.0.0.1:80/phone"; });
    auto page = w.screen();
    ASSERT_TRUE(page);
    // ":80" in the setting equals an address with no port, because 80 is the default for http;
    // 8080 and https, whose default is 443, do not match.
    EXPECT_TRUE(w.shouldLoad(*page, "http://127.0.0.1/phone/ExchangeCenter.aspx?page=2"));
    EXPECT_FALSE(w.shouldLoad(*page, "http://127.0.0.1:8080/phone/ExchangeCenter.aspx"));
    EXPECT_FALSE(w.shouldLoad(*page, "https://127.0.0.1/phone/ExchangeCenter.aspx"));
    // Add.aspx under the same base counts as a forum link even though it is refused, so the
    // composer appears.
    EXPECT_FALSE(w.shouldLoad(*page, "http://127.0.0.1/phone/Add.aspx?bid=501"));
    w.simulator.wait(0.5);
    auto composer = ExchangeWorld::composer(*page);
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->selftype(), "add");
}

TEST(RQExchangeViewControllerTests, ReplyLinkPresentsTheComposerAndHidesTheTabBar)
{
    ExchangeWorld w;
    auto page = w.screen();
    ASSERT_TRUE(w.loaded(*page));
    auto tabBar = w.app->varexTabBarCon()->tabBar();
    // The later checks require the tab bar to move down to at least the window's bottom edge,
    // meaning it is wholly off screen while the composer is up.
    double shownY = tabBar->frame().y();
    w.click(*page, "reply");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return ExchangeWorld::composer(*page) != nullptr; }, support::waitCeiling));
    auto composer = ExchangeWorld::composer(*page);
    EXPECT_EQ(composer->selftype(), "replay");
    EXPECT_EQ(composer->selfid(), "3107");
    w.simulator.wait(0.5);
    EXPECT_GT(tabBar->frame().y(), shownY);
    EXPECT_GE(tabBar->frame().y(), w.simulator.window()->bounds().height());
    // The page stays where it was.
    EXPECT_EQ(w.pageRequests().size(), 1u);
}

TEST(RQExchangeViewControllerTests, PhotoListsOpenTheBrowserOverTheWindow)
{
    const std::string a = "http://pics.test/a.png", b = "http://pics.test/b.png", c = "http://pics.test/c.png";
    // Link "three" starts at b, index 1 of a,b,c; "nomatch" names an address absent from its list;
    // "broken" carries text that is not JSON.
    ExchangeWorld w(forumPage("<a id=\"three\" href=\"" + photoList({ a, b, c }, b) + "\">3</a>"
        + "<a id=\"nomatch\" href=\"" + photoList({ c, a }, "http://pics.test/none.png") + "\">2</a>"
        + "<a id=\"broken\" href=\"protocol://%7Bnot json\">x</a>"));
    auto page = w.screen();
    ASSERT_TRUE(w.loaded(*page));
    w.simulator.wait(1.0);
    auto window = w.app->window();
    // The count lets the test show that the browser adds exactly one window subview and removes it
    // again when it closes.
    const auto windowViews = window->subviews().size();

    w.click(*page, "three");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return page->photoBrowser() != nullptr; }, support::waitCeiling));
    auto browser = page->photoBrowser();
    EXPECT_EQ(page->imgConArray(), (std::vector<std::string> { a, b, c }));
    EXPECT_EQ(browser->numID(), 1);
    std::vector<std::string> captions;
    for (const auto& photo : page->imagePhoto())
        captions.push_back(photo->caption().value_or("-"));
    EXPECT_EQ(captions, (std::vector<std::string> { ":1/3", ":2/3", ":3/3" }));
    // Index 3 is one past the last of three photos, so no photo comes back.
    EXPECT_FALSE(page->photoAtIndex(*browser, 3));
    // It slides in from the right over everything in the window.
    EXPECT_EQ(browser->view()->superview(), window.get());
    EXPECT_EQ(window->subviews().back(), browser->view());
    EXPECT_EQ(browser->view()->frame(), (Rect { 0, 0, 320, 568 }));
    w.simulator.wait(0.3);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    // It pages as the user swipes.
    w.simulator.drag({ 256, 284 }, { 32, 284 });
    w.simulator.wait(0.3);
    EXPECT_EQ(browser->currentPageIndex(), 2u);

    // Its back button takes it off the window and ends it; the page shows again.
    std::weak_ptr<KZPhotoBrowser> ended = browser;
    // Only a weak reference is kept, so expiry after the back tap proves that the screen released
    // the browser.
    browser.reset();
    ASSERT_TRUE(w.simulator.tap(17, 37));
    EXPECT_FALSE(page->photoBrowser());
    EXPECT_TRUE(ended.expired());
    EXPECT_EQ(window->subviews().size(), windowViews);

    // A list without a match opens on the previous list's start index.
    w.click(*page, "nomatch");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return page->photoBrowser() != nullptr; }, support::waitCeiling));
    EXPECT_EQ(page->imgConArray(), (std::vector<std::string> { c, a }));
    // No entry equals curimg, so the start index stays at 1 from the previous list rather than
    // resetting.
    EXPECT_EQ(page->photoBrowser()->numID(), 1);
    // Closes this browser before the next click.
    page->photoBrowser()->goHome();

    // Text that is not JSON gives an empty list and a browser without photos.
    w.click(*page, "broken");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return page->photoBrowser() != nullptr; }, support::waitCeiling));
    EXPECT_TRUE(page->imgConArray().empty());
    EXPECT_EQ(page->numberOfPhotosInPhotoBrowser(*page->photoBrowser()), 0u);
    // An empty list still opens a browser, with zero photos, and the start index again carries
    // over as 1.
    EXPECT_EQ(page->numId(), 1);
    // None of them changed the page.
    EXPECT_EQ(w.pageRequests().size(), 1u);
}

TEST(RQExchangeViewControllerTests, ASecondPhotoListWhileTheBrowserIsUpTakesTheFirstOffTheWindow)
{
    const std::string a = "http://pics.test/a.png", b = "http://pics.test/b.png";
    ExchangeWorld w;
    auto page = w.screen();
    ASSERT_TRUE(w.loaded(*page));
    w.simulator.wait(1.0);
    auto window = w.app->window();
    const auto windowViews = window->subviews().size();

    // A photo link never navigates; it opens the browser as a side effect and returns false.
    EXPECT_FALSE(w.shouldLoad(*page, photoList({ a, b }, a)));
    std::weak_ptr<KZPhotoBrowser> first = page->photoBrowser();
    ASSERT_FALSE(first.expired());
    std::weak_ptr<ui::View> firstView = first.lock()->view();
    w.simulator.wait(0.3);

    EXPECT_FALSE(w.shouldLoad(*page, photoList({ a, b }, b)));
    w.simulator.wait(0.3);
    // Opening a second list releases the first browser and takes its view off the window, so only
    // one extra subview remains.
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(firstView.expired() || !firstView.lock()->superview());
    ASSERT_TRUE(page->photoBrowser());
    EXPECT_EQ(window->subviews().size(), windowViews + 1);
    EXPECT_EQ(window->subviews().back(), page->photoBrowser()->view());
    // curimg b sits at index 1 of a,b.
    EXPECT_EQ(page->photoBrowser()->currentPageIndex(), 1u);

    // The one back button on screen is the second browser's, and it uncovers the page.
    ASSERT_TRUE(w.simulator.tap(17, 37));
    EXPECT_FALSE(page->photoBrowser());
    EXPECT_EQ(window->subviews().size(), windowViews);
}

TEST(RQExchangeViewControllerTests, PhotoListEntriesWithoutAnAddressAreSkipped)
{
    ExchangeWorld w;
    auto page = w.screen();
    ASSERT_TRUE(w.loaded(*page));
    std::string json = R"({"root":[{"url":"u1"},{"title":"x"},{"url":7},{"url":"u2"}],"curimg":"u2"})";
    // Entries without a text url ({"title"} and {"url":7}) are dropped, leaving u1,u2; u2 becomes
    // index 1 and the last caption reads ":2/2".
    EXPECT_FALSE(w.shouldLoad(*page, "protocol://" + foundation::percentEscapeFormValue(json)));
    EXPECT_EQ(page->imgConArray(), (std::vector<std::string> { "u1", "u2" }));
    ASSERT_TRUE(page->photoBrowser());
    EXPECT_EQ(page->photoBrowser()->numID(), 1);
    ASSERT_FALSE(page->imagePhoto().empty());
    EXPECT_EQ(page->imagePhoto().back()->caption().value_or("-"), ":2/2");
}

TEST(RQExchangeViewControllerTests, ReloadsTheFirstPageAfterAPostOnEveryAppearanceUntilAFailedPost)
{
    ExchangeWorld w;
    auto page = w.screen();
    ASSERT_TRUE(w.loaded(*page));
    auto& tabs = *w.app->varexTabBarCon();
    // Switching to the other tab and back makes the screen appear again; the lambda returns
    // whether the screen then finished loading.
    auto reappear = [&] {
        tabs.setSelectedIndex(1);
        tabs.setSelectedIndex(0);
        return w.loaded(*page);
    };
    // Before any post nothing reloads.
    ASSERT_TRUE(reappear());
    EXPECT_EQ(w.pageRequests().size(), 1u);

    // The user goes on to the next page, then posts successfully.
    w.click(*page, "next");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return w.pageRequests().size() == 2; }, support::waitCeiling));
    ASSERT_TRUE(w.loaded(*page));
    w.click(*page, "add");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return ExchangeWorld::composer(*page) != nullptr; }, support::waitCeiling));
    w.simulator.wait(0.5);
    // "yes" marks the post as successful before the composer goes away, so the screen reloads on
    // dismissal and again on the next appearance.
    w.app->setBackType("yes");
    ExchangeWorld::composer(*page)->dismissViewControllerAnimated(false);
    ASSERT_TRUE(w.loaded(*page));
    ASSERT_TRUE(reappear());
    auto requests = w.pageRequests();
    // Four requests: the first load, page 2, then two reloads, both of the first page without
    // page=2.
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i : { 2u, 3u })
        EXPECT_EQ(requests[i].queryText, "appid=7&bid=501");

    // "no" stops the reloads on later appearances.
    w.app->setBackType("no");
    ASSERT_TRUE(reappear());
    EXPECT_EQ(w.pageRequests().size(), 4u);
}

TEST(RQExchangeViewControllerTests, PullDownReloadsTheFirstPageAndNeverTwice)
{
    ExchangeWorld w;
    auto page = w.screen();
    ASSERT_TRUE(w.loaded(*page));
    w.simulator.wait(1.0);
    auto header = page->refreshHeader();
    ASSERT_TRUE(header);
    // The header lives inside the web view's scroll view, so pulling the content down reveals it.
    EXPECT_EQ(header->superview(), page->webView()->scrollView().get());
    EXPECT_EQ(header->statusText(), "下拉刷新");
    EXPECT_TRUE(header->lastUpdatedText().starts_with("最后更新时间: "));

    w.click(*page, "next");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return w.pageRequests().size() == 2; }, support::waitCeiling));
    ASSERT_TRUE(w.loaded(*page));
    // Holding the reply keeps the reload in progress long enough for the second pull to be tried.
    w.blocks.server().delay("/phone/ExchangeCenter.aspx", support::hungReplyDelay);
    ASSERT_TRUE(w.simulator.pullDown());
    EXPECT_EQ(header->statusText(), "正在刷新");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return page->isLoading(); }, support::waitCeiling));
    // A second pull while the load runs starts nothing.
    w.simulator.pullDown();
    w.blocks.server().delay("/phone/ExchangeCenter.aspx", 0);
    ASSERT_TRUE(w.loaded(*page));
    auto requests = w.pageRequests();
    // Only one reload happened despite two pulls, and it fetched the first page even though page 2
    // was showing.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].queryText, "appid=7&bid=501");
    EXPECT_EQ(header->statusText(), "下拉刷新");
}

TEST(RQExchangeViewControllerTests, FailedLoadClosesTheHeaderButKeepsThePageUntouchableAndTheWatchdogArmed)
{
    ExchangeWorld w;
    auto base = w.screen();
    ASSERT_TRUE(w.loaded(*base));
    // Capture starts before the failing load so its log line is seen.
    foundation::LogCapture log;
    // The server is gone: the next load fails.
    auto address = w.blocks.server().url("/phone/ExchangeCenter.aspx?appid=7&bid=9");
    w.blocks.server().stop();
    auto page = RQExchangeViewController::create(address, 1, "9");
    navigationControllerOf(w.app->ctrlArr().at(0))->pushViewController(page, false);
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return log.contains("exchange page failed: "); }, support::waitCeiling));
    EXPECT_FALSE(page->isLoading());
    // After a failure, touches stay off and the header returns to Normal, while the cover remains.
    EXPECT_FALSE(page->webView()->isUserInteractionEnabled());
    EXPECT_EQ(page->refreshHeader()->state(), kits::PullState::Normal);
    // The cover stays, and the watchdog brings in its reload button.
    w.simulator.wait(8.0);
    auto cover = page->loadingCover();
    EXPECT_TRUE(cover->isInSight());
    EXPECT_EQ(cover->reloadBtn()->frame(), (Rect { 110, 228, 101, 99 }));
}

// The engine loads an address in its own form: dot segments resolved, the path escaped. A setting written otherwise
// still names the forum page.
TEST(RQExchangeViewControllerTests, ASettingTheEngineRewritesStillLoadsTheForum)
{
    const struct {
        const char* setting;
        // The served path is where the engine actually sends the request: "/x/.." is resolved
        // away, "./" leaves a double slash, and the non-ASCII segment is escaped on the wire.
        const char* served;
    } cases[] = {
        { "/x/../phone", "/phone/ExchangeCenter.aspx" },
        { "/phone/./", "/phone//ExchangeCenter.aspx" },
        { "/门户", "/门户/ExchangeCenter.aspx" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ExchangeWorld w;
        ASSERT_TRUE(w.loaded(*w.screen()));
        // Registered at the rewritten path, because the setting's own path is never requested.
        w.blocks.server().reply(c.served, support::Reply::html(forumPage()));
        // Set here rather than in strings.xml, whose reader keeps only the last piece of a text the XML parser
        // hands over in several.
        foundation::Dictionary settings = *w.app->XMLDict().dictionary();
        settings.set("phoneipaddress", Value(w.blocks.server().url(c.setting)));
        w.app->setXMLDict(Value(std::move(settings)));
        // As the entry's factory makes it.
        auto page = RQExchangeViewController::create(w.blocks.server().url(c.setting) + "/ExchangeCenter.aspx?appid=7&bid=9", 1, "9");
        navigationControllerOf(w.app->ctrlArr().at(0))->pushViewController(page, false);
        ASSERT_TRUE(w.loaded(*page));
        auto requests = w.blocks.server().requestsTo(c.served);
        // Exactly one first-page request with this screen's query reached the rewritten path.
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.queryText == "appid=7&bid=9"; }), 1);
        w.simulator.wait(1.0);
        // The cover going away shows that the screen accepted its own rewritten load.
        EXPECT_FALSE(page->loadingCover()->isInSight());
        // Its own next page loads as well.
        EXPECT_TRUE(w.shouldLoad(*page, page->webView()->url()));
    }
}

// A load the screen refuses before it starts reports nothing; the watchdog still ends it and offers the reload
// button, and each try with that button is ended the same way.
TEST(RQExchangeViewControllerTests, TheWatchdogEndsALoadThatNeverStarts)
{
    ExchangeWorld w;
    auto base = w.screen();
    ASSERT_TRUE(w.loaded(*base));
    // /elsewhere is not under the configured base, so the screen refuses its own first load, and
    // no request ever reaches the server.
    auto page = RQExchangeViewController::create(w.blocks.server().url("/elsewhere/ExchangeCenter.aspx?appid=7&bid=9"), 1, "9");
    navigationControllerOf(w.app->ctrlArr().at(0))->pushViewController(page, false);
    auto cover = page->loadingCover();
    ASSERT_TRUE(cover);
    // Two rounds show that each press of the reload button arms the watchdog again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        w.simulator.settle();
        // While the load is pending, the spinner image sits on screen; after the watchdog fires,
        // it moves off to y -300 and the reload button comes in.
        EXPECT_EQ(cover->currentImageView()->frame(), (Rect { 150, 248, 24, 23 }));
        w.simulator.wait(8.0);
        EXPECT_TRUE(cover->isInSight());
        EXPECT_EQ(cover->reloadBtn()->frame(), (Rect { 110, 228, 101, 99 }));
        EXPECT_EQ(cover->currentImageView()->frame(), (Rect { 150, -300, 24, 23 }));
        cover->reloadBtn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        // Pressing moves the button off screen to y -200 and starts another try, which brings the
        // spinner back for the next round.
        EXPECT_EQ(cover->reloadBtn()->frame(), (Rect { 100, -200, 101, 99 }));
    }
    EXPECT_TRUE(w.blocks.server().requestsTo("/elsewhere/ExchangeCenter.aspx").empty());
}
