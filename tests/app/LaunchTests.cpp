/*
 * Launches the app against a fixture bundle and checks what the launch builds. Navigation entries
 * become entry screens, the first five of them tab buttons. The frame stacks the side menu over a
 * navigation controller over the tab container. Factory methods build screen addresses from the
 * settings, and first and later launches write their flags. Launch options, share connections and
 * an empty bundle are also checked. argumentsOf reduces each entry screen to one comparable
 * record, and RecordingAppDelegate records the order of the launch's version check, advert and
 * push start.
 */
#include "LaunchHelpers.h"

#include "account/YRKUsercenterViewController.h"
#include "app/PortalApplication.h"
#include "content/RQIndexViewController.h"
#include "content/RQNewsViewController.h"
#include "content/RQProductViewController.h"
#include "exchange/RQExchangeViewController.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/SideMenuContainer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "web/RQOnePageViewController.h"

#include <gtest/gtest.h>

#include <atomic>

using foundation::Dictionary;
using foundation::UserDefaults;
using foundation::Value;
using support::Simulator;
using namespace testing_app;

namespace {

// What an entry screen was created with, whatever its class.
struct ScreenArguments {
    ScreenArguments(std::string className, std::string address = {}, std::string second = {}, int otherId = 0,
        std::string title = {})
        : className(std::move(className))
        , address(std::move(address))
        , second(std::move(second))
        , otherId(otherId)
        , title(std::move(title))
    {
    }

    std::string className;
    std::string address;
    std::string second; // block id, page kind or nothing
    int otherId = 0;
    std::string title;

    // Defaulted equality lets EXPECT_EQ compare records field by field; the stream operator below
    // prints them on failure.
    friend bool operator==(const ScreenArguments&, const ScreenArguments&) = default;
};

std::ostream& operator<<(std::ostream& out, const ScreenArguments& a)
{
    return out << a.className << " [" << a.address << "] [" << a.second << "] " << a.otherId << " [" << a.title << "]";
}

ScreenArguments argumentsOf(const EntryScreen& screen)
{
    // A telephone entry holds its address as a string rather than a screen and is reported as
    // "text".
    if (auto* telephone = std::get_if<std::string>(&screen))
        return { "text", *telephone, "", 0, "" };
    auto navigation = navigationControllerOf(screen);
    if (!navigation || navigation->viewControllers().empty())
        return { "none" };
    // Otherwise the root of the entry's navigation controller is tested against the known classes
    // in order; an unknown one reports its title. A one-page record joins titileLab and title with
    // "|".
    auto* root = navigation->viewControllers().front().get();
    if (auto* news = dynamic_cast<RQNewsViewController*>(root))
        return { "RQNewsViewController", news->URLString(), news->aID(), news->otherId(), news->titileLab() };
    if (auto* products = dynamic_cast<RQProductViewController*>(root))
        return { "RQProductViewController", products->URLString(), products->aID(), products->otherId(), products->titileLab() };
    if (auto* page = dynamic_cast<RQOnePageViewController*>(root))
        return { "RQOnePageViewController", page->URLString(), page->webType(), page->otherId(), page->titileLab() + "|" + page->title() };
    if (auto* exchange = dynamic_cast<RQExchangeViewController*>(root))
        return { "RQExchangeViewController", exchange->URLString(), exchange->bId(), exchange->otherId(), "" };
    if (dynamic_cast<RQIndexViewController*>(root))
        return { "RQIndexViewController" };
    if (dynamic_cast<YRKUsercenterViewController*>(root))
        return { "YRKUsercenterViewController" };
    return { "other", "", "", 0, root->title() };
}

std::vector<std::string> names(const foundation::Array& entries)
{
    std::vector<std::string> result;
    // "?" stands in for an entry without a name.
    for (auto& entry : entries)
        result.push_back(entry["name"].textOr("?"));
    return result;
}

}

