/*
 * Launches the application from bundle files and builds its navigation. The launch reads the
 * settings strings into `m_XMLDict` and the navigation entries into `m_bartitle`, then makes one
 * screen per entry through `screenForEntry`. A first launch installs the frame at once and fetches
 * an advert picture for later launches; any other launch may lay the stored advert over the window
 * first. Sharing services and, when a version reply is held, the push client are started before
 * the window is shown. `GotoNewshome` puts the tab bar, its navigation controller and the side
 * menu into the window once, however often it is called.
 */
#include "app/AppDelegate.h"

#include "account/YRKUsercenterViewController.h"
#include "app/PushRoute.h"
#include "app/StringsXML.h"
#include "app/UXml.h"
#include "content/RQIndexViewController.h"
#include "content/RQNewsViewController.h"
#include "content/RQProductViewController.h"
#include "data/RQJson.h"
#include "exchange/RQExchangeViewController.h"
#include "navigation/VarexTabBarController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/SideMenuContainer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "web/RQNewsListViewController.h"
#include "web/RQOnePageViewController.h"

using foundation::describe;
using foundation::Dictionary;
using foundation::UserDefaults;
using foundation::Value;

namespace {

// Passed to the application at launch so that remote notifications may set the badge, play a sound
// and show an alert.
constexpr auto notificationTypes = ui::RemoteNotificationType::Badge | ui::RemoteNotificationType::Sound
    | ui::RemoteNotificationType::Alert;

// Entry `index` of a list read from a bundle file, absent past its end.
const Value& entryAt(const foundation::Array& entries, std::size_t index)
{
    // A static, so the returned reference stays valid after the call; an index past the end, such
    // as 0 in an empty list, reads as this absent value.
    static const Value absent;
    return index < entries.size() ? entries[index] : absent;
}

// Any value without text reads as the empty string, so the type comparisons below simply fail to
// match.
std::string text(const Value& value) { return value.textOr(""); }

}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

std::shared_ptr<AppDelegate> AppDelegate::shared()
{
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::sharedApplication().delegate());
}

bool AppDelegate::isFirstLaunch() const { return UserDefaults::standard().boolForKey("firstLaunch"); }

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& application, const Value& launchOptions)
{
    // The launch's requests, including the version check below, share this one limit; it is
    // cleared at the end of the launch.
    m_launchDeadline = RequestDeadline::launch();
    m_XMLDict = StringsXML().jiexiStringsXML("strings");

    auto& defaults = UserDefaults::standard();
    // "everLaunched" is set once and kept. The first run sets both flags to true; every later run
    // sets "firstLaunch" to false and runs the version check.
    if (defaults.boolForKey("everLaunched")) {
        defaults.setObject(false, "firstLaunch");
        isConnectionAvailable();
    } else {
        defaults.setObject(true, "everLaunched");
        defaults.setObject(true, "firstLaunch");
    }
    // Synchronised on the next turn of the run loop, once the frame is in: the durable write waits for the
    // disk, and the first frame should not.

    m_bartitle = UXml().jiexiXML("myxml", "daohang");
    // An empty list is only logged; the loops below then run zero times and the tab bar gets no
    // screens.
    if (m_bartitle.empty())
        foundation::Log::write("myxml.xml holds no navigation entry");

    titleArr.clear();
    // Only the first five entries get a tab title, while `imgArr` always holds five copies of the
    // same picture pair.
    for (std::size_t i = 0; i < m_bartitle.size() && i < 5; ++i)
        titleArr.push_back(text(m_bartitle[i]["name"]));

    Value pictures = Dictionary { { "Default", "bj.png" }, { "Seleted", "bj_current.png" } };
    imgArr.assign(5, pictures);

    // Screens of these entries show web pages: start the web engine now, so that their first page is ready sooner.
    for (const auto& entry : m_bartitle) {
        auto type = text(entry["type"]);
        if (type == "onepage" || type == "commcenter") {
            ui::WebView::prepareEngine();
            break;
        }
    }

    m_ctrlArr.clear();
    // The home type comes from entry 0 through `entryAt`, so an empty list reads an absent value
    // instead of indexing past its end.
    m_HomePageType = text(entryAt(m_bartitle, 0)["type"]);
    // The vector was just cleared, so inserting at `j` appends, and screens stay parallel to
    // entries. With 7 entries, entries 5 and 6 get `otherId` true.
    for (std::size_t j = 0; j < m_bartitle.size(); ++j)
        m_ctrlArr.insert(m_ctrlArr.begin() + static_cast<std::ptrdiff_t>(j), screenForEntry(m_bartitle[j], j > 4));

    m_window = ui::Window::create();

    // On a first launch no advert is stored yet, so the frame goes in now and the picture is
    // fetched for the next launch.
    if (isFirstLaunch()) {
        GotoNewshome();
        startAdvertDownload();
    } else if (auto advert = fadeScreenn()) {
        m_window->addSubview(advert);
    }

    m_window->setBackgroundColor(graphics::Color::clear());
    application.setApplicationIconBadgeNumber(0);
    application.registerForRemoteNotificationTypes(notificationTypes);

    // Entry 0 of the sharing keys registers the kit; `initializePlat` reads entries 1 to 4.
    sharearray = UXml().jiexiXML("MoltraqDevInfor", "share");
    auto& kit = kits::ShareKit::shared();
    if (sharearray.empty())
        foundation::Log::write("MoltraqDevInfor.xml holds no sharing keys");
    else
        kit.registerApp(text(sharearray[0]["AppKey"]));
    initializePlat();
    kit.setSsoEnabled(false);

    // `m_istiao` marks that the app was opened from a notification, and `m_pushmessage` holds that
    // notification.
    const Value& notification = launchOptions[remoteNotificationLaunchKey];
    if (!notification.isNullOrAbsent()) {
        m_istiao = "tiao";
        m_pushmessage = notification;
    }

    // Push setup runs only once a version reply is stored in `m_jsonoObj`; the push client is
    // tagged with the app's id.
    if (!m_jsonoObj.isAbsent()) {
        startSdkWith(text(m_XMLDict["pushappid"]), text(m_XMLDict["pushappkey"]), text(m_XMLDict["pushappsecret"]));
        registerRemoteNotification();
        application.cancelAllLocalNotifications();
        application.setApplicationIconBadgeNumber(0);
        setTags({ describe(m_XMLDict["appsid"]) });
    }

    m_window->makeKeyAndVisible();
    // Clearing the deadline makes later requests get a fresh limit from `launchDeadline()`.
    m_launchDeadline.reset();
    return true;
}

