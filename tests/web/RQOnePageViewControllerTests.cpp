/*
 * Drives the one-page screens (RQOnePageViewController on a tab, DFOnepageViewController pushed as
 * a secondary page) inside a launched list app that talks to a local test server. Two kinds are
 * covered: the built kind, whose page comes from OnePages.aspx and reports webType "yes", and the
 * configured kind, whose entry carries a "weburl" setting and reports webType "no". OnePageWorld
 * sets up the server routes and the share settings, and resets shared singletons so that each
 * world starts from the same state. Each test follows the same pattern: register replies or delays
 * before launch, launch a list of entries, select a tab, and wait on the main run loop up to the
 * wait ceiling. It then checks frames, the navigation stack, the HUD, alerts and what ShareKit
 * published.
 */
#include "../content/BlockListHarness.h"

#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/ProgressHud.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/SideMenuContainer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/WebView.h"
#include "support/ClosedPort.h"
#include "support/WaitCeiling.h"
#include "web/DFOnepageViewController.h"
#include "web/RQOnePageViewController.h"
#include "web/WebLoadingCover.h"
#include "web/WebPageRules.h"

#include <atomic>

using namespace lists_testing;
using graphics::Rect;

namespace {

// Built-kind page with two pictures. Only the first has a title, so the captions come out as
// "园区:1/2" and ":2/2". It has three links, relative, tel: and sms:, which the link tests click by
// id.
const char* builtPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>关于我们</title></head><body>
<img src="/p/1.png" title="园区" style="width:50px;height:50px"><img src="http://pics.test/2.png" style="width:50px;height:50px">
<a id="plain" href="/other">其他</a> <a id="call" href="tel:10086">电话</a> <a id="text" href="sms:10086">短信</a></body></html>)";

// Configured-kind page. Its title is what webTitle reports after a load, for example "A页" for
// a.html. It also has one picture and one relative link for the picture and link tests.
std::string sitePage(const std::string& title)
{
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>)" + title + R"(</title></head><body>
<img src="/p/1.png" style="width:50px;height:50px"> <a id="plain" href="/other">其他</a></body></html>)";
}

// Test world for one-page screens. It extends the list harness with the OnePages.aspx and /site
// routes, share settings, and helpers that find screens and wait on their web views.
class OnePageWorld : public ListWorld {
public:
    explicit OnePageWorld(support::DeviceProfile profile = {})
        : ListWorld(profile)
    {
        // The count is reached through a static call, so it outlives a world. Without the reset,
        // appearances left over from an earlier test would change which appearance gets the
        // first-launch layout.
        RQOnePageViewController::resetAppearanceCount();
        kits::ShareKit::shared().reset();
        ui::Pasteboard::reset();
        extraSettings = { { "onepagedownloadaddress", "http://one.test/dl" },
            { "secondarydownloadaddress", "http://two.test/dl" }, { "siteaddress", "http://site.test" } };
        auto& server = blocks.server();
        // The picture-list fetch is the request that does not ask for HTML as the web view does; it can fail.
        server.respond("/phone/OnePages.aspx", std::nullopt, [this](const support::ReceivedRequest& request) {
            // A request with no Accept header counts as a fetch too, because the empty default
            // contains no "text/html".
            bool fetch = request.headers.value("Accept").value_or("").find("text/html") == std::string::npos;
            // A failed fetch: the transfer itself fails, at a port that takes no connection.
            if (fetch && failFetch)
                return support::Reply::redirect(closedPort.baseUrl() + "/");
            // Both the web view's load and a successful fetch get the same built page.
            return support::Reply::html(builtPage);
        });
        server.reply("/site/a.html", support::Reply::html(sitePage("A页")));
        server.reply("/site/b.html", support::Reply::html(sitePage("B页")));
        // The "next" link lets a secondary page follow a link in place and then walk back through
        // its history.
        server.reply("/other", support::Reply::html(R"(<!DOCTYPE html><html><head><title>其他页</title></head><body><a id="next" href="/site/b.html">下一页</a></body></html>)"));
    }

    // Absolute server address of a /site page, in the form that webView.url() reports, so shows()
    // can compare the two strings exactly.
    std::string site(const std::string& page) { return blocks.server().url("/site/" + page); }
    Entry configured(const std::string& name, const std::string& page)
    {
        // Kind "onepage" with block 401, like the built entry. The added weburl attribute is what
        // turns it into the configured kind.
        return { name, "onepage", "401", "weburl=\"" + site(page) + "\"" };
    }

    std::shared_ptr<RQOnePageViewController> screen(std::size_t index) const
    {
        // Returns null when the tab has no navigation controller, or when its root is not a
        // one-page screen, such as a news tab.
        auto navigation = navigationControllerOf(app->ctrlArr().at(index));
        return navigation ? std::dynamic_pointer_cast<RQOnePageViewController>(navigation->viewControllers().front()) : nullptr;
    }
    ui::NavigationController& navigation(std::size_t index) const { return *navigationControllerOf(app->ctrlArr().at(index)); }