TEST(LaunchTests, SevenEntriesGiveOneScreenEachAndFiveTabs)
{
    Simulator simulator({}, launchFixture());
    auto app = launchApp(simulator);

    EXPECT_EQ(names(app->bartitle()), (std::vector<std::string> { "首页", "新闻", "产品", "电话", "关于", "交流", "公告" }));
    EXPECT_EQ(app->HomePageType(), "firstpage");
    EXPECT_EQ(app->XMLDict()["appsid"], Value("7"));

    const ScreenArguments expected[] = {
        { "RQIndexViewController" },
        { "RQNewsViewController", "http://content.example/api.aspx?type=AppNewBlocks&apps_id=7&blocks_id=101", "101", 0, "新闻" },
        { "RQProductViewController", "http://content.example/api.aspx?type=AppProductsBlocks&apps_id=7&blocks_id=201", "201", 0, "产品" },
        { "text", "tel://12345" },
        { "RQOnePageViewController", "http://content.example/phone/OnePages.aspx?apps_id=7&blocks_id=401", "yes", 0, "关于|关于" },
        { "RQExchangeViewController", "http://content.example/phone/ExchangeCenter.aspx?appid=7&bid=501", "501", 1, "" },
        { "RQNewsViewController", "http://content.example/api.aspx?type=AppNewBlocks&apps_id=7&blocks_id=102", "102", 1, "公告" },
    };
    ASSERT_EQ(app->ctrlArr().size(), std::size(expected));
    for (std::size_t j = 0; j < std::size(expected); ++j)
        EXPECT_EQ(argumentsOf(app->ctrlArr()[j]), expected[j]) << "entry " << j;

    // The frame: side menu over a hidden-bar navigation controller over the tab container.
    auto* sideMenu = dynamic_cast<kits::SideMenuContainer*>(simulator.window()->rootViewController());
    ASSERT_NE(sideMenu, nullptr);
    EXPECT_EQ(sideMenu, app->sideMenuCon().get());
    auto* navigation = dynamic_cast<ui::NavigationController*>(sideMenu->rootController().get());
    ASSERT_NE(navigation, nullptr);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    ASSERT_NE(app->varexTabBarCon(), nullptr);
    EXPECT_EQ(navigation->topViewController(), app->varexTabBarCon().get());

    auto& buttons = app->varexTabBarCon()->tabBar()->buttons();
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        titles.push_back(buttons[i]->titleForState(ui::ControlState::Normal).value_or(""));
        // Five buttons share 320 points: each is 64 wide at x = 64·i, 45 high, and tagged with its
        // index.
        EXPECT_EQ(buttons[i]->frame(), (graphics::Rect { 64.0 * static_cast<double>(i), 0, 64, 45 })) << i;
        EXPECT_EQ(buttons[i]->tag(), static_cast<int>(i));
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "首页", "新闻", "产品", "电话", "关于" }));

    // Every controller, inside the frame or not, reaches the one container.
    auto outsider = ui::ViewController::create();
    EXPECT_EQ(varexTabBarController(*outsider), app->varexTabBarCon());
    EXPECT_EQ(varexTabBarController(*navigation), app->varexTabBarCon());
}

TEST(LaunchTests, ThreeEntriesShareTheBarInThirds)
{
    Simulator simulator({}, launchFixture());
    // A grouped entry is still read, and an entry of unknown type becomes a plain controller
    // titled by its name.
    writeBundleFile(simulator, "myxml.xml", navigationFile(R"(
        <item name="用户" type="UserManage" bid="601"/>
        <group><item name="网页" type="onepage" bid="402" weburl="http://pages.example/about.html"/></group>
        <item name="奇怪" type="unknown" bid="9"/>
    )"));
    auto app = launchApp(simulator);

    const ScreenArguments expected[] = {
        { "YRKUsercenterViewController" },
        { "RQOnePageViewController", "http://pages.example/about.html", "no", 0, "网页|网页" },
        { "other", "", "", 0, "奇怪" },
    };
    ASSERT_EQ(app->ctrlArr().size(), std::size(expected));
    for (std::size_t j = 0; j < std::size(expected); ++j)
        EXPECT_EQ(argumentsOf(app->ctrlArr()[j]), expected[j]) << "entry " << j;

    auto& buttons = app->varexTabBarCon()->tabBar()->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Three buttons split 320 points: each is 320/3 ≈ 106.67 wide, at x = i·106.67.
        EXPECT_NEAR(buttons[i]->frame().x(), 320.0 / 3 * static_cast<double>(i), 1e-9);
        EXPECT_NEAR(buttons[i]->frame().width(), 106.67, 0.01);
    }
}

