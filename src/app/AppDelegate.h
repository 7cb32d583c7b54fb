#pragma once

#include "app/RequestDeadline.h"
#include "navigation/EntryScreen.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/kits/PushClientDelegate.h"
#include "platform/kits/ShareKit.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class NavigationController;
class View;
class ViewController;
class Window;
}
namespace kits {
class PushClient;
class SideMenuContainer;
}
class RQJson;
struct PushRoute;
class VarexTabBarController;

// The application context: reads the bundle's settings, navigation entries and sharing keys at launch, makes one
// entry screen per navigation entry, and installs the navigation frame in the window. Every screen reads these
// members through shared(); only `backType` and the push members change after the launch. The version check, the
// splash advert and the push glue are filled in by their own work (virtual, so that tests can stand in). Main thread.
class AppDelegate : public ui::ApplicationDelegate, public ui::AlertViewDelegate, public kits::WeChatResponseReceiver,
                    public kits::PushClientDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    AppDelegate();
    ~AppDelegate() override;

    // The shared application's delegate, when it is an AppDelegate.
    static std::shared_ptr<AppDelegate> shared();

    // The launch-options key of the remote notification the application was launched with.
    static constexpr const char* remoteNotificationLaunchKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

    bool didFinishLaunchingWithOptions(ui::Application& application, const foundation::Value& launchOptions) override;
    bool handleOpenURL(ui::Application& application, const std::string& url) override;
    bool openURL(ui::Application& application, const std::string& url, const std::string& sourceApplication,
        const foundation::Value& annotation) override;

    // Installs the navigation frame as the window's root; once per launch.
    void GotoNewshome();
    // Connects the sharing services from the sharing-keys file.
    void initializePlat();

    // Entry-screen factories, one per entry type; `otherId` marks entries after the fifth.
    std::shared_ptr<ui::NavigationController> CreateovrantViewController(const foundation::Value& bid);
    std::shared_ptr<ui::NavigationController> CreateRQNewsViewController(const foundation::Value& bid, bool otherId,
        const foundation::Value& titile);
    std::shared_ptr<ui::NavigationController> CreateRQProductViewController(const foundation::Value& bid, bool otherId,
        const foundation::Value& titile);
    std::shared_ptr<ui::NavigationController> CreateRQAboutVIewController(const foundation::Value& bid, bool otherId,
        const foundation::Value& weburl, const foundation::Value& title);
    std::shared_ptr<ui::NavigationController> CreateRQExcgangeViewController(const foundation::Value& bid, bool otherId);
    std::string DialTelephone(const foundation::Value& weburl);
    std::shared_ptr<ui::NavigationController> CreateUsercenterViewController(const foundation::Value& bid);

    // Launch version check: whether probe host A answers. Sends the version request in every case and shows
    // "网络错误" when the host does not answer.
    virtual bool isConnectionAvailable();
    // The version request (5 s): sets `jsonoObj` and `dictsj`, then compares the versions.
    void versionUpgrade();
    // Compares the bundle's version with the version reply's row.
    void versionupdate();
    // The version's parts joined into one number ("1.2.3" gives 123); 0 for an absent text.
    static int intversion(const foundation::Value& version);
    // Negative, zero or positive as version `a` is older than, equal to or newer than `b`, part by part
    // ("2.0" is newer than "1.10", "1.0" equals "1.0.0"); each part read by its leading digits.
    static int compareVersions(const foundation::Value& a, const foundation::Value& b);
    // Offers the update (alert tag 102) when the installed version is older than the server's.
    void panduangengxin(const foundation::Value& version, const foundation::Value& installedVersion,
        const foundation::Value& lowestVersion);
    // "升级" of the update alert opens the enterprise install link; every other answer only closes.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    // Splash advert: the view to lay over the window, or nothing; has the frame installed at once or 4 s later.
    virtual std::shared_ptr<ui::View> fadeScreenn();
    // Fetches and stores the current advert picture. Runs on a detached thread; writes only the user defaults.
    virtual void downAdpicture();
    // The part of the text that ends in a picture file extension, or "kong".
    static std::string urlstringone(const std::string& text);
    // Starts the push client unless one runs; a refused start is only logged.
    virtual void startSdkWith(const std::string& appID, const std::string& appKey, const std::string& appSecret);
    // Ends the push client.
    void stopSdk();
    // Registers for remote notifications of the kinds badge, sound and alert.
    void registerRemoteNotification();
    // Gives the push client its tags and returns its answer; false (with the "SDK未启动" alert) while none runs.
    virtual bool setTags(const std::vector<std::string>& tags);
    // Whether a push client runs; shows "SDK未启动" when none does.
    bool checkSdkInstance();

    // The item detail page a push message or a launch notification opens.
    std::shared_ptr<ui::ViewController> itemDetailPage(const PushRoute& route) const;
    // Pushes a screen, animated, on the navigation controller around the tabs; nothing before the frame is in.
    void pushAboveTabs(std::shared_ptr<ui::ViewController> screen);

    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application, const foundation::Data& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application& application, const std::string& error) override;
    void didReceiveRemoteNotification(ui::Application& application, const foundation::Value& userInfo) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;

    void didRegisterClient(const std::string& clientId) override;
    void didReceivePayload(const std::string& payloadId, const std::string& appId) override;
    void didSendMessage(const std::string& messageId, int result) override;
    void didOccurError(const std::string& error) override;
    // Opens the detail page of the item a launch notification names.
    virtual void OPENthepage(const foundation::Value& userInfo);

    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) { m_window = std::move(window); }
    const foundation::Value& XMLDict() const { return m_XMLDict; }
    void setXMLDict(foundation::Value settings) { m_XMLDict = std::move(settings); }
    const foundation::Array& bartitle() const { return m_bartitle; }
    void setBartitle(foundation::Array entries) { m_bartitle = std::move(entries); }
    const std::vector<EntryScreen>& ctrlArr() const { return m_ctrlArr; }
    void setCtrlArr(std::vector<EntryScreen> screens) { m_ctrlArr = std::move(screens); }
    const std::string& HomePageType() const { return m_HomePageType; }
    void setHomePageType(std::string type) { m_HomePageType = std::move(type); }
    const std::shared_ptr<kits::SideMenuContainer>& sideMenuCon() const { return m_sideMenuCon; }
    void setSideMenuCon(std::shared_ptr<kits::SideMenuContainer> container) { m_sideMenuCon = std::move(container); }
    const std::shared_ptr<VarexTabBarController>& varexTabBarCon() const { return m_varexTabBarCon; }
    void setVarexTabBarCon(std::shared_ptr<VarexTabBarController> container) { m_varexTabBarCon = std::move(container); }
    const std::optional<std::string>& istiao() const { return m_istiao; }
    void setIstiao(std::optional<std::string> marker) { m_istiao = std::move(marker); }
    const foundation::Value& pushmessage() const { return m_pushmessage; }
    void setPushmessage(foundation::Value notification) { m_pushmessage = std::move(notification); }
    const foundation::Value& jsonoObj() const { return m_jsonoObj; }
    void setJsonoObj(foundation::Value reply) { m_jsonoObj = std::move(reply); }
    const std::optional<std::string>& backType() const { return m_backType; }
    void setBackType(std::optional<std::string> flag) { m_backType = std::move(flag); }

    // Push client and its state.
    const std::shared_ptr<kits::PushClient>& pushAgent() const { return m_pushAgent; }
    void setPushAgent(std::shared_ptr<kits::PushClient> client) { m_pushAgent = std::move(client); }
    const std::string& appID() const { return m_appID; }
    void setAppID(std::string appID) { m_appID = std::move(appID); }
    const std::string& appKey() const { return m_appKey; }
    void setAppKey(std::string appKey) { m_appKey = std::move(appKey); }
    const std::string& appSecret() const { return m_appSecret; }
    void setAppSecret(std::string appSecret) { m_appSecret = std::move(appSecret); }
    const std::string& clientId() const { return m_clientId; }
    void setClientId(std::string clientId) { m_clientId = std::move(clientId); }
    int sdkStatus() const { return m_sdkStatus; }
    void setSdkStatus(int status) { m_sdkStatus = status; }
    const std::string& payloadId() const { return m_payloadId; }
    void setPayloadId(std::string payloadId) { m_payloadId = std::move(payloadId); }
    int lastPayloadIndex() const { return m_lastPayloadIndex; }
    void setLastPayloadIndex(int index) { m_lastPayloadIndex = index; }
    const std::optional<std::string>& apnsPayload() const { return m_apnsPayload; }
    void setApnsPayload(std::optional<std::string> payload) { m_apnsPayload = std::move(payload); }

