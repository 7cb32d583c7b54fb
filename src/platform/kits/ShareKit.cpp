/*
 * Holds the share kit's process-wide configuration: the application key, at most one connection
 * per service, test answers and logs of incoming addresses and publishes. handleOpenURL matches an
 * incoming address's scheme against the connected services' keys and records every call. publish
 * carries out a picked share locally (pasteboard, an "sms:" address, or the table of test answers)
 * and reports it to the handler. registerApp calls reset first, so registering again discards all
 * earlier state, logs included.
 */
#include "platform/kits/ShareKit.h"

#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Url.h"
#include "platform/kits/ShareSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kits {

namespace {

// QQ's own scheme carries the numeric application id as eight hexadecimal digits.
std::optional<std::string> qqScheme(const std::string& appId)
{
    // Only 1 to 10 decimal digits pass, so stoull cannot throw; values above 32 bits are then
    // refused so that the result has exactly eight hex digits, as "100" gives "qq00000064".
    if (appId.empty() || appId.size() > 10 || !std::all_of(appId.begin(), appId.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    unsigned long long id = std::stoull(appId);
    if (id > 0xffffffffULL)
        return std::nullopt;
    char text[16];
    // Sixteen bytes hold "qq", eight digits and the terminator; the lower-case hex matches the
    // lower-cased scheme it is compared with.
    std::snprintf(text, sizeof text, "qq%08llx", id);
    return std::string(text);
}

}

ShareKit& ShareKit::shared()
{
    // A function-local static, built on first use, so there is one kit per process.
    static ShareKit kit;
    return kit;
}

void ShareKit::registerApp(std::string appKey)
{
    reset();
    m_appKey = std::move(appKey);
}

void ShareKit::connect(ShareServiceConnection connection)
{
    // A second connect for the same service replaces the earlier entry in place, keeping its
    // position in m_connections.
    auto existing = std::find_if(m_connections.begin(), m_connections.end(),
        [&](const ShareServiceConnection& c) { return c.service == connection.service; });
    if (existing != m_connections.end())
        *existing = std::move(connection);
    else
        m_connections.push_back(std::move(connection));
}

void ShareKit::connectSinaWeibo(std::string appKey, std::string appSecret, std::string redirectUri)
{
    connect({ ShareService::SinaWeibo, std::move(appKey), std::move(appSecret), std::move(redirectUri), {} });
}

void ShareKit::connectTencentWeibo(std::string appKey, std::string appSecret, std::string redirectUri, std::string clientClass)
{
    connect({ ShareService::TencentWeibo, std::move(appKey), std::move(appSecret), std::move(redirectUri), { std::move(clientClass) } });
}

void ShareKit::connectQZone(std::string appKey, std::string appSecret, std::string clientClass, std::string authorizationClass)
{
    connect({ ShareService::QZone, std::move(appKey), std::move(appSecret), {}, { std::move(clientClass), std::move(authorizationClass) } });
}

void ShareKit::connectWeChat(std::string appId, std::string clientClass)
{
    connect({ ShareService::WeChat, std::move(appId), {}, {}, { std::move(clientClass) } });
}

// SMS and copy carry no key, so handleOpenURL skips them.
void ShareKit::connectSms() { connect({ ShareService::Sms, {}, {}, {}, {} }); }

void ShareKit::connectCopy() { connect({ ShareService::Copy, {}, {}, {}, {} }); }

const ShareServiceConnection* ShareKit::connection(ShareService service) const
{
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
        [&](const ShareServiceConnection& c) { return c.service == service; });
    // The pointer points into m_connections; a later connect that appends, or reset, can leave it
    // dangling.
    return found == m_connections.end() ? nullptr : &*found;
}

bool ShareKit::handleOpenURL(const std::string& url, std::optional<std::string> sourceApplication,
    const foundation::Value& annotation, WeChatResponseReceiver* wechatReceiver)
{
    std::string scheme;
    // An address that does not parse leaves the scheme empty, so nothing is taken, but the call is
    // still recorded.
    if (auto parsed = foundation::Url::create(url))
        scheme = foundation::asciiLowercased(parsed->scheme());
    bool taken = false;
    bool wechat = false;
    // Before registerApp nothing is taken, whatever is connected.
    if (!scheme.empty() && m_appKey) {
        for (auto& connection : m_connections) {
            // An empty key is skipped so that a bare "wb" or "tencent" scheme matches nothing.
            if (connection.appKey.empty())
                continue;
            auto key = foundation::asciiLowercased(connection.appKey);
            switch (connection.service) {
            case ShareService::SinaWeibo:
            case ShareService::TencentWeibo:
                // A key "12345" takes "wb12345" and, since the scheme was lower-cased, "WB12345"
                // too.
                taken = taken || scheme == "wb" + key;
                break;
            case ShareService::QZone:
                // qqScheme returns nullopt for a key that is not a number up to 32 bits, and
                // nullopt never equals a string, so only the "tencent" form can match then.
                taken = taken || scheme == "tencent" + key || scheme == qqScheme(connection.appKey);
                break;
            case ShareService::WeChat:
                // Only a WeChat match sets wechat, so the receiver hears of WeChat addresses
                // alone.
                if (scheme == key)
                    taken = wechat = true;
                break;
            case ShareService::Sms:
            case ShareService::Copy:
                break;
            }
        }
    }
    // Recorded taken or not, before the receiver is called.
    m_openedUrls.push_back({ url, std::move(sourceApplication), annotation, taken });
    if (wechat && wechatReceiver)
        wechatReceiver->didReceiveWeChatResponse(url);
    return taken;
}

void ShareKit::reset()
{
    m_appKey.reset();
    m_interfaceStyle = 0;
    m_ssoEnabled = true;
    m_connections.clear();
    m_openedUrls.clear();
    // Clearing the test answers makes every social service fail again.
    m_serviceSucceeds.clear();
    m_published.clear();
    m_lastAuthOptions = {};
}

void ShareKit::showShareActionSheet(std::vector<ShareType> types, ShareContent content, ShareOptions options,
    ShareAuthOptions authOptions, ShareResultHandler handler)
{
    // The authorisation options are only kept for lastAuthOptions; the sheet never reads them.
    m_lastAuthOptions = authOptions;
    ShareSheet::show(std::move(types), std::move(content), std::move(options), std::move(handler));
}

void ShareKit::publish(ShareType type, ShareContent content, const ShareResultHandler& handler)
{
    // Begin is reported before any side effect of the share.
    if (handler)
        handler(type, ShareState::Begin, nullptr);
    bool succeeded = true;
    switch (type) {
    case ShareType::Copy: {
        auto& pasteboard = ui::Pasteboard::generalPasteboard();
        // copyText wins over content when set; an empty copyImage clears the pasteboard's address.
        pasteboard.setString(content.copyText.value_or(content.content));
        pasteboard.setURL(content.copyImage.empty() ? std::nullopt : std::optional<std::string>(content.copyImage));
        break;
    }
    case ShareType::Sms:
        // The text is percent-escaped as a form value so that spaces, "&" and line breaks survive
        // inside the body parameter.
        ui::Application::sharedApplication().openURL("sms:?body=" + foundation::percentEscapeFormValue(content.smsText.value_or(content.content)));
        break;
    default: {
        auto answer = m_serviceSucceeds.find(type);
        // A social type with no entry in m_serviceSucceeds fails.
        succeeded = answer != m_serviceSucceeds.end() && answer->second;
        break;
    }
    }
    // Logged with or without a handler and whether or not it failed, holding the content as the
    // view delegate left it.
    m_published.push_back({ type, content });
    if (!handler)
        return;
    if (succeeded) {
        handler(type, ShareState::Success, nullptr);
    } else {
        ShareError error { -1, "未配置分享服务" };
        handler(type, ShareState::Fail, &error);
    }
}

}