TEST(LaunchTests, FactoriesBuildTheirAddressesFromTheSettings)
{
    Simulator simulator;
    // Built without a launch; each case sets the settings just before calling its factory.
    AppDelegate app;
    const Value settings = Dictionary { { "serveripaddress", "http://h/api.aspx?" }, { "phoneipaddress", "http://h/m" }, { "appsid", "3" } };
    const struct {
        const char* what;
        Value settings;
        std::function<EntryScreen(AppDelegate&)> factory;
        ScreenArguments expected;
    } cases[] = {
        { "one page without weburl", settings, [](AppDelegate& a) { return a.CreateRQAboutVIewController("9", true, Value(), "页"); },
            { "RQOnePageViewController", "http://h/m/OnePages.aspx?apps_id=3&blocks_id=9", "yes", 1, "页|页" } },
        { "one page with an empty weburl", settings, [](AppDelegate& a) { return a.CreateRQAboutVIewController("9", false, "", "页"); },
            { "RQOnePageViewController", "http://h/m/OnePages.aspx?apps_id=3&blocks_id=9", "yes", 0, "页|页" } },
        { "one page with its own address", settings, [](AppDelegate& a) { return a.CreateRQAboutVIewController("9", false, "http://x/a b", "页"); },
            { "RQOnePageViewController", "http://x/a b", "no", 0, "页|页" } },
        { "news", settings, [](AppDelegate& a) { return a.CreateRQNewsViewController("5", true, "新"); },
            { "RQNewsViewController", "http://h/api.aspx?type=AppNewBlocks&apps_id=3&blocks_id=5", "5", 1, "新" } },
        { "products", settings, [](AppDelegate& a) { return a.CreateRQProductViewController("6", false, "产"); },
            { "RQProductViewController", "http://h/api.aspx?type=AppProductsBlocks&apps_id=3&blocks_id=6", "6", 0, "产" } },
        { "exchange centre", settings, [](AppDelegate& a) { return a.CreateRQExcgangeViewController("8", true); },
            { "RQExchangeViewController", "http://h/m/ExchangeCenter.aspx?appid=3&bid=8", "8", 1, "" } },
        { "telephone", settings, [](AppDelegate& a) { return a.DialTelephone("12345"); }, { "text", "tel://12345" } },
        { "telephone without a number", settings, [](AppDelegate& a) { return a.DialTelephone(Value()); }, { "text", "tel://(null)" } },
        { "news without settings", Dictionary {}, [](AppDelegate& a) { return a.CreateRQNewsViewController("5", false, "新"); },
            { "RQNewsViewController", "(null)type=AppNewBlocks&apps_id=(null)&blocks_id=5", "5", 0, "新" } },
        { "one page without settings", Dictionary {}, [](AppDelegate& a) { return a.CreateRQAboutVIewController("9", false, Value(), "页"); },
            { "RQOnePageViewController", "(null)/OnePages.aspx?apps_id=(null)&blocks_id=9", "yes", 0, "页|页" } },
    };
    for (const auto& c : cases) {
        app.setXMLDict(c.settings);
        EXPECT_EQ(argumentsOf(c.factory(app)), c.expected) << c.what;
    }
}