    static bool idle(ui::WebView& webView)
    {
        // Returns false if loading has not stopped within the wait ceiling, which is why callers
        // wrap it in ASSERT_TRUE.
        return foundation::RunLoop::main().runUntil([&] { return !webView.isLoading(); }, support::waitCeiling);
    }
    // Waits until the web view shows `url` and has finished loading.
    static bool shows(ui::WebView& webView, const std::string& url)
    {
        return foundation::RunLoop::main().runUntil([&] { return webView.url() == url && !webView.isLoading(); }, support::waitCeiling);
    }
    bool click(ui::WebView& webView, const std::string& script)
    {
        // Settling first lets the page finish pending layout and events, so the script's click
        // lands on a laid-out page.
        simulator.settle();
        webView.stringByEvaluatingJavaScriptFromString(script);
        return true;
    }
    void login()
    {
        // Share reads these defaults. With loginSuccess set to "yes", the logged-out toast is not
        // shown.
        foundation::UserDefaults::standard().setObject(Value("yes"), "loginSuccess");
        foundation::UserDefaults::standard().setObject(Value("u1"), "username");
    }

    // Atomic because the test writes it while the server's responder lambda reads it. It must be
    // set before launch so that the first fetch fails.
    std::atomic<bool> failFetch { false };
    // A redirect to this port makes the transfer fail at connection time, so the failure comes
    // from the network rather than from an HTTP error status.
    support::ClosedPort closedPort;
};

// Depth-first and root first, with children in subview order. The tests rely on this order when
// they treat buttons[0] as the share button and buttons[1] as the other button.
std::vector<ui::View*> withTag(ui::View& root, int tag)
{
    std::vector<ui::View*> found;
    std::function<void(ui::View&)> walk = [&](ui::View& view) {
        if (view.tag() == tag)
            found.push_back(&view);
        for (const auto& child : view.subviews())
            walk(*child);
    };
    walk(root);
    return found;
}

// Looks only at direct children of the header and returns the first view of type T, or null if
// there is none.
template<typename T>
T* headerPart(ui::View& header)
{
    for (const auto& view : header.subviews()) {
        if (auto* part = dynamic_cast<T*>(view.get()))
            return part;
    }
    return nullptr;
}

// Checks only the page's direct subviews, for a label with exactly the logged-out text that share
// shows.
bool hasToast(ui::View& page)
{
    for (const auto& view : page.subviews()) {
        if (auto* label = dynamic_cast<ui::Label*>(view.get()); label && label->text() == "没有登录,不能获得积分哦。")
            return true;
    }
    return false;
}

// The page's activity indicator is there and shown.
bool indicatorShown(ui::View& page)
{
    // The header is taken to be the page view's first subview. If the page has no subviews, or the
    // header has no indicator, EXPECT_TRUE records a failure and the function returns false.
    auto* header = page.subviews().empty() ? nullptr : page.subviews().front().get();
    auto* indicator = header ? headerPart<ui::ActivityIndicatorView>(*header) : nullptr;
    EXPECT_TRUE(indicator);
    return indicator && !indicator->isHidden();
}

}

TEST(RQOnePageViewControllerTests, BuiltKindSizesItsPageAndCoverPerScreen)
{
    struct Case {
        const char* name;
        support::DeviceProfile profile;
        const char* size;
        Rect webView;
        Rect coverOut;
    };
    // Per screen, the expected fetch size suffix, the web view frame and the cover's resting
    // frame. The cover ends one screen height above the top: -480 on the 960-pixel and iOS 6
    // screens, -568 on the 4-inch one. Without a screen mode on iOS 6, the web view starts 20
    // points higher, at 35 instead of 55.
    const Case cases[] = {
        { "640x960", { "7.0", ui::ScreenMode::Size640x960 }, "&width=640&height=960", { 0, 55, 320, 390 }, { 0, -480, 320, 390 } },
        { "4-inch", { "7.0", ui::ScreenMode::Size640x1136 }, "&width=320&height=480", { 0, 55, 320, 478 }, { 0, -568, 320, 478 } },
        { "no mode, iOS 6", { "6.1", ui::ScreenMode::None }, "&width=320&height=480", { 0, 35, 320, 390 }, { 0, -480, 320, 390 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnePageWorld w(c.profile);
        w.launch({ { "新闻", "news", "101" }, { "关于我们", "onepage", "401" } });
        w.app->varexTabBarCon()->setSelectedIndex(1);
        auto page = w.screen(1);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->webType(), "yes");
        // The fetch address carries apps_id=7 and the entry's blocks_id=401, and then the case's
        // width and height.
        EXPECT_EQ(page->currentRequest().url, w.blocks.server().url("/phone/OnePages.aspx?apps_id=7&blocks_id=401") + c.size);
        EXPECT_EQ(page->webView()->frame(), c.webView);
        // The HUD is up while the built page loads and is gone within a second after the load
        // ends.
        EXPECT_TRUE(kits::ProgressHud::current());
        // The title, not the logo, and neither share nor reload buttons.
        auto* title = headerPart<ui::Label>(*page->view()->viewWithTag(1000));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "关于我们");
        EXPECT_FALSE(title->isHidden());
        EXPECT_EQ(title->frame().size.width, 200);
        // The built kind adds no views with tag 100086, which is the tag the configured and
        // secondary pages give their two header buttons.
        EXPECT_TRUE(withTag(*page->view(), 100086).empty());
        auto cover = page->loadingCover();
        ASSERT_TRUE(OnePageWorld::idle(*page->webView()));
        // The cover still covers the page when loading ends, and a second later it has moved to
        // coverOut.
        EXPECT_TRUE(cover->isInSight());
        w.simulator.wait(1.0);
        EXPECT_EQ(cover->frame(), c.coverOut);
        EXPECT_FALSE(kits::ProgressHud::current());
        EXPECT_EQ(page->webTitle(), "关于我们");
    }
}

