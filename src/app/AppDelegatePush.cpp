// Push messages, remote notifications and the device registration of AppDelegate.

#include "app/AppDelegate.h"

#include "app/InstallStatisticsClass.h"
#include "app/PushRoute.h"
#include "navigation/VarexTabBarController.h"
#include "platform/foundation/Log.h"
#include "platform/kits/PushClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "web/RQNewsListViewController.h"

using foundation::describe;
using foundation::Value;

namespace {

// Passed to the push client as its version when it is created.
constexpr const char* pushClientVersion = "0.0.0";

// A message or notification field that should hold a text; nothing for any other value.
std::optional<std::string> textOf(const Value& value)
{
    // The text is copied out when the value holds one; a number, a dictionary or a missing key
    // gives nothing.
    if (const auto* text = value.textPointer())
        return *text;
    return std::nullopt;
}

// The token's description ("<0a1b2c3d 4e5f6a7b ...>") without its brackets and spaces.
std::string tokenText(const foundation::Data& token)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // Each byte becomes two lowercase hex digits, high nibble first: 0x3C gives "3c", so a 32-byte
    // token gives 64 characters.
    for (const auto byte : token) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

}

void AppDelegate::startSdkWith(const std::string& appID, const std::string& appKey, const std::string& appSecret)
{
    // A running client wins: a second call, even with other credentials, changes nothing until
    // stopSdk has dropped it.
    if (m_pushAgent)
        return;
    // m_sdkStatus is 0 until creation succeeds, 1 with a client and 2 once didRegisterClient has
    // reported its id.
    m_sdkStatus = 0;
    m_appID = appID;
    m_appKey = appKey;
    m_appSecret = appSecret;
    m_clientId.clear();
    // The client gets only a weak reference back to this delegate, so it does not keep the
    // delegate alive; the delegate must be owned by a shared_ptr for weak_from_this to yield one.
    auto created = kits::PushClient::create(m_appID, m_appKey, m_appSecret, pushClientVersion, weak_from_this());
    // On failure m_pushAgent stays empty and the status 0, so setTags then fails through
    // checkSdkInstance's alert.
    if (!created.client) {
        foundation::Log::log("push client not started: ", created.errorDescription);
        return;
    }
    m_pushAgent = std::move(created.client);
    m_sdkStatus = 1;
}

void AppDelegate::stopSdk()
{
    if (!m_pushAgent)
        return;
    // The credentials are kept, so applicationDidBecomeActive can start a new client with them.
    m_pushAgent.reset();
    m_sdkStatus = 0;
    m_clientId.clear();
}

void AppDelegate::registerRemoteNotification()
{
    ui::Application::sharedApplication().registerForRemoteNotificationTypes(
        ui::RemoteNotificationType::Badge | ui::RemoteNotificationType::Sound | ui::RemoteNotificationType::Alert);
}

bool AppDelegate::setTags(const std::vector<std::string>& tags)
{
    if (!checkSdkInstance())
        return false;
    return m_pushAgent->setTags(tags);
}

bool AppDelegate::checkSdkInstance()
{
    // Without a client an alert is shown before false is returned, so each caller's failure is
    // visible to the user.
    if (m_pushAgent)
        return true;
    ui::AlertView::create("错误", "SDK未启动", {}, "确定")->show();
    return false;
}

std::shared_ptr<ui::ViewController> AppDelegate::itemDetailPage(const PushRoute& route) const
{
    // The record holds only "id", and only when the route carries one; the page takes its address
    // from the settings and its title from the route.
    foundation::Dictionary record;
    if (!route.itemId.isNullOrAbsent())
        record.set("id", route.itemId);
    return RQNewsListViewController::create(route.itemAddress(m_XMLDict), 1, Value(std::move(record)), route.itemTitle());
}

void AppDelegate::pushAboveTabs(std::shared_ptr<ui::ViewController> screen)
{
    // Pages open on the tab bar controller's navigation controller; before that exists the page is
    // logged and dropped.
    auto* navigation = m_varexTabBarCon ? m_varexTabBarCon->navigationController() : nullptr;
    if (!navigation) {
        foundation::Log::write("no frame yet to open a page in");
        return;
    }
    navigation->pushViewController(std::move(screen), true);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const foundation::Data& token)
{
    if (token.empty())
        return;
    // The hex text is kept in deviceToken, passed to a running client and sent to the device
    // registration, which itself sends nothing until the launch version check got a reply.
    deviceToken = tokenText(token);
    if (m_pushAgent)
        m_pushAgent->registerDeviceToken(deviceToken);
    auto& statistics = InstallStatisticsClass::shareInstance();
    statistics.setAppID(describe(m_XMLDict["appsid"]));
    statistics.setDeviceid(deviceToken);
    statistics.InstallStatistics();
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const std::string& error)
{
    foundation::Log::log("remote notification registration failed: ", error);
    // A running client is given an empty token in place of the failed one.
    if (m_pushAgent)
        m_pushAgent->registerDeviceToken("");
    ui::AlertView::create("推送注册失败!", "请检查您的手机是否支持\n推送功能。", {}, "知道了")->show();
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& application, const Value& userInfo)
{
    foundation::Log::log("remote notification: ", userInfo);
    application.cancelAllLocalNotifications();
    application.setApplicationIconBadgeNumber(0);
    // Only a text "payload" is kept; anything else clears it, and fromMessage then opens no item
    // until a notification with a text payload arrives.
    m_apnsPayload = textOf(userInfo["payload"]);
}

void AppDelegate::applicationDidEnterBackground(ui::Application&) { stopSdk(); }

void AppDelegate::applicationDidBecomeActive(ui::Application&)
{
    // Only the return from the background finds the client stopped; without a version reply it stays off.
    if (!m_jsonoObj.isAbsent())
        startSdkWith(m_appID, m_appKey, m_appSecret);
}

void AppDelegate::didRegisterClient(const std::string& clientId)
{
    m_sdkStatus = 2;
    m_clientId = clientId;
}

void AppDelegate::didReceivePayload(const std::string& payloadId, const std::string&)
{
    m_payloadId = payloadId;
    std::string text;
    // Without a client or a stored payload the text stays empty, fromMessage cannot parse it and
    // the route is Nothing.
    if (m_pushAgent) {
        if (const auto bytes = m_pushAgent->retrivePayloadById(payloadId))
            text.assign(bytes->begin(), bytes->end());
    }
    // The count includes messages that lead to no action.
    ++m_lastPayloadIndex;
    foundation::Log::log("push message ", payloadId, ", number ", m_lastPayloadIndex, " since launch");

    const auto route = PushRoute::fromMessage(text, m_apnsPayload);
    switch (route.action) {
    case PushRoute::Action::OpenItem:
        pushAboveTabs(itemDetailPage(route));
        break;
    case PushRoute::Action::OpenOutside:
        ui::Application::sharedApplication().openURL(route.address);
        break;
    case PushRoute::Action::Nothing:
        break;
    }
}

void AppDelegate::didSendMessage(const std::string& messageId, int result)
{
    foundation::Log::log("push message sent: ", messageId, " result ", result);
}

void AppDelegate::didOccurError(const std::string& error) { foundation::Log::log("push client error: ", error); }