TEST(LaunchTests, FirstLaunchAgainstLaterLaunches)
{
    Simulator simulator({}, launchFixture());
    auto first = launchApp(simulator);
    auto& defaults = UserDefaults::standard();
    // The first launch sets both flags true.
    EXPECT_EQ(defaults.objectForKey("everLaunched"), Value(true));
    EXPECT_EQ(defaults.objectForKey("firstLaunch"), Value(true));
    EXPECT_NE(first->sideMenuCon(), nullptr);

    for (int launch = 2; launch <= 3; ++launch) {
        // relaunchApp resets the application and the defaults, so the flags are reread from the
        // file: everLaunched stays true and firstLaunch turns false, and each launch registers for
        // remote notifications once.
        auto later = relaunchApp(simulator);
        auto& reread = UserDefaults::standard();
        EXPECT_EQ(reread.objectForKey("everLaunched"), Value(true)) << launch;
        EXPECT_EQ(reread.objectForKey("firstLaunch"), Value(false)) << launch;
        ASSERT_NE(later->sideMenuCon(), nullptr) << launch;
        EXPECT_EQ(simulator.window()->rootViewController(), later->sideMenuCon().get()) << launch;
        // The launch version check has not answered, so the push client is not started.
        EXPECT_TRUE(later->jsonoObj().isAbsent());
        EXPECT_EQ(ui::Application::sharedApplication().remoteNotificationRegistrations(), 1);
    }
    // The frame goes in once even when asked again.
    auto installed = simulator.window()->rootViewController();
    auto later = AppDelegate::shared();
    ASSERT_NE(later, nullptr);
    // Asking for the frame again leaves the installed root controller in place.
    later->GotoNewshome();
    EXPECT_EQ(simulator.window()->rootViewController(), installed);
}