TEST(RQOnePageViewControllerTests, OnlyTheBuiltKindStopsAHungLoad)
{
    for (bool built : { true, false }) {
        SCOPED_TRACE(built ? "built" : "configured");
        OnePageWorld w;
        const std::string hung = built ? "/phone/OnePages.aspx" : "/site/a.html";
        // The hung delay keeps the reply back, so the load does not end on its own within the
        // test.
        w.blocks.server().delay(hung, support::hungReplyDelay);
        w.launch({ { "新闻", "news", "101" }, built ? Entry { "关于我们", "onepage", "401" } : w.configured("官网", "a.html") });
        w.app->varexTabBarCon()->setSelectedIndex(1);
        auto page = w.screen(1);
        auto webView = page->webView();
        // The screen turns off touches on its web view when a load starts, so this marks the start
        // of the load.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !webView->isUserInteractionEnabled(); }, support::waitCeiling));
        // Eight seconds of simulated time, after which the built kind should have stopped its
        // load. The configured kind is still loading at that point.
        w.simulator.wait(8.0);
        if (built) {
            // Stopped, not finished: the watchdog flag stays set.
            EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return !webView->isLoading(); }, support::waitCeiling));
            EXPECT_EQ(page->isReload(), 1);
            ASSERT_TRUE(page->loadingCover());
            // After the stop, the cover offers its reload button at this fixed frame.
            EXPECT_EQ(page->loadingCover()->reloadBtn()->frame(), (Rect { 110, 228, 101, 99 }));
        } else {
            // No cover and no watchdog: the page goes on loading with the header's indicator.
            EXPECT_TRUE(webView->isLoading());
            EXPECT_FALSE(page->loadingCover());
            EXPECT_TRUE(indicatorShown(*page->view()));
            // Releasing the delay lets the configured page finish, which shows that the load was
            // only waiting.
            w.blocks.server().delay(hung, 0);
            EXPECT_TRUE(OnePageWorld::shows(*webView, w.site("a.html")));
        }
    }
}

