/*
 * Drives the news detail controller inside a launched list app, served by the block server.
 * DetailWorld adds the detail page, share settings and a clean share kit and pasteboard, then
 * pushes a detail page with open(). The tests cover the popup and the per-user favourites store,
 * the picture list, the photo browser and links, the watchdog's reload button, drag dismissal, and
 * the shared link and texts. The shared texts are checked against settings and records with parts
 * left out.
 */
#include "../content/BlockListHarness.h"

#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/ProgressHud.h"
#include "platform/kits/ShareKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/WebView.h"
#include "web/DFOnepageViewController.h"
#include "web/RQNewsListViewController.h"
#include "web/WebLoadingCover.h"
#include "support/WaitCeiling.h"

using namespace lists_testing;
using graphics::Rect;

namespace {

// With the account entry the popup offers collecting; without it, only sharing shows.
const std::vector<Entry> withAccount = { { "新闻", "news", "101" }, { "用户中心", "UserManage", "601" } };
const std::vector<Entry> withoutAccount = { { "新闻", "news", "101" }, { "产品", "produces", "201" } };

// The picture sources are kept as written: two relative, one absolute on another host. Only the
// second picture has a title, padded with spaces. There is one plain link and one telephone link.
const char* page = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>详情</title></head><body>
<img src="/p/1.png" style="width:50px;height:50px"><img src="/p/2.png" title="  第二张 " style="width:50px;height:50px">
<img src="https://example.test:8443/p/3.png" style="width:50px;height:50px">
<a id="plain" href="/other">其他</a> <a id="call" href="tel:10086">电话</a></body></html>)";

// A list row with id as given. The null price checks that nulls are stored as empty text.
Value row(Value id)
{
    foundation::Dictionary record;
    record.set("id", std::move(id));
    record.set("title", Value("标题"));
    record.set("abstract", Value("摘要"));
    record.set("imageurl", Value("http://pics.test/a.png"));
    record.set("collectType", Value("new"));
    record.set("price", Value::null());
    return Value(std::move(record));
}

class DetailWorld : public ListWorld {
public:
    explicit DetailWorld(const std::vector<Entry>& entries = withAccount, support::DeviceProfile profile = {})
        : ListWorld(profile)
    {
        // Both are reset before launch, so published items and copied text come only from this
        // world.
        kits::ShareKit::shared().reset();
        ui::Pasteboard::reset();
        blocks.server().reply("/phone/NewsDetail.aspx", support::Reply::html(page));
        extraSettings["sharesiteaddress"] = "http://share.test";
        extraSettings["siteaddress"] = "http://site.test";
        launch(entries);
    }

    // The URL carries nid=42 and apps_id=7; the shared links expect appid=7 and id=42. The push
    // has no animation, so the page is on top at once.
    std::shared_ptr<RQNewsListViewController> open(Value record = row(Value(42)), std::string styletype = "yes")
    {
        auto detail = RQNewsListViewController::create(blocks.server().url("/phone/NewsDetail.aspx?nid=42&apps_id=7"), 1,
            std::move(record), "新闻详情");
        detail->setStyletype(std::move(styletype));
        navigation().pushViewController(detail, false);
        return detail;
    }
    ui::NavigationController& navigation() { return *navigationControllerOf(app->ctrlArr()[0]); }

    bool loaded(RQNewsListViewController& detail)
    {
        // True once the web view exists, no reload is pending, loading has stopped and the picture
        // list is filled. False after the wait ceiling.
        return foundation::RunLoop::main().runUntil([&] { return detail.aWebView() && detail.isReload() == 0 && !detail.aWebView()->isLoading() && !detail.imgConArray().empty(); }, support::waitCeiling);
    }

    void login(const std::string& name)
    {
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setObject(Value("yes"), "loginSuccess");
        defaults.setObject(Value(name), "username");
    }

    // The titles of the more popup's labels, top down.
    static std::vector<std::string> popupLabels(const RQNewsListViewController& detail)
    {
        std::vector<std::string> labels;
        // Only labels count; the collect button is a separate subview.
        for (const auto& view : detail.moreView()->subviews()) {
            if (auto* label = dynamic_cast<ui::Label*>(view.get()))
                labels.push_back(label->text());
        }
        return labels;
    }
};

}

