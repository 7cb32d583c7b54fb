// Push messages, remote notifications and the device registration of AppDelegate.

#include "app/AppDelegate.h"

#include "app/InstallStatisticsClass.h"
#include "navigation/VarexTabBarController.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Log.h"
#include "platform/kits/PushClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "web/RQNewsListViewController.h"

using foundation::describe;
using foundation::Value;

namespace {

constexpr const char* pushClientVersion = "0.0.0";

// A message or notification field that should hold a text; nothing for any other value.
std::optional<std::string> textOf(const Value& value)
{
    if (const auto* text = value.textPointer())
        return *text;
    return std::nullopt;
}

// The token's description ("<0a1b2c3d 4e5f6a7b ...>") without its brackets and spaces.
std::string tokenText(const foundation::Data& token)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : token) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

void openOutside(const Value& address)
{
    if (const auto text = textOf(address))
        ui::Application::sharedApplication().openURL(*text);
}

}

void AppDelegate::startSdkWith(const std::string& appID, const std::string& appKey, const std::string& appSecret)
{
    if (m_pushAgent)
        return;
    m_sdkStatus = 0;
    m_appID = appID;
    m_appKey = appKey;
    m_appSecret = appSecret;
    m_clientId.clear();
    auto created = kits::PushClient::create(m_appID, m_appKey, m_appSecret, pushClientVersion, weak_from_this());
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
    if (m_pushAgent)
        return true;
    ui::AlertView::create("错误", "SDK未启动", {}, "确定")->show();
    return false;
}

std::shared_ptr<ui::ViewController> AppDelegate::itemDetailPage(const std::string& category, const Value& itemId) const
{
    std::string page;
    std::string title;
    // The record holds only the id, so the page's usual "<block name>详情" would read "(null)详情".
    if (category == "新闻") {
        page = "/NewsDetail.aspx?nid=";
        title = "新闻详情";
    } else if (category == "产品") {
        page = "/ProductsDetial.aspx?pid=";
        title = "产品详情";
    } else {
        return nullptr;
    }
    const auto address = describe(m_XMLDict["phoneipaddress"]) + page + describe(itemId) + "&apps_id="
        + describe(m_XMLDict["appsid"]);
    foundation::Dictionary record;
    if (!itemId.isNullOrAbsent())
        record.set("id", itemId);
    return RQNewsListViewController::create(address, 1, Value(std::move(record)), title);
}

void AppDelegate::pushAboveTabs(std::shared_ptr<ui::ViewController> screen)
{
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
    if (m_pushAgent)
        m_pushAgent->registerDeviceToken("");
    ui::AlertView::create("推送注册失败!", "请检查您的手机是否支持\n推送功能。", {}, "知道了")->show();
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& application, const Value& userInfo)
{
    foundation::Log::log("remote notification: ", userInfo);
    application.cancelAllLocalNotifications();
    application.setApplicationIconBadgeNumber(0);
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
    if (m_pushAgent) {
        if (const auto bytes = m_pushAgent->retrivePayloadById(payloadId))
            text.assign(bytes->begin(), bytes->end());
    }
    ++m_lastPayloadIndex;
    foundation::Log::log("push message ", payloadId, ", number ", m_lastPayloadIndex, " since launch");

    const auto message = foundation::JsonReader::parse(text);
    if (!message)
        return;
    const Value& item = (*message)["Data"][0];
    if (item.isNullOrAbsent())
        return;
    const std::string action = item["AfterAction"].textOr("");
    const Value& details = item["Action"];
    if (details.isNullOrAbsent())
        return;

    if (action == "StartApp") {
        auto detail = itemDetailPage(details["CategoryName"].textOr(""), details["CategoryID"]);
        if (!detail)
            return;
        // A message opens its item only for the notification the user has just seen; none before any arrived.
        const auto payload = textOf(item["payload"]);
        if (payload && m_apnsPayload && *payload == *m_apnsPayload)
            pushAboveTabs(std::move(detail));
    } else if (action == "OpenPage") {
        if (details["OpenConfirm"].textOr("") == "True")
            openOutside(details["WebAddress"]);
    } else if (action == "DownloadApp") {
        openOutside(details["DownloadAddress"]);
    }
}

void AppDelegate::didSendMessage(const std::string& messageId, int result)
{
    foundation::Log::log("push message sent: ", messageId, " result ", result);
}

void AppDelegate::didOccurError(const std::string& error) { foundation::Log::log("push client error: ", error); }