// Chooses the factory by the entry's "type". A "tel" entry yields a dial address rather than a
// screen.
EntryScreen AppDelegate::screenForEntry(const Value& entry, bool otherId)
{
    auto type = text(entry["type"]);
    const Value& bid = entry["bid"];
    if (type == "firstpage")
        return CreateovrantViewController(bid);
    if (type == "news")
        return CreateRQNewsViewController(bid, otherId, entry["name"]);
    if (type == "produces")
        return CreateRQProductViewController(bid, otherId, entry["name"]);
    if (type == "onepage")
        return CreateRQAboutVIewController(bid, otherId, entry["weburl"], entry["name"]);
    if (type == "commcenter")
        return CreateRQExcgangeViewController(bid, otherId);
    if (type == "tel")
        return DialTelephone(entry["weburl"]);
    if (type == "UserManage")
        return CreateUsercenterViewController(bid);
    // An unknown type still gets a screen, so that the screens stay parallel to the entries.
    foundation::Log::log("navigation entry of unknown type ", entry["type"]);
    // An unknown type gets a titled empty screen, so indexes into `m_ctrlArr` still match
    // `m_bartitle`.
    auto placeholder = ui::ViewController::create();
    placeholder->setTitle(text(entry["name"]));
    return ui::NavigationController::create(placeholder);
}

std::shared_ptr<ui::NavigationController> AppDelegate::CreateovrantViewController(const Value&)
{
    return ui::NavigationController::create(RQIndexViewController::create());
}

std::shared_ptr<ui::NavigationController> AppDelegate::CreateRQNewsViewController(const Value& bid, bool otherId,
    const Value& titile)
{
    // The settings address is used as the prefix of a query. For example, appsid 7 and bid 3
    // append "type=AppNewBlocks&apps_id=7&blocks_id=3".
    auto address = describe(m_XMLDict["serveripaddress"]) + "type=AppNewBlocks&apps_id=" + describe(m_XMLDict["appsid"])
        + "&blocks_id=" + describe(bid);
    return ui::NavigationController::create(
        RQNewsViewController::create(address, describe(bid), otherId ? 1 : 0, describe(titile)));
}

std::shared_ptr<ui::NavigationController> AppDelegate::CreateRQProductViewController(const Value& bid, bool otherId,
    const Value& titile)
{
    auto address = describe(m_XMLDict["serveripaddress"]) + "type=AppProductsBlocks&apps_id="
        + describe(m_XMLDict["appsid"]) + "&blocks_id=" + describe(bid);
    return ui::NavigationController::create(
        RQProductViewController::create(address, describe(bid), otherId ? 1 : 0, describe(titile)));
}