TEST(RQNewsListViewControllerTests, PopupAndFavouritesStore)
{
    {
        // The inner scope ends this world before the next starts, since only one simulator may
        // live at a time.
        DetailWorld w(withoutAccount);
        auto detail = w.open();
        EXPECT_EQ(DetailWorld::popupLabels(*detail), std::vector<std::string> { "分享" });
    }
    DetailWorld w;
    auto detail = w.open();
    EXPECT_EQ(DetailWorld::popupLabels(*detail), (std::vector<std::string> { "收藏", "分享" }));
    // Hidden above the screen at y -200; goMore brings it down to y 55, and collect hides it
    // again.
    EXPECT_EQ(detail->moreView()->frame(), (Rect { 245, -200, 70, 83 }));

    // Logged out: the popup opens, and collecting asks to log in and stores nothing.
    detail->goMore();
    EXPECT_EQ(detail->moreView()->frame(), (Rect { 245, 55, 70, 83 }));
    detail->collect();
    EXPECT_EQ(detail->moreView()->frame(), (Rect { 245, -200, 70, 83 }));
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "温馨提示");
    EXPECT_EQ(alerts[0].message, "您尚未登录，请先登录再订餐");
    EXPECT_EQ(alerts[0].tag, 8888);
    w.simulator.alertTap("确定");
    EXPECT_TRUE(foundation::UserDefaults::standard().objectForKey("collect").isAbsent());

    // Logged in without the auto-login box: stored under the empty name, nulls as empty text; a second store of
    // the same id replaces it, other users keep theirs.
    w.login("13900000000");
    detail->collect();
    w.login("");
    detail->collect();
    // Same id 42 with a new title, so the store entry is replaced rather than added; the size
    // check below proves it.
    auto changed = row(Value(42));
    changed.set("title", Value("新标题"));
    auto again = w.open(changed);
    again->collect();
    auto store = foundation::UserDefaults::standard().objectForKey("collect");
    EXPECT_EQ(store[""]["42"]["title"].textOr(""), "新标题");
    EXPECT_EQ(store[""]["42"]["price"].textOr("-"), "");
    EXPECT_EQ(store["13900000000"]["42"]["title"].textOr(""), "标题");
    EXPECT_EQ(store[""].dictionary()->size(), 1u);

    // A stored item shows as such the next time the popup opens, for good.
    again->goMore();
    EXPECT_EQ(DetailWorld::popupLabels(*again), (std::vector<std::string> { "已收藏", "分享" }));
    // The front subview is the collect button, disabled once its item is stored.
    auto* collectButton = dynamic_cast<ui::Button*>(again->moreView()->subviews().front().get());
    ASSERT_TRUE(collectButton);
    EXPECT_FALSE(collectButton->isEnabled());
    EXPECT_EQ(collectButton->imageForState(ui::ControlState::Normal)->source(), "fenxyib@2x.png");

    // A push-opened page stores its record as it is, without a kind.
    auto pushed = w.open(Value(foundation::Dictionary { { "id", Value("77") } }), "");
    pushed->collect();
    auto stored = foundation::UserDefaults::standard().objectForKey("collect")[""]["77"];
    EXPECT_EQ(foundation::describe(stored), foundation::describe(Value(foundation::Dictionary { { "id", Value("77") } })));
}