TEST(RQOnePageViewControllerTests, BuiltKindOpensPicturesAndLinksOnItsOwnNavigation)
{
    // Launches with the built entry on tab 1 and waits for the web view to go idle. The picture
    // list may still be on its way at that point.
    auto open = [](OnePageWorld& w) {
        w.launch({ { "新闻", "news", "101" }, { "关于我们", "onepage", "401" } });
        w.app->varexTabBarCon()->setSelectedIndex(1);
        auto page = w.screen(1);
        EXPECT_TRUE(OnePageWorld::idle(*page->webView()));
        return page;
    };
    // Clicks picture index in the page and waits for the browser to be pushed. It pops the browser
    // again so the next tap starts from one controller, and returns null if nothing was pushed
    // within the ceiling.
    auto tapPicture = [](OnePageWorld& w, RQOnePageViewController& page, int index) -> std::shared_ptr<KZPhotoBrowser> {
        auto& navigation = w.navigation(1);
        w.click(*page.webView(), "document.images[" + std::to_string(index) + "].click()");
        if (!foundation::RunLoop::main().runUntil([&] { return navigation.viewControllers().size() == 2; }, support::waitCeiling))
            return nullptr;
        auto browser = std::dynamic_pointer_cast<KZPhotoBrowser>(navigation.viewControllers().back());
        navigation.popViewControllerAnimated(false);
        return browser;
    };
    {
        // Without lists (not arrived yet, or a failed fetch) a tap opens the browser with nothing in it.
        OnePageWorld w;
        // Set before launch, so the first picture-list fetch is redirected to the closed port and
        // fails.
        w.failFetch = true;
        auto page = open(w);
        // Lets the failed fetch complete, so an empty list means the fetch failed rather than that
        // it has not yet arrived.
        w.simulator.settle();
        ASSERT_TRUE(page->imgConArray().empty());
        auto browser = tapPicture(w, *page, 1);
        ASSERT_TRUE(browser);
        EXPECT_EQ(page->numberOfPhotosInPhotoBrowser(*browser), 0u);
    }
    OnePageWorld w;
    auto page = open(w);
    auto& navigation = w.navigation(1);
    // The fetch finishes separately from the web view load, so the test waits for the list itself.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !page->imgConArray().empty(); }, support::waitCeiling));
    auto browser = tapPicture(w, *page, 1);
    ASSERT_TRUE(browser);
    // The browser opens at the tapped picture, index 1.
    EXPECT_EQ(browser->numID(), 1);
    ASSERT_EQ(page->imagePhoto().size(), 2u);
    // The caption is the picture title, a colon, then the 1-based position over the count. The
    // untitled second picture gives ":2/2", and index 2 is past the end, so it gives null.
    EXPECT_EQ(page->photoAtIndex(*browser, 0)->caption().value_or("-"), "园区:1/2");
    EXPECT_EQ(page->photoAtIndex(*browser, 1)->caption().value_or("-"), ":2/2");
    EXPECT_FALSE(page->photoAtIndex(*browser, 2));

    // A clicked link opens the secondary page here; a telephone link stays with the web view.
    w.click(*page->webView(), "document.getElementById('plain').click()");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return navigation.viewControllers().size() == 2; }, support::waitCeiling));
    auto secondary = std::dynamic_pointer_cast<DFOnepageViewController>(navigation.viewControllers().back());
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->webViewURL(), w.blocks.server().url("/other"));
    navigation.popViewControllerAnimated(false);
    w.click(*page->webView(), "document.getElementById('call').click()");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !w.simulator.openedURLs().empty(); }, support::waitCeiling));
    EXPECT_EQ(w.simulator.openedURLs().back(), "tel:10086");
    // The tel: link went to the system open-URL call, not to a new controller.
    EXPECT_EQ(navigation.viewControllers().size(), 1u);

    // Back with no history to walk selects the first tab; the HUD goes either way.
    kits::ProgressHud::showWithStatus("");
    // On the built kind, back with no history selects the first tab.
    ASSERT_TRUE(w.simulator.tapText("返回"));
    EXPECT_EQ(w.app->varexTabBarCon()->selectedIndex(), 0u);
    EXPECT_FALSE(kits::ProgressHud::current());
}

// The link rule opens a secondary page for a tapped text link; that page's load is the tap's, so the address goes
// to the opener as the tap would have.
TEST(RQOnePageViewControllerTests, ATappedTextLinkOpensASecondaryPageThatHandsItOn)
{
    OnePageWorld w;
    w.launch({ { "新闻", "news", "101" }, { "关于我们", "onepage", "401" } });
    w.app->varexTabBarCon()->setSelectedIndex(1);
    auto page = w.screen(1);
    ASSERT_TRUE(OnePageWorld::idle(*page->webView()));
    auto& navigation = w.navigation(1);
    // Collects log lines from here on, so the test can later check that no "no one tapped" message
    // was logged.
    foundation::LogCapture log;
    w.click(*page->webView(), "document.getElementById('text').click()");
    // Uses a fixed ten-second limit here instead of the shared wait ceiling.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return navigation.viewControllers().size() == 2; }, 10));
    w.simulator.settle();
    auto secondary = std::dynamic_pointer_cast<DFOnepageViewController>(navigation.viewControllers().back());
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->webViewURL(), "sms:10086");
    // The secondary page hands sms:10086 to the opener exactly once.
    EXPECT_EQ(w.simulator.openedURLs(), (std::vector<std::string> { "sms:10086" }));
    EXPECT_FALSE(log.contains("no one tapped"));
    // The secondary page does not stay loading after handing the address on.
    EXPECT_FALSE(secondary->webView()->isLoading());
}

