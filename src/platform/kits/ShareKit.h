#pragma once

#include "platform/foundation/Value.h"
#include "platform/kits/ShareContent.h"

#include <map>
#include <memory>

#include <optional>
#include <string>
#include <vector>

namespace kits {

enum class ShareService { SinaWeibo, TencentWeibo, QZone, WeChat, Sms, Copy };

// One connected service as the application configured it.
struct ShareServiceConnection {
    ShareService service;
    std::string appKey; // the application id for QZone and WeChat
    std::string appSecret;
    std::string redirectUri;
    // Names of the stand-in client classes handed over for the service's own application.
    std::vector<std::string> clientClasses;

    friend bool operator==(const ShareServiceConnection&, const ShareServiceConnection&) = default;
};

// Gets the answers that WeChat sends back through an incoming address. Not owned.
class WeChatResponseReceiver {
public:
    virtual ~WeChatResponseReceiver() = default;
    virtual void didReceiveWeChatResponse(const std::string& url) { (void)url; }
};

// One incoming address handed to the kit.
struct ShareOpenUrlRecord {
    std::string url;
    std::optional<std::string> sourceApplication;
    foundation::Value annotation;
    bool taken = false;
};

// The social-sharing kit's registration and incoming-address half. It records its configuration and sends
// nothing anywhere: no device data, no process list. Process-wide; main thread only.
//
// Incoming addresses it takes, by scheme (letters compared without case):
//   Sina Weibo and Tencent Weibo: "wb" followed by the service's application key;
//   QZone: "tencent" followed by the application id, or "QQ" followed by that id as eight hexadecimal digits;
//   WeChat: the WeChat application id itself (those ids begin with "wx"); the receiver is told of these.
class ShareKit {
public:
    static ShareKit& shared();

    // Starts a fresh configuration under the kit's application key.
    void registerApp(std::string appKey);
    void setInterfaceStyle(int style) { m_interfaceStyle = style; }
    void connectSinaWeibo(std::string appKey, std::string appSecret, std::string redirectUri);
    void connectTencentWeibo(std::string appKey, std::string appSecret, std::string redirectUri, std::string clientClass);
    void connectQZone(std::string appKey, std::string appSecret, std::string clientClass, std::string authorizationClass);
    void connectWeChat(std::string appId, std::string clientClass);
    void connectSms();
    void connectCopy();
    void setSsoEnabled(bool enabled) { m_ssoEnabled = enabled; }

    // Whether the address belongs to a connected service (see above); every call is recorded.
    bool handleOpenURL(const std::string& url, std::optional<std::string> sourceApplication,
        const foundation::Value& annotation, WeChatResponseReceiver* wechatReceiver);

    const std::optional<std::string>& appKey() const { return m_appKey; }
    int interfaceStyle() const { return m_interfaceStyle; }
    bool ssoEnabled() const { return m_ssoEnabled; }
    const std::vector<ShareServiceConnection>& connections() const { return m_connections; }
    const ShareServiceConnection* connection(ShareService service) const;
    const std::vector<ShareOpenUrlRecord>& openedUrls() const { return m_openedUrls; }

    // The sharing half. Shows the share sheet (an action sheet titled by the options, one button per service and
    // "取消"); a picked service first lets the options' view delegate rewrite the content, then publishes: copy
    // puts the text on the pasteboard (and the picture address as its address), SMS opens an "sms:" address with
    // the text, and a social service fails with "未配置分享服务", since no service account is configured here,
    // unless setServiceSucceeds said otherwise. The handler hears Begin, then Success or Fail, on the main thread.
    void showShareActionSheet(std::vector<ShareType> types, ShareContent content, ShareOptions options,
        ShareAuthOptions authOptions, ShareResultHandler handler);
    // For tests: a social service that answers success.
    void setServiceSucceeds(ShareType type, bool succeeds) { m_serviceSucceeds[type] = succeeds; }
    struct Published {
        ShareType type;
        ShareContent content;
    };
    // What was published, in order.
    const std::vector<Published>& published() const { return m_published; }
    const ShareAuthOptions& lastAuthOptions() const { return m_lastAuthOptions; }

    // For tests: back to the unregistered state.
    void reset();

private:
    ShareKit() = default;
    void connect(ShareServiceConnection connection);

    std::optional<std::string> m_appKey;
    int m_interfaceStyle = 0;
    bool m_ssoEnabled = true;
    std::vector<ShareServiceConnection> m_connections;
    std::vector<ShareOpenUrlRecord> m_openedUrls;
    std::map<ShareType, bool> m_serviceSucceeds;
    std::vector<Published> m_published;
    ShareAuthOptions m_lastAuthOptions;

    friend class ShareSheet;
    void publish(ShareType type, ShareContent content, const ShareResultHandler& handler);
};

}