TEST(RQNewsListViewControllerTests, PicturesLinksAndTheLoadingCover)
{
    DetailWorld w;
    auto detail = w.open();
    // The progress HUD is up while the page loads.
    EXPECT_TRUE(kits::ProgressHud::current());
    ASSERT_TRUE(w.loaded(*detail));
    auto cover = detail->aCurrentView();
    EXPECT_TRUE(cover->isInSight());
    w.simulator.wait(1.0);
    EXPECT_FALSE(cover->isInSight());
    EXPECT_FALSE(kits::ProgressHud::current());
    // The request is the opened URL with width and height appended.
    EXPECT_EQ(detail->newsRequest().url, w.blocks.server().url("/phone/NewsDetail.aspx?nid=42&apps_id=7&width=320&height=480"));
    // Sources appear as the page writes them, not resolved, and the title list keeps the padding.
    EXPECT_EQ(detail->imgConArray(), (std::vector<std::string> { "/p/1.png", "/p/2.png", "https://example.test:8443/p/3.png" }));
    EXPECT_EQ(detail->titleArray(), std::vector<std::string> { "  第二张 " });

    // A tap on a picture runs the page's script, which opens the browser on it; captions follow the lists.
    auto& navigation = w.navigation();
    // Settles first, clicks the image by script, then waits until the browser is pushed over the
    // list and the detail page.
    auto tapPicture = [&](int index) {
        w.simulator.settle();
        detail->aWebView()->stringByEvaluatingJavaScriptFromString("document.images[" + std::to_string(index) + "].click()");
        return foundation::RunLoop::main().runUntil([&] { return navigation.viewControllers().size() == 3; }, support::waitCeiling);
    };
    ASSERT_TRUE(tapPicture(2));
    auto browser = std::dynamic_pointer_cast<KZPhotoBrowser>(navigation.viewControllers().back());
    ASSERT_TRUE(browser);
    EXPECT_EQ(detail->numId(), 2);
    EXPECT_EQ(detail->numberOfPhotosInPhotoBrowser(*browser), 3u);
    std::vector<std::string> captions;
    for (unsigned i = 0; i < 3; ++i)
        captions.push_back(detail->photoAtIndex(*browser, i)->caption().value_or("-"));
    // Photo 0 takes titleArray[0] with its padding trimmed, giving "第二张:1/3". Photos 1 and 2 have
    // no title, so only ":2/3" and ":3/3" remain.
    EXPECT_EQ(captions, (std::vector<std::string> { "第二张:1/3", ":2/3", ":3/3" }));
    // An index past the three photos gives no photo.
    EXPECT_FALSE(detail->photoAtIndex(*browser, 3));
    navigation.popViewControllerAnimated(false);
    // The page keeps taking taps; a picture whose resolved address is not in the list keeps the start page.
    ASSERT_TRUE(tapPicture(0));
    EXPECT_EQ(detail->numId(), 2);
    navigation.popViewControllerAnimated(false);

    // A clicked link opens the secondary page; a telephone link stays with the web view.
    detail->aWebView()->stringByEvaluatingJavaScriptFromString("document.getElementById('plain').click()");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return navigation.viewControllers().size() == 3; }, support::waitCeiling));
    auto secondary = std::dynamic_pointer_cast<DFOnepageViewController>(navigation.viewControllers().back());
    ASSERT_TRUE(secondary);
    // The secondary page gets this fixed title whatever the link's text.
    EXPECT_EQ(secondary->pageTitle(), "sss");
    EXPECT_EQ(secondary->webViewURL(), w.blocks.server().url("/other"));
    navigation.popViewControllerAnimated(false);
    detail->aWebView()->stringByEvaluatingJavaScriptFromString("document.getElementById('call').click()");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !w.simulator.openedURLs().empty(); }, support::waitCeiling));
    EXPECT_EQ(w.simulator.openedURLs().back(), "tel:10086");
    // The telephone link goes out as an opened URL and pushes nothing, so the stack stays at two.
    EXPECT_EQ(navigation.viewControllers().size(), 2u);
}

TEST(RQNewsListViewControllerTests, WatchdogShowsTheReloadButtonForAHungLoad)
{
    DetailWorld w;
    // The reply is held back past the ceiling, so only the watchdog can end the wait.
    w.blocks.server().delay("/phone/NewsDetail.aspx", support::hungReplyDelay);
    auto detail = w.open();
    auto cover = detail->aCurrentView();
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return detail->isReload() == 1; }, support::waitCeiling));
    w.simulator.wait(8.0);
    // Hung state: the reload button sits on screen and the loading image is parked above it at y
    // -300.
    EXPECT_EQ(cover->reloadBtn()->frame(), (Rect { 110, 228, 101, 99 }));
    EXPECT_EQ(cover->currentImageView()->frame(), (Rect { 150, -300, 24, 23 }));
    EXPECT_TRUE(cover->isInSight());

    // With no delay, the reload below is answered at once.
    w.blocks.server().delay("/phone/NewsDetail.aspx", 0);
    cover->reloadBtn()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The tap swaps the frames at once: the button leaves at y -200 and the image returns at y
    // 248.
    EXPECT_EQ(cover->reloadBtn()->frame(), (Rect { 100, -200, 101, 99 }));
    EXPECT_EQ(cover->currentImageView()->frame(), (Rect { 150, 248, 24, 23 }));
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return detail->isReload() == 0; }, support::waitCeiling));
    EXPECT_TRUE(cover->isInSight());
    w.simulator.wait(1.0);
    EXPECT_FALSE(cover->isInSight());
    // A watchdog that fires after its load finished changes nothing.
    w.simulator.wait(8.0);
    // The button stays off screen.
    EXPECT_EQ(cover->reloadBtn()->frame(), (Rect { 100, -200, 101, 99 }));
}