TEST(RQOnePageViewControllerTests, LinkRuleLeavesShortAndTelephoneLinksInPlace)
{
    OnePageWorld w;
    w.launch({ { "新闻", "news", "101" } });
    auto& navigation = w.navigation(0);
    struct Case {
        const char* address;
        ui::WebViewNavigationType type;
        bool allowed;
    };
    // The cases put the length cut between two and three characters: "ab" stays, "abc" is pushed.
    // A tel: link also stays, and any navigation that is not a link click is let through whatever
    // its address.
    const Case cases[] = {
        { "ab", ui::WebViewNavigationType::LinkClicked, true },
        { "tel:10086", ui::WebViewNavigationType::LinkClicked, true },
        { "http://x.test/a", ui::WebViewNavigationType::Other, true },
        { "abc", ui::WebViewNavigationType::LinkClicked, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto before = navigation.viewControllers().size();
        EXPECT_EQ(WebPageRules::followLinkRule(foundation::UrlRequest::withUrl(c.address), c.type, &navigation), c.allowed);
        // A refused navigation pushes exactly one secondary page onto the given navigation
        // controller.
        EXPECT_EQ(navigation.viewControllers().size(), before + (c.allowed ? 0 : 1));
    }
}

TEST(RQOnePageViewControllerTests, ConfiguredTabsFollowEverySelectedTab)
{
    OnePageWorld w;
    w.launch({ { "新闻", "news", "101" }, w.configured("官网", "a.html"), w.configured("论坛", "b.html"),
        { "公告", "news", "102" }, { "电话", "tel", "701", "weburl=\"110\"" } });
    ASSERT_TRUE(w.simulator.tapText("官网"));
    auto first = w.screen(1);
    ASSERT_TRUE(first->isViewLoaded());
    EXPECT_EQ(first->webType(), "no");
    ASSERT_TRUE(OnePageWorld::shows(*first->webView(), w.site("a.html")));
    EXPECT_EQ(first->webTitle(), "A页");

    ASSERT_TRUE(w.simulator.tapText("论坛"));
    auto second = w.screen(2);
    ASSERT_TRUE(OnePageWorld::shows(*second->webView(), w.site("b.html")));
    // Selecting the second configured tab also loads b.html in the first configured screen.
    // Configured screens load every selected tab's weburl.
    ASSERT_TRUE(OnePageWorld::shows(*first->webView(), w.site("b.html")));
    EXPECT_EQ(first->currentRequest().url, w.site("b.html"));

    // A tab without "weburl" sends "(null)", a telephone tab its number: both show a blank page.
    for (const char* tab : { "公告", "电话" }) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(w.simulator.tapText(tab));
        for (const auto& screen : { first, second })
            ASSERT_TRUE(OnePageWorld::shows(*screen->webView(), "about:blank"));
    }
    // The last address sent was the telephone tab's weburl, "110".
    EXPECT_EQ(first->currentRequest().url, "110");
    // The telephone tab asks before calling; the tabs take no touches until that is answered.
    ASSERT_TRUE(w.simulator.alertTap("取消"));

    // After the alert is answered, tab taps work again and both configured screens load a.html
    // once more.
    ASSERT_TRUE(w.simulator.tapText("官网"));
    for (const auto& screen : { first, second })
        ASSERT_TRUE(OnePageWorld::shows(*screen->webView(), w.site("a.html")));
}

TEST(RQOnePageViewControllerTests, ConfiguredKindHeaderPicturesLinksAndBack)
{
    OnePageWorld w;
    w.launch({ { "新闻", "news", "101" }, w.configured("官网", "a.html"), w.configured("论坛", "b.html") });
    ASSERT_TRUE(w.simulator.tapText("官网"));
    auto page = w.screen(1);
    auto& navigation = w.navigation(1);
    ASSERT_TRUE(OnePageWorld::shows(*page->webView(), w.site("a.html")));

    auto buttons = withTag(*page->view(), 100086);
    ASSERT_EQ(buttons.size(), 2u);
    // The two header buttons sit side by side at y 20, 30 points apart, and the second one is
    // visible after the load.
    EXPECT_EQ(buttons[0]->frame(), (Rect { 258, 20, 35, 35 }));
    EXPECT_EQ(buttons[1]->frame(), (Rect { 288, 20, 35, 35 }));
    EXPECT_FALSE(buttons[1]->isHidden());
    // The header's indicator is hidden once the load has finished.
    EXPECT_FALSE(indicatorShown(*page->view()));
    // The logo shows, the title label does not.
    for (const auto& view : page->view()->viewWithTag(1000)->subviews()) {
        if (auto* label = dynamic_cast<ui::Label*>(view.get())) {
            EXPECT_TRUE(label->isHidden());
        }
        if (auto* picture = dynamic_cast<ui::ImageView*>(view.get()); picture && picture->image()
            && picture->image()->source() == "logo.png") {
            EXPECT_FALSE(picture->isHidden());
        }
    }

    // The image-tap script runs, but its navigation is let through: no browser.
    w.click(*page->webView(), "document.images[0].click()");
    w.simulator.wait(0.5);
    w.simulator.settle();
    EXPECT_EQ(navigation.viewControllers().size(), 1u);
    EXPECT_TRUE(page->imgConArray().empty());

    w.click(*page->webView(), "document.getElementById('plain').click()");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return navigation.viewControllers().size() == 2; }, support::waitCeiling));
    EXPECT_TRUE(std::dynamic_pointer_cast<DFOnepageViewController>(navigation.viewControllers().back()));
    navigation.popViewControllerAnimated(false);

    // After another tab's address the history holds a page to go back to; back walks it and stays on the tab.
    ASSERT_TRUE(w.simulator.tapText("论坛"));
    ASSERT_TRUE(OnePageWorld::shows(*page->webView(), w.site("b.html")));
    ASSERT_TRUE(w.simulator.tapText("官网"));
    ASSERT_TRUE(OnePageWorld::shows(*page->webView(), w.site("a.html")));
    ASSERT_TRUE(page->webView()->canGoBack());
    // Unlike the built kind, back here steps through the web history and keeps tab 1 selected.
    page->goUpView();
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return page->webView()->url() != w.site("a.html") && !page->webView()->isLoading(); }, support::waitCeiling));
    EXPECT_EQ(w.app->varexTabBarCon()->selectedIndex(), 1u);
}

