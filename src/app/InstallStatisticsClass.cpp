/*
 * Registers the device's push token with the content server: setters fill a mutex-guarded shared
 * instance, and InstallStatistics, once the delegate holds a version reply, checks the address and
 * posts the form on a detached thread, logging the answer back on the main thread.
 */
#include "app/InstallStatisticsClass.h"

#include "app/AppDelegate.h"
#include "app/RequestTimeout.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/WebView.h"

using foundation::describe;

namespace {

constexpr const char* registrationPath = "/rest/nurfex/1.0/AddDeviceInfo.aspx";

// ASCII with lossy conversion: every other character becomes one "?".
std::string lossyAscii(const std::string& text)
{
    std::string ascii;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 are kept, UTF-8 lead bytes turn into "?" and continuation bytes (0x80
        // to 0xBF) are dropped: "aé" (61 C3 A9) gives "a?".
        if (byte < 0x80)
            ascii += c;
        else if (byte >= 0xC0)
            ascii += '?';
    }
    return ascii;
}

// The credential travels in the clear unless the connection is encrypted or never leaves the device.
bool keepsCredentialPrivate(const foundation::Url& url)
{
    return url.scheme() == "https" || foundation::isLoopbackHost(url.host());
}

}

InstallStatisticsClass& InstallStatisticsClass::shareInstance()
{
    // A function-local static, created once and thread-safely on the first call.
    static InstallStatisticsClass instance;
    return instance;
}

std::string InstallStatisticsClass::AppID() const
{
    std::lock_guard lock(m_mutex);
    return m_AppID;
}

void InstallStatisticsClass::setAppID(std::string appID)
{
    std::lock_guard lock(m_mutex);
    m_AppID = std::move(appID);
}

std::string InstallStatisticsClass::deviceid() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceid;
}

void InstallStatisticsClass::setDeviceid(std::string deviceid)
{
    std::lock_guard lock(m_mutex);
    m_deviceid = std::move(deviceid);
}

void InstallStatisticsClass::InstallStatistics() const
{
    const auto delegate = AppDelegate::shared();
    if (!delegate || delegate->jsonoObj().isAbsent())
        return;
    const foundation::Value& settings = delegate->XMLDict();
    const auto url = foundation::Url::create(describe(settings["deviceregisteraddress"]) + registrationPath);
    // A missing or empty address leaves only the path, a relative URL, so nothing is sent.
    if (!url || url->isRelative()) {
        foundation::Log::write("device registration: no registration address");
        return;
    }
    if (!keepsCredentialPrivate(*url)) {
        foundation::Log::write("device registration: not sent, the credential goes only over https");
        return;
    }
    const net::HttpHeaders headers {
        { "Authorization", "basic " + settings["deviceregistercredential"].textOr("") },
        { "Content-Type", "application/x-www-form-urlencoded" },
    };
    // The values are not percent-encoded, only reduced to ASCII.
    auto body = "appid=" + lossyAscii(AppID()) + "&deviceid=" + lossyAscii(deviceid());
    net::HttpClient client;
    client.setUserAgent(ui::WebView::defaultUserAgent());
    // Nothing waits for the reply, which is only logged: the screen need not wait for the server either.
    foundation::Thread::detach([client, address = url->absoluteString(), headers, body = std::move(body)] {
        const auto result = client.post(address, headers, body, RequestTimeout::standard());
        auto outcome = result ? "device registration: " + result.response().text()
                              : "device registration failed: " + result.error().message;
        foundation::RunLoop::main().post([outcome = std::move(outcome)] { foundation::Log::write(outcome); });
    });
}