TEST(RQNewsListViewControllerTests, PageDragSnapsBackOrSlidesOut)
{
    struct Case {
        const char* name;
        double distance;
        double x;
    };
    // A drag of 100 points right snaps back to x 0. A drag of 170 slides the page out to x 320. A
    // drag of 80 left leaves it at 0.
    const Case cases[] = { { "100 right", 100, 0 }, { "170 right", 170, 320 }, { "left", -80, 0 } };
    DetailWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty styletype, unlike the default "yes" used for the page checked after the loop.
        auto detail = w.open(row(Value(42)), "");
        ASSERT_TRUE(w.loaded(*detail));
        // Waiting a second lets the loading cover go before the drag. The 0.6-second wait after it
        // lets the snap or slide finish.
        w.simulator.wait(1.0);
        ASSERT_TRUE(w.simulator.drag({ 120, 300 }, { 120 + c.distance, 300 }, 0.3));
        w.simulator.wait(0.6);
        EXPECT_EQ(detail->view()->frame(), (Rect { c.x, 20, 320, 535 }));
        w.navigation().popViewControllerAnimated(false);
    }
    // With styletype "yes", even a 150-point drag leaves the frame as it was.
    auto still = w.open();
    ASSERT_TRUE(w.loaded(*still));
    w.simulator.wait(1.0);
    Rect before = still->view()->frame();
    w.simulator.drag({ 120, 300 }, { 270, 300 }, 0.3);
    w.simulator.wait(0.6);
    EXPECT_EQ(still->view()->frame(), before);
}

TEST(RQNewsListViewControllerTests, ShareLinksTheKeyOnlyWhenLoggedInAndPublishesWithTheSiteAddress)
{
    DetailWorld w;
    auto detail = w.open();
    detail->share();
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "分享");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "新浪微博", "腾讯微博", "QQ空间", "微信好友", "微信朋友圈", "短信", "复制", "取消" }));
    // Logged out, a label says that sharing earns no points.
    EXPECT_TRUE(w.simulator.findView("没有登录,不能获得积分哦。"));
    ASSERT_TRUE(w.simulator.alertTap("复制"));
    ASSERT_EQ(kits::ShareKit::shared().published().size(), 1u);
    const auto& logged_out = kits::ShareKit::shared().published()[0].content;
    // Logged out, the link carries no key. The text is the title, a dash, the app name, then the
    // site address.
    EXPECT_EQ(logged_out.url, "http://share.test/NewsView.aspx?appid=7&id=42");
    EXPECT_EQ(logged_out.content, "标题-测试门户 http://site.test");
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "标题http://share.test/NewsView.aspx?appid=7&id=42");
    // The pasteboard gets the title followed by the link, and the row's image address as its URL.
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().URL(), "http://pics.test/a.png");
    alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "分享成功");
    w.simulator.alertTap("返回");

    w.login("13900000000");
    detail->share();
    ASSERT_TRUE(w.simulator.alertTap("新浪微博"));
    const auto& logged_in = kits::ShareKit::shared().published().back().content;
    // The key is md5Hex of the apps id "7" followed by the user name, giving "713900000000".
    EXPECT_EQ(logged_in.url, "http://share.test/NewsView.aspx?appid=7&id=42&key=" + foundation::md5Hex("713900000000"));
    alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "提示");
    // Weibo has no configured service here, so this alert follows instead of a success.
    EXPECT_EQ(alerts[0].message, "未配置分享服务");
}

TEST(RQNewsListViewControllerTests, APageOpenedWithOnlyItsIdSharesUnderThePagesOwnTitle)
{
    DetailWorld w;
    std::string untitled = page;
    // Removes the whole title element, so the second page has no title of its own.
    untitled.erase(untitled.find("<title>"), std::string("<title>详情</title>").size());
    w.blocks.server().reply("/phone/Untitled.aspx", support::Reply::html(untitled));
    const struct {
        const char* path;
        std::string text;
        std::string title;
    } cases[] = {
        { "/phone/NewsDetail.aspx?nid=42&apps_id=7", "详情-测试门户", "详情" },
        // Without a title of its own either, the text is the application's name alone.
        { "/phone/Untitled.aspx?nid=42&apps_id=7", "测试门户", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // As a push message opens it: the record holds the id alone.
        auto detail = RQNewsListViewController::create(w.blocks.server().url(c.path), 1,
            Value(foundation::Dictionary { { "id", 42 } }), "新闻详情");
        detail->setStyletype("yes");
        w.navigation().pushViewController(detail, false);
        ASSERT_TRUE(w.loaded(*detail));
        detail->share();
        ASSERT_TRUE(w.simulator.alertTap("复制"));
        ASSERT_FALSE(kits::ShareKit::shared().published().empty());
        auto content = kits::ShareKit::shared().published().back().content;
        // With no record title, the page's own title leads the text, followed by a dash and the
        // app name.
        EXPECT_EQ(content.content, c.text + " http://site.test") << "followed by the site address";
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.description, "");
        EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), c.title + "http://share.test/NewsView.aspx?appid=7&id=42");
        ASSERT_TRUE(w.simulator.alertTap("返回"));
        w.navigation().popViewControllerAnimated(false);
    }
}