protected:
    // Internal members that the launch, the splash advert and the push glue share.
    std::vector<std::string> titleArr;
    foundation::Array imgArr;
    foundation::Array sharearray;
    foundation::Value dictsj;
    std::shared_ptr<ui::ImageView> imagee;
    graphics::ImagePtr imagewelcome;
    std::shared_ptr<RQJson> Jsonimag;
    std::string deviceToken;

private:
    EntryScreen screenForEntry(const foundation::Value& entry, bool otherId);
    // downAdpicture on a detached thread.
    void startAdvertDownload();
    // The stored advert picture, decoded; nothing when none is stored or it does not decode (it is then set aside).
    graphics::ImagePtr storedAdvert();
    // The stored advert over the whole screen, with the frame following 4 s later.
    std::shared_ptr<ui::View> showStoredAdvert(graphics::ImagePtr picture);
    bool isFirstLaunch() const;
    // The launch's requests share one limit from its start; a call outside the launch has a limit of its own.
    RequestDeadline launchDeadline() const { return m_launchDeadline.value_or(RequestDeadline::launch()); }

    std::shared_ptr<ui::Window> m_window;
    std::optional<RequestDeadline> m_launchDeadline;
    foundation::Value m_XMLDict;
    foundation::Array m_bartitle;
    std::vector<EntryScreen> m_ctrlArr;
    std::string m_HomePageType;
    std::shared_ptr<kits::SideMenuContainer> m_sideMenuCon;
    std::shared_ptr<VarexTabBarController> m_varexTabBarCon;
    std::optional<std::string> m_istiao;
    foundation::Value m_pushmessage;
    foundation::Value m_jsonoObj;
    std::optional<std::string> m_backType;
    std::shared_ptr<kits::PushClient> m_pushAgent;
    std::string m_appID;
    std::string m_appKey;
    std::string m_appSecret;
    std::string m_clientId;
    int m_sdkStatus = 0;
    std::string m_payloadId;
    int m_lastPayloadIndex = 0;
    std::optional<std::string> m_apnsPayload;
    bool m_frameInstalled = false;
};