std::shared_ptr<ui::NavigationController> AppDelegate::CreateRQAboutVIewController(const Value& bid, bool otherId,
    const Value& weburl, const Value& title)
{
    std::string address;
    std::string kind;
    // With no web address, the page is built from "phoneipaddress" with the app and block ids and
    // marked "yes". Otherwise the given address is shown as it is and marked "no".
    if (weburl.isNullOrAbsent() || describe(weburl).empty()) {
        address = describe(m_XMLDict["phoneipaddress"]) + "/OnePages.aspx?apps_id=" + describe(m_XMLDict["appsid"])
            + "&blocks_id=" + describe(bid);
        kind = "yes";
    } else {
        address = describe(weburl);
        kind = "no";
    }
    auto screen = RQOnePageViewController::create(address, kind, otherId ? 1 : 0, describe(title));
    screen->setTitle(describe(title));
    return ui::NavigationController::create(screen);
}

std::shared_ptr<ui::NavigationController> AppDelegate::CreateRQExcgangeViewController(const Value& bid, bool otherId)
{
    auto address = describe(m_XMLDict["phoneipaddress"]) + "/ExchangeCenter.aspx?appid=" + describe(m_XMLDict["appsid"])
        + "&bid=" + describe(bid);
    return ui::NavigationController::create(RQExchangeViewController::create(address, otherId ? 1 : 0, describe(bid)));
}

std::string AppDelegate::DialTelephone(const Value& weburl) { return "tel://" + describe(weburl); }

std::shared_ptr<ui::NavigationController> AppDelegate::CreateUsercenterViewController(const Value&)
{
    return ui::NavigationController::create(YRKUsercenterViewController::create());
}

void AppDelegate::GotoNewshome()
{
    // The splash advert and the launch may both ask; the frame goes in once.
    if (m_frameInstalled || !m_window)
        return;
    m_frameInstalled = true;
    // Only a non-first launch can have the advert view laid over the window.
    if (!isFirstLaunch() && imagee) {
        imagee->removeFromSuperview();
        // Nothing shows the advert again: its full-screen picture need not stay decoded.
        imagee.reset();
        imagewelcome.reset();
    }
    // The tab bar receives the screens, pictures, titles and raw entries, inside a navigation
    // controller whose bar is hidden, and the side menu becomes the window's root.
    m_varexTabBarCon = VarexTabBarController::create(m_ctrlArr, imgArr, titleArr, m_bartitle);
    auto navigation = ui::NavigationController::create(m_varexTabBarCon);
    navigation->setNavigationBarHidden(true);
    m_sideMenuCon = kits::SideMenuContainer::create(navigation);
    m_window->setRootViewController(m_sideMenuCon);
}

void AppDelegate::initializePlat()
{
    auto& kit = kits::ShareKit::shared();
    kit.setInterfaceStyle(0);
    // Keys are read by position: 1 for Sina Weibo, 2 for Tencent Weibo, 3 for QZone and 4 for
    // WeChat. A file with fewer than five entries connects what it has and logs the lack.
    if (sharearray.size() > 1) {
        auto& sina = sharearray[1];
        kit.connectSinaWeibo(text(sina["AppKey"]), text(sina["AppSecret"]), text(sina["RedirectUrl"]));
    }
    if (sharearray.size() > 2) {
        auto& tencent = sharearray[2];
        kit.connectTencentWeibo(text(tencent["AppKey"]), text(tencent["AppSecret"]), text(tencent["RedirectUri"]),
            "TencentWeiboClient");
    }
    if (sharearray.size() > 3) {
        auto& qzone = sharearray[3];
        kit.connectQZone(text(qzone["AppId"]), text(qzone["AppKey"]), "QQClientInterface", "QQClientAuthorization");
    }
    if (sharearray.size() > 4)
        kit.connectWeChat(text(sharearray[4]["AppId"]), "WeChatClient");
    else
        foundation::Log::write("MoltraqDevInfor.xml lacks some of its five services");
    // SMS and copy sharing need no keys, so they are connected in every case.
    kit.connectSms();
    kit.connectCopy();
}

bool AppDelegate::handleOpenURL(ui::Application&, const std::string& url)
{
    // This older entry point has no source application or annotation, so empty ones are passed.
    return kits::ShareKit::shared().handleOpenURL(url, std::nullopt, {}, this);
}

bool AppDelegate::openURL(ui::Application&, const std::string& url, const std::string& sourceApplication,
    const Value& annotation)
{
    return kits::ShareKit::shared().handleOpenURL(url, sourceApplication, annotation, this);
}

void AppDelegate::OPENthepage(const Value& userInfo)
{
    // Only a route that opens an item leads anywhere; any other notification is logged and
    // ignored.
    const auto route = PushRoute::fromLaunchNotification(userInfo);
    if (route.action != PushRoute::Action::OpenItem) {
        foundation::Log::log("type没有数据");
        return;
    }
    pushAboveTabs(itemDetailPage(route));
}