TEST(RQOnePageViewControllerTests, ConfiguredKindOffersReloadAfterAFailedLoad)
{
    OnePageWorld w;
    // A world's own closedPort is used only for failed fetches, so this test makes a second one
    // for the configured address.
    support::ClosedPort closed;
    w.launch({ { "新闻", "news", "101" }, { "坏站", "onepage", "401", "weburl=\"" + closed.baseUrl() + "/\"" } });
    w.app->varexTabBarCon()->setSelectedIndex(1);
    auto page = w.screen(1);
    ASSERT_TRUE(OnePageWorld::idle(*page->webView()));
    w.simulator.settle();
    auto buttons = withTag(*page->view(), 100086);
    ASSERT_EQ(buttons.size(), 2u);
    // After a failed load, the second header button is visible and the indicator is hidden.
    EXPECT_FALSE(buttons[1]->isHidden());
    EXPECT_FALSE(indicatorShown(*page->view()));
    // The failure road, not the finished one: the page still takes no touches and the HUD stays.
    EXPECT_FALSE(page->webView()->isUserInteractionEnabled());
    w.simulator.wait(1.5);
    // Even after a second and a half, the HUD from the failed load is still up.
    EXPECT_TRUE(kits::ProgressHud::current());
}

TEST(RQOnePageViewControllerTests, ConfiguredFirstTabLoadsItsPageAtLaunchAndShiftsOnlyOnce)
{
    // iOS 6 with a 640x960 screen mode.
    OnePageWorld w({ "6.1", ui::ScreenMode::Size640x960 });
    w.launch({ w.configured("官网", "a.html"), { "关于我们", "onepage", "401" }, { "新闻", "news", "101" } });
    auto first = w.screen(0);
    ASSERT_TRUE(first->isViewLoaded());
    ASSERT_TRUE(OnePageWorld::shows(*first->webView(), w.site("a.html")));
    w.simulator.settle();
    EXPECT_EQ(first->webView()->url(), w.site("a.html"));
    // The server received a request for a.html, so the page was loaded from the server at launch.
    EXPECT_FALSE(w.blocks.server().requestsTo("/site/a.html").empty());

    auto header = [](RQOnePageViewController& page) { return page.view()->viewWithTag(1000)->frame().origin.y; };
    auto web = [](RQOnePageViewController& page) { return page.webView()->frame().origin.y; };
    // Only the first appearance, with a configured page as the first entry, is shifted: the header
    // is at -20 and the web view at 15, 20 points above the normal 0 and 35.
    EXPECT_EQ(header(*first), -20);
    EXPECT_EQ(web(*first), 15);
    // Every later appearance, of this or another one-page screen, has the normal layout.
    w.app->varexTabBarCon()->setSelectedIndex(1);
    auto about = w.screen(1);
    EXPECT_EQ(header(*about), 0);
    EXPECT_EQ(web(*about), 35);
    w.app->varexTabBarCon()->setSelectedIndex(0);
    EXPECT_EQ(header(*first), 0);
    EXPECT_EQ(web(*first), 35);
}

TEST(RQOnePageViewControllerTests, AppearingChangesNoFrameUnlessTheFirstEntryIsAOnePage)
{
    // Same device as above, but the first entry is news, so the one-page screen on tab 1 keeps 0
    // and 35.
    OnePageWorld w({ "6.1", ui::ScreenMode::Size640x960 });
    w.launch({ { "新闻", "news", "101" }, { "关于我们", "onepage", "401" } });
    w.app->varexTabBarCon()->setSelectedIndex(1);
    auto about = w.screen(1);
    EXPECT_EQ(about->view()->viewWithTag(1000)->frame().origin.y, 0);
    EXPECT_EQ(about->webView()->frame().origin.y, 35);
}

