// The launch version check and the splash advert of AppDelegate.

#include "app/AppDelegate.h"

#include "app/VersionReply.h"
#include "data/RQJson.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

using foundation::describe;
using foundation::UserDefaults;
using foundation::Value;

namespace {

// Marks the update alert so clickedButtonAtIndex can tell it from the network-error alert, which
// carries no tag.
constexpr int updateAlertTag = 102;
constexpr double advertSeconds = 4.0;

bool isReachable(const Value& settings, const char* probeHostKey)
{
    // A missing host key probes an empty host; only NotReachable counts as down, any other status
    // as up.
    return net::Reachability::status(settings[probeHostKey].textOr("")) != net::NetworkStatus::NotReachable;
}

std::string lastPathPart(const std::string& address)
{
    const auto slash = address.rfind('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

// The response of a GET; nothing when the address is no URL, no response came or its status is not 2xx (an error
// page is no answer, whatever its body).
std::optional<net::HttpResponse> fetch(const std::string& address, double timeout = net::HttpRequest::defaultTimeout)
{
    const auto url = foundation::Url::create(address);
    if (!url)
        return std::nullopt;
    auto result = net::HttpClient().get(url->absoluteString(), {}, timeout);
    if (!result) {
        foundation::Log::log("request failed: ", result.error().message);
        return std::nullopt;
    }
    if (!result.response().isSuccessful()) {
        foundation::Log::log("request answered with status ", result.response().statusCode());
        return std::nullopt;
    }
    return std::move(result).response();
}

}

bool AppDelegate::isConnectionAvailable()
{
    // Both branches run the version check first, so m_jsonoObj is settled before fadeScreenn reads
    // it; offline, the reply stays absent and an alert is shown as well.
    if (!isReachable(m_XMLDict, "probehosta")) {
        versionUpgrade();
        auto alert = ui::AlertView::create("通知", "网络错误", weak_from_this(), "退出", { "查看" });
        alert->show();
        return false;
    }
    versionUpgrade();
    return true;
}

void AppDelegate::versionUpgrade()
{
    const auto address = describe(m_XMLDict["serveripaddress"]) + "type=app&id="
        + std::to_string(m_XMLDict["appsid"].intValue());
    // Cleared first, so a failed request or a reply that is not a JSON object leaves both absent,
    // which keeps the push client from restarting and the device registration from sending.
    m_jsonoObj = {};
    dictsj = {};
    // The request may use only the time left before the launch deadline.
    if (const auto response = fetch(address, launchDeadline().remaining())) {
        // The push client and the device registration take a reply that parsed as a JSON object as proof that
        // the server answered.
        if (auto reply = foundation::JsonReader::parse(response->text()); reply && reply->isDictionary())
            m_jsonoObj = std::move(*reply);
    }
    // The first row of "Table" carries the update details; without it no update alert is offered.
    dictsj = m_jsonoObj["Table"][0];
    if (dictsj.isAbsent())
        return;
    versionupdate();
}

void AppDelegate::versionupdate()
{
    // A reply that names no version offers nothing: no alert at all.
    const auto version = VersionReply::offeredVersion(m_jsonoObj);
    if (!version)
        return;
    const Value installed = foundation::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
    panduangengxin(Value(*version), installed, dictsj["Lowestversion"]);
}

int AppDelegate::intversion(const Value& version)
{
    // The dots are dropped and the rest read as one number: "1.10.2" gives 1102; compareVersions
    // passes single parts, where this is just the part's value.
    std::string joined;
    for (const auto& part : foundation::split(describe(version), "."))
        joined += part;
    return foundation::intValue(joined);
}

int AppDelegate::compareVersions(const Value& a, const Value& b)
{
    const auto partsOf = [](const Value& version) {
        std::vector<int> numbers;
        for (const auto& part : foundation::split(describe(version), "."))
            numbers.push_back(intversion(part));
        return numbers;
    };
    const auto first = partsOf(a);
    const auto second = partsOf(b);
    // Missing parts count as 0, so "1.2" equals "1.2.0"; "1.9" against "1.10" compares 9 with 10
    // and gives -1.
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        const int x = i < first.size() ? first[i] : 0;
        const int y = i < second.size() ? second[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

void AppDelegate::panduangengxin(const Value& version, const Value& installedVersion, const Value&)
{
    // Joining the parts into one number would count 2.0 (20) as older than 1.10 (110); compare part by part.
    if (version.isNullOrAbsent() || compareVersions(installedVersion, version) >= 0)
        return;
    // Only an installed version older than the offered one gets here; the third argument, the
    // reply's "Lowestversion", is not read.
    auto alert = ui::AlertView::create("通知", "更新啦,最新的版本" + describe(version), weak_from_this(), "下次提醒", { "升级" });
    alert->setTag(updateAlertTag);
    alert->show();
}

void AppDelegate::clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Only the update alert's button at index 1 acts; the network-error alert and the other button
    // do nothing here.
    if (alertView.tag() != updateAlertTag || buttonIndex != 1)
        return;
    // With the reply's "url" being "app1" the manifest address ends in "/download/ipa/app1.plist".
    ui::Application::sharedApplication().openURL("itms-services://?action=download-manifest&url="
        + describe(m_XMLDict["installmanifestaddress"]) + "/download/ipa/" + describe(dictsj["url"]) + ".plist");
}

std::string AppDelegate::urlstringone(const std::string& text)
{
    // Built once; the greedy .+ runs the match to the last picture extension in the text, so
    // "h/a.png?x=1" gives "h/a.png", while a mixed-case ".Jpg" does not match.
    static const auto expression = foundation::RegularExpression::create(R"(.+\.(jpg|JPG|jpeg|JPEG|PNG|png))");
    // "kong" stands for no picture address, both when the pattern cannot be built and when nothing
    // matches.
    if (!expression)
        return "kong";
    const auto match = expression->firstMatch(text);
    return match ? match->text : "kong";
}

std::shared_ptr<ui::View> AppDelegate::fadeScreenn()
{
    Jsonimag = std::make_shared<RQJson>(m_XMLDict, m_bartitle);
    auto& defaults = UserDefaults::standard();

    // Without a version reply the stored advert is shown, unless the last reply offered no picture
    // address.
    if (m_jsonoObj.isAbsent()) {
        auto stored = defaults.boolForKey("kong") ? nullptr : storedAdvert();
        if (!stored) {
            GotoNewshome();
            return nullptr;
        }
        return showStoredAdvert(std::move(stored));
    }

    const std::string address = Jsonimag->json1(launchDeadline());
    if (urlstringone(address) == "kong") {
        GotoNewshome();
        // Remembered so that a later launch without a reply skips the stored picture.
        defaults.setObject(true, "kong");
        defaults.synchronize();
        return nullptr;
    }
    defaults.setObject(false, "kong");
    defaults.synchronize();
    auto stored = storedAdvert();
    if (!stored) {
        GotoNewshome();
        // Nothing stored yet: the home page opens now and the picture is fetched for the next
        // launch.
        startAdvertDownload();
        return nullptr;
    }
    auto advert = showStoredAdvert(std::move(stored));
    // "Adpicture" holds the file name of the last fetched address; a different name means a new
    // advert, fetched in the background while the old one shows.
    if (lastPathPart(address) != defaults.stringForKey("Adpicture"))
        startAdvertDownload();
    return advert;
}

graphics::ImagePtr AppDelegate::storedAdvert()
{
    auto& defaults = UserDefaults::standard();
    const auto stored = defaults.dataForKey("OldAdpicture");
    if (!stored)
        return nullptr;
    if (auto decoded = graphics::Image::decode(*stored, 1, defaults.stringForKey("Adpicture").value_or("")))
        return std::make_shared<const graphics::Image>(std::move(*decoded));
    // Shown, it would be an empty screen for 4 s at every launch; set aside, it leaves room for a good one.
    foundation::Log::write("the stored advert picture cannot be decoded: set aside as OldAdpicture.damaged");
    defaults.setObject(Value(*stored), "OldAdpicture.damaged");
    defaults.removeObject("OldAdpicture");
    defaults.synchronize();
    return nullptr;
}

std::shared_ptr<ui::View> AppDelegate::showStoredAdvert(graphics::ImagePtr picture)
{
    // A 640x1136 screen mode gets a 320x568 view, every other screen 320x480.
    const bool tall = ui::Device::current().screenModeSize() == graphics::Size { 640, 1136 };
    imagee = ui::ImageView::create(graphics::Rect { 0, 0, 320, tall ? 568.0 : 480.0 });
    imagewelcome = std::move(picture);
    imagee->setImage(imagewelcome);
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    // The weak reference lets a delegate that is gone by then be skipped rather than kept alive
    // for the 4 s.
    foundation::RunLoop::main().performAfterDelay(this, advertSeconds, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->GotoNewshome();
    });
    return imagee;
}

void AppDelegate::startAdvertDownload()
{
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    foundation::Thread::detach([weakSelf] {
        // Locked once at the start, so the delegate stays alive for the whole download.
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->downAdpicture();
        // The delegate owns views: should this thread hold the last reference, it is let go on the main thread.
        foundation::RunLoop::main().post([self = std::move(self)] { });
    });
}

void AppDelegate::downAdpicture()
{
    // Its own fetcher: fadeScreenn's stays with the main thread.
    const RQJson fetcher(m_XMLDict, m_bartitle);
    if (!isReachable(m_XMLDict, "probehostb"))
        return;
    const std::string address = fetcher.json1();
    if (urlstringone(address) == "kong")
        return;
    auto& defaults = UserDefaults::standard();
    // The name is written before the fetch, so after a failed fetch "Adpicture" names the new
    // picture while "OldAdpicture" is removed.
    defaults.setObject(lastPathPart(address), "Adpicture");
    const auto response = fetch(address);
    foundation::Data picture;
    if (response)
        picture.assign(response->body().begin(), response->body().end());
    // Only a picture is kept: anything else would blank the next launches' screens.
    if (!picture.empty() && graphics::Image::decode(picture, 1, lastPathPart(address)))
        defaults.setObject(std::move(picture), "OldAdpicture");
    else
        defaults.removeObject("OldAdpicture");
    defaults.synchronize();
}