// The flags are synchronised after the frame is in, so the durable write does not delay the first frame.
TEST(LaunchTests, TheFirstLaunchFlagsReachTheFileAfterTheFrame)
{
    Simulator simulator({}, launchFixture());
    const auto file = UserDefaults::standard().path();
    // run is called directly so the file can be checked before the simulator settles: right after
    // run returns, the frame is up but the file does not yet exist.
    ASSERT_TRUE(ui::Application::sharedApplication().run(std::make_shared<AppDelegate>(), Value()));
    ASSERT_TRUE(simulator.window());
    EXPECT_NE(simulator.window()->rootViewController(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Once pending work has run, the file decodes as a property list holding both flags.
    simulator.settle();
    const auto bytes = foundation::Sandbox::readTextFile(file);
    ASSERT_TRUE(bytes);
    const auto stored = foundation::PropertyList::decode(*bytes);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["everLaunched"], Value(true));
    EXPECT_EQ((*stored)["firstLaunch"], Value(true));
}

TEST(LaunchTests, LaunchOptionsAndNotificationRegistration)
{
    const Value notification = Dictionary { { "aps", Dictionary { { "alert", "新消息" } } }, { "payload", "{\"Data\":[]}" } };
    const struct {
        Value options;
        std::optional<std::string> istiao;
        Value pushmessage;
    } cases[] = {
        { Value(), std::nullopt, Value() },
        { Dictionary { { AppDelegate::remoteNotificationLaunchKey, notification } }, "tiao", notification },
        { Dictionary { { "UIApplicationLaunchOptionsURLKey", "wb1://x" } }, std::nullopt, Value() },
    };
    for (const auto& c : cases) {
        Simulator simulator({}, launchFixture());
        auto& application = ui::Application::sharedApplication();
        // The badge is set to 5 before each launch, so reading 0 afterwards shows the launch
        // cleared it.
        application.setApplicationIconBadgeNumber(5);
        auto app = launchApp(simulator, c.options);
        EXPECT_EQ(app->istiao(), c.istiao) << foundation::describe(c.options);
        EXPECT_EQ(app->pushmessage(), c.pushmessage);
        EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
        EXPECT_EQ(application.enabledRemoteNotificationTypes(),
            ui::RemoteNotificationType::Badge | ui::RemoteNotificationType::Sound | ui::RemoteNotificationType::Alert);
        // All three notification types are requested; their combined flags convert to 7.
        EXPECT_EQ(static_cast<unsigned>(application.enabledRemoteNotificationTypes()), 7u);
        EXPECT_TRUE(simulator.window()->isKeyWindow());
    }
}

TEST(LaunchTests, SharingServicesAreConnectedAndTakeTheirAddresses)
{
    Simulator simulator({}, launchFixture());
    auto app = launchApp(simulator);
    auto& kit = kits::ShareKit::shared();
    // The app key and the connections come from the fixture, in this order, with each service's
    // client names.
    EXPECT_EQ(kit.appKey(), "kitkey");
    EXPECT_EQ(kit.interfaceStyle(), 0);
    EXPECT_FALSE(kit.ssoEnabled());
    using kits::ShareService;
    std::vector<kits::ShareServiceConnection> expected {
        { ShareService::SinaWeibo, "3201194191", "sinasecret", "http://content.example/sina", {} },
        { ShareService::TencentWeibo, "801307650", "tencentsecret", "http://content.example/tencent", { "TencentWeiboClient" } },
        { ShareService::QZone, "100371282", "qzonekey", "", { "QQClientInterface", "QQClientAuthorization" } },
        { ShareService::WeChat, "wx4868b35061f87885", "", "", { "WeChatClient" } },
        { ShareService::Sms, "", "", "", {} },
        { ShareService::Copy, "", "", "", {} },
    };
    EXPECT_EQ(kit.connections(), expected);

    auto& application = ui::Application::sharedApplication();
    const struct {
        const char* url;
        const char* source;
        bool taken;
    } cases[] = {
        { "wb3201194191://response?state=1", "com.sina.weibo", true },
        { "tencent100371282://qzapp", "", true },
        { "wx4868b35061f87885://oauth", "com.tencent.xin", true },
        { "portal://open", "com.example", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(application.openIncomingURL(c.url, c.source, Value("note")), c.taken) << c.url;
        ASSERT_FALSE(kit.openedUrls().empty());
        EXPECT_EQ(kit.openedUrls().back().url, c.url);
        EXPECT_EQ(kit.openedUrls().back().sourceApplication, c.source);
    }
    // Opened through the delegate without a source, the recorded source is empty.
    EXPECT_TRUE(app->handleOpenURL(application, "wb3201194191://response"));
    EXPECT_EQ(kit.openedUrls().back().sourceApplication, std::nullopt);
}

TEST(LaunchTests, BundleWithoutEntriesOrSettingsStillShowsAFrame)
{
    // A simulator without the fixture: no entries and no settings, yet the side menu frame and an
    // empty tab container are still installed, and the kit has no app key.
    Simulator simulator;
    auto app = launchApp(simulator);
    EXPECT_TRUE(app->bartitle().empty());
    EXPECT_TRUE(app->ctrlArr().empty());
    EXPECT_EQ(app->HomePageType(), "");
    ASSERT_NE(app->varexTabBarCon(), nullptr);
    EXPECT_TRUE(app->varexTabBarCon()->tabBar()->buttons().empty());
    EXPECT_EQ(simulator.window()->rootViewController(), app->sideMenuCon().get());
    EXPECT_FALSE(kits::ShareKit::shared().appKey());
}

TEST(LaunchTests, PortalLaunchUsesTheMainBundle)
{
    Simulator simulator({}, launchFixture());
    // The image directory is cleared first, so the check below shows that launchApplication sets
    // it to the bundle it launched from.
    graphics::Image::setBundleDirectory({});
    auto app = app::launchApplication();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(AppDelegate::shared(), app);
    EXPECT_EQ(graphics::Image::bundleDirectory(), simulator.bundle().string());
    EXPECT_EQ(app->bartitle().size(), 7u);
    EXPECT_EQ(simulator.window()->rootViewController(), app->sideMenuCon().get());
}

namespace {

// Stands in for the version check, the splash advert and the push glue, recording what the launch asks of them.
class RecordingAppDelegate : public AppDelegate {
public:
    // versionAnswers decides whether the version check stores a reply.
    explicit RecordingAppDelegate(bool versionAnswers)
        : m_versionAnswers(versionAnswers)
    {
    }

    bool isConnectionAvailable() override
    {
        // Records whether the entries have already been read when the check runs.
        calls.push_back(bartitle().empty() ? "version check" : "version check after the entries");
        if (m_versionAnswers)
            setJsonoObj(Dictionary { { "Table", foundation::Array {} } });
        return true;
    }
    std::shared_ptr<ui::View> fadeScreenn() override
    {
        // Records whether the tab container exists yet, then shows the real advert.
        calls.push_back(varexTabBarCon() ? "advert after the frame" : "advert");
        return AppDelegate::fadeScreenn();
    }
    // Counted rather than performed.
    void downAdpicture() override { ++downloads; }
    void startSdkWith(const std::string& appID, const std::string& appKey, const std::string& appSecret) override
    {
        // Records the three texts and keeps them as the app's own, as a started client would.
        calls.push_back("push " + appID + " " + appKey + " " + appSecret);
        setAppID(appID);
        setAppKey(appKey);
        setAppSecret(appSecret);
    }
    bool setTags(const std::vector<std::string>& tags) override
    {
        // Tags joined as "[a][b]" so their order shows in the record.
        std::string joined;
        for (auto& tag : tags)
            joined += "[" + tag + "]";
        calls.push_back("tags " + joined);
        return true;
    }

    std::vector<std::string> calls;
    std::atomic<int> downloads = 0;

private:
    bool m_versionAnswers;
};

}

// A later launch checks the version before reading the entries, then shows the advert. Only an
// answer starts push with the fixture's texts and tags it with the app id "7", and becoming active
// asks again. An answer gives two notification registrations and one local-notification cancel
// instead of one and none.
TEST(LaunchTests, LaterLaunchesCheckTheVersionFirstAndStartPushOnlyOnAnAnswer)
{
    const Value notification = Dictionary { { "payload", "p" } };
    const struct {
        const char* what;
        bool versionAnswers;
        Value options;
        std::vector<std::string> calls;
        int registrations;
        int localNotificationCancels;
    } cases[] = {
        // Becoming active after the launch asks again with the kept texts; a running client ignores it.
        { "answered", true, Value(),
            { "version check", "advert", "push pushid pushkey pushsecret", "tags [7]", "push pushid pushkey pushsecret" }, 2, 1 },
        { "unanswered", false, Value(), { "version check", "advert" }, 1, 0 },
        { "unanswered, from a notification", false, Dictionary { { AppDelegate::remoteNotificationLaunchKey, notification } },
            { "version check", "advert" }, 1, 0 },
    };
    for (const auto& c : cases) {
        Simulator simulator({}, launchFixture());
        auto first = std::make_shared<RecordingAppDelegate>(c.versionAnswers);
        ASSERT_TRUE(simulator.launch(first));
        // A first launch neither checks nor starts anything, but downloads the advert picture
        // once.
        EXPECT_TRUE(first->calls.empty()) << c.what << ": the first launch checks nothing";
        EXPECT_EQ(first->downloads, 1) << c.what;

        // The same reset relaunchApp performs, done by hand so the later launch uses a recording
        // delegate.
        ui::Application::sharedApplication().reset();
        foundation::UserDefaults::resetStandard();
        auto later = std::make_shared<RecordingAppDelegate>(c.versionAnswers);
        ASSERT_TRUE(simulator.launch(later, c.options));
        EXPECT_EQ(later->calls, c.calls) << c.what;
        EXPECT_EQ(later->downloads, 0) << c.what;
        auto& application = ui::Application::sharedApplication();
        EXPECT_EQ(application.remoteNotificationRegistrations(), c.registrations) << c.what;
        EXPECT_EQ(application.localNotificationCancels(), c.localNotificationCancels) << c.what;
        // istiao is set exactly when launch options were given.
        EXPECT_EQ(later->istiao().has_value(), !c.options.isAbsent()) << c.what;
        EXPECT_EQ(simulator.window()->rootViewController(), later->sideMenuCon().get()) << c.what;
    }
}