TEST(RQOnePageViewControllerTests, SharingLinksTheDownloadPageWithThePageTitle)
{
    OnePageWorld w;
    // Holds a.html back, so no load has finished when share is first pressed.
    w.blocks.server().delay("/site/a.html", support::hungReplyDelay);
    w.launch({ { "新闻", "news", "101" }, w.configured("官网", "a.html") });
    w.app->varexTabBarCon()->setSelectedIndex(1);
    auto page = w.screen(1);

    // Before any load has finished: empty text and title, the default text, the toast for a logged-out user.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return indicatorShown(*page->view()); }, support::waitCeiling));
    auto buttons = withTag(*page->view(), 100086);
    ASSERT_EQ(buttons.size(), 2u);
    // buttons[0] is the share button, found by its tag in the depth-first walk.
    dynamic_cast<ui::Button&>(*buttons[0]).sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "分享");
    EXPECT_TRUE(hasToast(*page->view()));
    ASSERT_TRUE(w.simulator.alertTap("复制"));
    auto content = kits::ShareKit::shared().published().back().content;
    // The URL is built from the settings alone: the download base, plus "/DownLoad.aspx?id=", plus
    // apps id 7.
    EXPECT_EQ(content.url, "http://one.test/dl/DownLoad.aspx?id=7");
    EXPECT_EQ(content.content, "http://site.test");
    EXPECT_EQ(content.title, "");
    EXPECT_EQ(content.defaultContent, "请添加分享内容");
    EXPECT_EQ(content.image, "");
    EXPECT_EQ(content.description, "");
    // With an empty title, the copied text is just the URL.
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "http://one.test/dl/DownLoad.aspx?id=7");
    // Closes the share sheet, so the next share opens a fresh one.
    w.simulator.alertTap("返回");

    // Logged in: the same link (never a key), the page title, no toast.
    w.blocks.server().delay("/site/a.html", 0);
    ASSERT_TRUE(OnePageWorld::shows(*page->webView(), w.site("a.html")));
    // Waits seven seconds of simulated time after the load before sharing.
    w.simulator.wait(7);
    w.login();
    // Calls the share action directly instead of tapping the button.
    page->shareBtn();
    EXPECT_FALSE(hasToast(*page->view()));
    ASSERT_TRUE(w.simulator.alertTap("短信"));
    content = kits::ShareKit::shared().published().back().content;
    EXPECT_EQ(content.url, "http://one.test/dl/DownLoad.aspx?id=7");
    EXPECT_EQ(content.title, "A页");
    EXPECT_EQ(content.content, "A页http://site.test");
    // The SMS text is the title followed by the download URL, with no key added for a logged-in
    // user.
    EXPECT_EQ(content.smsText.value_or(""), "A页http://one.test/dl/DownLoad.aspx?id=7");
}

TEST(RQOnePageViewControllerTests, AMissingSettingLeavesNoNullInTheSharedTexts)
{
    const struct {
        const char* missing;
        std::string url;
        std::string content;
        std::string copied;
    } cases[] = {
        // Without its base the download address leads nowhere: it is left out.
        { "onepagedownloadaddress", "", "A页http://site.test", "A页" },
        { "siteaddress", "http://one.test/dl/DownLoad.aspx?id=7", "A页", "A页http://one.test/dl/DownLoad.aspx?id=7" },
        { "appsid", "http://one.test/dl/DownLoad.aspx?id=", "A页http://site.test", "A页http://one.test/dl/DownLoad.aspx?id=" },
    };
    OnePageWorld w;
    w.launch({ { "新闻", "news", "101" }, w.configured("官网", "a.html") });
    w.app->varexTabBarCon()->setSelectedIndex(1);
    auto page = w.screen(1);
    ASSERT_TRUE(OnePageWorld::shows(*page->webView(), w.site("a.html")));
    w.simulator.wait(7);
    // Each case removes one key from a copy of the launch settings, so only one key is missing at
    // a time. The copied text is always the title followed by the URL.
    const auto settings = w.app->XMLDict();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        auto changed = settings;
        changed.mutableDictionary().remove(c.missing);
        w.app->setXMLDict(changed);
        page->shareBtn();
        ASSERT_TRUE(w.simulator.alertTap("复制"));
        const auto content = kits::ShareKit::shared().published().back().content;
        EXPECT_EQ(content.url, c.url);
        EXPECT_EQ(content.content, c.content);
        EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), c.copied);
        ASSERT_TRUE(w.simulator.alertTap("返回"));
    }
}