TEST(RQNewsListViewControllerTests, TheSharedLinkCarriesTheIdAsOneQueryValue)
{
    DetailWorld w;
    w.login("13900000000");
    // The id holds "&", "=" and "#". Each is percent-encoded below, so it cannot add a second
    // appid or cut the link at a fragment.
    auto detail = w.open(row(Value("5&appid=999#x")));
    detail->share();
    ASSERT_TRUE(w.simulator.alertTap("复制"));
    ASSERT_FALSE(kits::ShareKit::shared().published().empty());
    EXPECT_EQ(kits::ShareKit::shared().published().back().content.url,
        "http://share.test/NewsView.aspx?appid=7&id=5%26appid%3D999%23x&key=" + foundation::md5Hex("713900000000"));
}

TEST(RQNewsListViewControllerTests, AMissingSettingLeavesNoNullInTheSharedTexts)
{
    const struct {
        const char* missing;
        std::string url;
        std::string content;
        std::string copied;
    } cases[] = {
        { nullptr, "http://share.test/NewsView.aspx?appid=7&id=42", "标题-测试门户 http://site.test",
            "标题http://share.test/NewsView.aspx?appid=7&id=42" },
        // Without the site the link leads nowhere: it is left out.
        { "sharesiteaddress", "", "标题-测试门户 http://site.test", "标题" },
        { "siteaddress", "http://share.test/NewsView.aspx?appid=7&id=42", "标题-测试门户",
            "标题http://share.test/NewsView.aspx?appid=7&id=42" },
        { "appname", "http://share.test/NewsView.aspx?appid=7&id=42", "标题 http://site.test",
            "标题http://share.test/NewsView.aspx?appid=7&id=42" },
        { "appsid", "http://share.test/NewsView.aspx?appid=&id=42", "标题-测试门户 http://site.test",
            "标题http://share.test/NewsView.aspx?appid=&id=42" },
    };
    DetailWorld w;
    // Copied once, so each case removes one setting from the full set, and removals never add up.
    const auto settings = w.app->XMLDict();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing ? c.missing : "none");
        auto changed = settings;
        if (c.missing)
            changed.mutableDictionary().remove(c.missing);
        w.app->setXMLDict(changed);
        auto detail = w.open();
        detail->share();
        ASSERT_TRUE(w.simulator.alertTap("复制"));
        ASSERT_FALSE(kits::ShareKit::shared().published().empty());
        const auto content = kits::ShareKit::shared().published().back().content;
        // Without appname, the text loses the dash as well. Without appsid, appid is left empty.
        EXPECT_EQ(content.url, c.url);
        EXPECT_EQ(content.content, c.content);
        EXPECT_EQ(content.smsText, c.copied);
        EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), c.copied);
        ASSERT_TRUE(w.simulator.alertTap("返回"));
        w.navigation().popViewControllerAnimated(false);
    }
}

// The web view shows an error page's pictures as it shows any other page's.
TEST(RQNewsListViewControllerTests, ThePictureListIsReadFromTheReplyWhateverItsStatus)
{
    DetailWorld w;
    w.blocks.server().reply("/phone/NewsDetail.aspx", support::Reply::html(page).withStatus(404));
    auto detail = w.open();
    // Unlike loaded(), this does not wait for the picture list. The settle below gives it time to
    // fill.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return detail->aWebView() && detail->isReload() == 0 && !detail->aWebView()->isLoading(); }, support::waitCeiling));
    w.simulator.settle();
    EXPECT_EQ(detail->imgConArray(), (std::vector<std::string> { "/p/1.png", "/p/2.png", "https://example.test:8443/p/3.png" }));
    EXPECT_EQ(detail->titleArray(), std::vector<std::string> { "  第二张 " });
}