TEST(RQOnePageViewControllerTests, SecondaryPageNavigatesInPlaceAndWalksBackFirst)
{
    OnePageWorld w;
    w.launch({ { "新闻", "news", "101" }, w.configured("官网", "a.html") });
    ASSERT_TRUE(w.simulator.tapText("官网"));
    auto page = w.screen(1);
    auto& navigation = w.navigation(1);
    ASSERT_TRUE(OnePageWorld::shows(*page->webView(), w.site("a.html")));
    w.click(*page->webView(), "document.getElementById('plain').click()");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return navigation.viewControllers().size() == 2; }, support::waitCeiling));
    auto secondary = std::dynamic_pointer_cast<DFOnepageViewController>(navigation.viewControllers().back());
    ASSERT_TRUE(secondary);
    ASSERT_TRUE(OnePageWorld::shows(*secondary->webView(), w.blocks.server().url("/other")));
    // The secondary page's web view runs to the bottom of the 4-inch screen: 55 plus 513 makes
    // 568.
    EXPECT_EQ(secondary->webView()->frame(), (Rect { 0, 55, 320, 513 }));
    EXPECT_EQ(secondary->webTitle(), "其他页");
    auto buttons = withTag(*secondary->view(), 100086);
    ASSERT_EQ(buttons.size(), 2u);
    // Its buttons sit 2 points lower than on a tab's page, at y 22 instead of 20.
    EXPECT_EQ(buttons[0]->frame(), (Rect { 258, 22, 35, 35 }));
    EXPECT_FALSE(buttons[1]->isHidden());
    w.simulator.wait(1.0);
    EXPECT_FALSE(kits::ProgressHud::current());

    // Its share uses the secondary download base.
    secondary->shareBtn();
    ASSERT_TRUE(w.simulator.alertTap("复制"));
    // The secondary page shares with the second download base. Its copied text is the title
    // followed by the URL.
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "其他页http://two.test/dl/DownLoad.aspx?id=7");
    w.simulator.alertTap("返回");

    // A link inside is followed in place; back walks the history, then pops.
    w.click(*secondary->webView(), "document.getElementById('next').click()");
    ASSERT_TRUE(OnePageWorld::shows(*secondary->webView(), w.site("b.html")));
    EXPECT_EQ(navigation.viewControllers().size(), 2u);
    // The first tap on the back control, tag 10086, goes back in the web history and leaves the
    // page pushed.
    ASSERT_TRUE(w.simulator.tapTag(10086));
    ASSERT_TRUE(OnePageWorld::shows(*secondary->webView(), w.blocks.server().url("/other")));
    EXPECT_EQ(navigation.viewControllers().size(), 2u);
    // With no history left, the second tap pops the page. The half-second wait lets the pop
    // finish.
    ASSERT_TRUE(w.simulator.tapTag(10086));
    w.simulator.wait(0.5);
    EXPECT_EQ(navigation.viewControllers().size(), 1u);
}

TEST(RQOnePageViewControllerTests, SecondaryPageOffersReloadAfterAFailedLoad)
{
    OnePageWorld w;
    w.launch({ { "新闻", "news", "101" } });
    support::ClosedPort closed;
    // Created directly with title "sss" and an address on a closed port, so its first load fails.
    auto secondary = DFOnepageViewController::create("sss", closed.baseUrl() + "/");
    w.navigation(0).pushViewController(secondary, false);
    ASSERT_TRUE(OnePageWorld::idle(*secondary->webView()));
    w.simulator.settle();
    auto buttons = withTag(*secondary->view(), 100086);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons[1]->isHidden());
    EXPECT_FALSE(indicatorShown(*secondary->view()));
    // The failure road, not the finished one: the page still takes no touches and the HUD stays.
    EXPECT_FALSE(secondary->webView()->isUserInteractionEnabled());
    w.simulator.wait(1.5);
    EXPECT_TRUE(kits::ProgressHud::current());
}

TEST(RQOnePageViewControllerTests, DragsStayOnTheScreenInsteadOfOpeningTheSideMenu)
{
    OnePageWorld w;
    // One carousel row, so that the home screen has nothing to warn about.
    foundation::Dictionary carousel;
    // A single carousel row with an empty image address gives the home screen's carousel something
    // to show.
    carousel.set("Table", Value(Array { Value(foundation::Dictionary { { "id", Value("500") }, { "title", Value("轮播") }, { "imageurl", Value("") } }) }));
    // Only requests that match the "new" query get the carousel JSON.
    w.blocks.server().respond("/api.aspx", std::string("new"), [reply = foundation::toJson(Value(std::move(carousel)))](const support::ReceivedRequest&) {
        return support::Reply::json(reply);
    });
    w.launch({ { "首页", "firstpage", "100", R"(pptid="301")" }, { "关于我们", "onepage", "401" }, w.configured("官网", "a.html") });
    // With a panel to open, a drag that no view claims would open it.
    w.app->sideMenuCon()->setRightController(ui::ViewController::create());
    const struct {
        unsigned tab;
        // Where the drags start, right to left: the header, and the page below it.
        std::vector<graphics::Point> starts;
    } screens[] = {
        // The home screen's header: its table and carousel scroll on their own.
        { 0, { { 250, 30 } } },
        { 1, { { 300, 30 }, { 300, 300 } } },
        { 2, { { 300, 30 }, { 300, 300 } } },
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.tab);
        w.app->varexTabBarCon()->setSelectedIndex(screen.tab);
        if (screen.tab > 0) {
            ASSERT_TRUE(OnePageWorld::idle(*w.screen(screen.tab)->webView()));
        }
        w.simulator.wait(1.0);
        for (auto start : screen.starts) {
            // A 240-point drag to the left over 0.3 seconds, the direction that would reveal the
            // right panel.
            ASSERT_TRUE(w.simulator.drag(start, { start.x - 240, start.y }, 0.3));
            w.simulator.wait(0.5);
            EXPECT_FALSE(w.app->sideMenuCon()->isShowingRight()) << "drag at y " << start.y;
            // Resets the menu so that a failed drag does not carry over into the next check.
            w.app->sideMenuCon()->showRootController(false);
        }
    }
}
