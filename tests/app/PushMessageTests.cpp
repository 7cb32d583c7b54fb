/*
 * Tests how the app delegate runs its push client, registers the device and acts on push messages,
 * using a simulated phone and a local content server. PushWorld holds the shared setup: a started
 * server with scripted replies, the phone's settings and bundle version, and a launch() that
 * resets the process-wide singletons before starting a fresh TokenKeepingAppDelegate. Each test
 * then drives the simulator with token deliveries, push messages, remote notifications and
 * background or foreground moves. It checks what the server received, the log, alerts, opened URLs
 * and the top screen. The first launch in a PushWorld starts no push client; only a launch after
 * it does.
 */
#include "LaunchHelpers.h"

#include "navigation/VarexTabBarController.h"
#include "platform/foundation/Log.h"
#include "platform/kits/PushClient.h"
#include "platform/kits/PushService.h"
#include "platform/ui/NavigationController.h"
#include "support/ClosedPort.h"
#include "support/ContentServer.h"
#include "support/WaitCeiling.h"
#include "web/RQNewsListViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

using foundation::Value;
using support::Reply;
using namespace testing_app;

namespace {

// registrations() filters the server's requests by this path, so the counts below cover
// registration posts only.
const char* registrationPath = "/rest/nurfex/1.0/AddDeviceInfo.aspx";
// "portal:secret-2014" in Base64.
const char* credential = "cG2qoWQgErUpR9IihU7sGUG7";
// A 32-byte token as the shell types it, upper case.
const std::string tokenHex = "0A1B2C3D4E5F60718293A4B5C6D7E8F900112233445566778899AABBCCDDEEFF";

// Exposes the token the delegate keeps for itself.
class TokenKeepingAppDelegate : public AppDelegate {
public:
    // After a delivery of tokenHex this returns its lower-case form, e.g. "0A1B…" becomes "0a1b…",
    // and it already holds 64 characters right after the first launch.
    const std::string& keptToken() const { return deviceToken; }
};

// A phone whose later launches get a version reply, so that the push client runs, and a content server that
// takes device registrations.
class PushWorld {
public:
    // server is declared before simulator, so it is constructed first; start() must succeed before
    // baseUrl() and url() are read for the settings below.
    PushWorld()
        : simulator({}, launchFixture())
    {
        EXPECT_TRUE(server.start());
        // Later launches consume this reply to "/api.aspx"; the last client test replaces it with
        // notFound to show that no client starts without it.
        server.reply("/api.aspx", "app", Reply::json(R"({"Table":[{"version":"1.0","url":"p"}]})"));
        server.reply(registrationPath, Reply::text("registered"));
        // Matches the "probehosta" setting, so the app's probe finds the network reachable over
        // Wi-Fi.
        simulator.device().setReachability("probe-a.test", net::NetworkStatus::ReachableViaWiFi);
        setRegistrationAddress(server.baseUrl());
        writeBundleFile(simulator, "Info.plist", "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key>"
                                                 "<string>1.0</string></dict></plist>");
    }

    // Rewrites the whole settings set each time, so changing only the registration address keeps
    // the rest. The new value is read at the next launch, which is why the tests call launch()
    // right after.
    void setRegistrationAddress(const std::string& registrationAddress)
    {
        writeSettings(simulator, {
            { "appsid", "7" },
            { "serveripaddress", server.url("/api.aspx?") },
            { "phoneipaddress", "http://pages.example/phone" },
            { "probehosta", "probe-a.test" },
            { "pushappid", "pushid" },
            { "pushappkey", "pushkey" },
            { "pushappsecret", "pushsecret" },
            { "deviceregisteraddress", registrationAddress },
            { "deviceregistercredential", credential },
        });
    }

    // The very first launch, then a later one that gets the version reply.
    std::shared_ptr<TokenKeepingAppDelegate> launchTwice()
    {
        launch();
        return launch();
    }
    // Each call replaces app, but a caller's earlier shared_ptr keeps its old delegate alive.
    // topScreen() always reads the newest one.
    std::shared_ptr<TokenKeepingAppDelegate> launch()
    {
        // The process ends: its push client goes with it.
        kits::PushService::shared().reset();
        ui::AlertPresenter::reset();
        ui::Application::sharedApplication().reset();
        foundation::UserDefaults::resetStandard();
        app = std::make_shared<TokenKeepingAppDelegate>();
        EXPECT_TRUE(simulator.launch(app));
        return app;
    }

    std::vector<support::ReceivedRequest> registrations() const { return server.requestsTo(registrationPath); }
    ui::ViewController* topScreen() const
    {
        // Tests compare this pointer before and after a message to tell whether a detail page was
        // pushed onto the tab bar's navigation stack.
        return app->varexTabBarCon()->navigationController()->topViewController();
    }

    support::ContentServer server;
    support::Simulator simulator;
    std::shared_ptr<TokenKeepingAppDelegate> app;
};

// Splices Action in unquoted, so it must already be JSON text. For example, message("OpenPage",
// "{}") gives {"Data":[{"AfterAction":"OpenPage","payload":"p-1","Action":{}}]}. The default "p-1"
// matches the remote notification sent in the later half of the message test.
std::string message(const std::string& afterAction, const std::string& action, const std::string& payload = "p-1")
{
    return R"({"Data":[{"AfterAction":")" + afterAction + R"(","payload":")" + payload + R"(","Action":)" + action + "}]}";
}

}

TEST(PushMessageTests, TheTokenRegistersTheDeviceOnlyAfterAVersionReply)
{
    PushWorld world;
    auto first = world.launch();
    // The first launch got no version reply, so the delegate holds no parsed reply object.
    EXPECT_TRUE(first->jsonoObj().isAbsent());
    EXPECT_EQ(first->keptToken().size(), 64u) << "the launch's own registration delivered the device's token";
    ASSERT_TRUE(world.simulator.apnsToken(tokenHex));
    EXPECT_EQ(first->keptToken(), "0a1b2c3d4e5f60718293a4b5c6d7e8f900112233445566778899aabbccddeeff");
    // A token alone starts nothing: with no running client no registration is sent, as the next
    // line confirms.
    EXPECT_EQ(kits::PushService::shared().runningClient(), nullptr);
    EXPECT_TRUE(world.registrations().empty());

    foundation::LogCapture log;
    auto later = world.launch();
    auto client = kits::PushService::shared().runningClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(later->pushAgent(), client);
    EXPECT_EQ(later->sdkStatus(), 1);
    EXPECT_EQ(client->tags(), std::vector<std::string> { "7" });
    // The launch registers for remote notifications twice, and each token delivery registers the device.
    EXPECT_EQ(world.registrations().size(), 2u);
    // Drops the two registrations made during the launch, so only the explicit delivery below is
    // counted.
    world.server.clearRequests();
    ASSERT_TRUE(world.simulator.apnsToken(tokenHex));
    world.simulator.settle();
    EXPECT_EQ(client->deviceToken(), "0a1b2c3d4e5f60718293a4b5c6d7e8f900112233445566778899aabbccddeeff");
    auto requests = world.registrations();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // appid comes from the "appsid" setting (7) and deviceid is the lower-cased token.
    EXPECT_EQ(requests[0].body, "appid=7&deviceid=0a1b2c3d4e5f60718293a4b5c6d7e8f900112233445566778899aabbccddeeff");
    EXPECT_EQ(requests[0].headers.value("Authorization"), std::string("basic ") + credential);
    EXPECT_EQ(requests[0].headers.value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].headers.value("User-Agent"),
        "Mozilla/5.0 (iPhone; CPU iPhone OS 7_0 like Mac OS X) AppleWebKit/537.51.1 (KHTML, like Gecko) Mobile/11A465");
    EXPECT_TRUE(log.contains("registered")) << "the reply is logged";
    // The credential may be sent in the header but must not appear in any log line.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find(credential), std::string::npos) << line;

    // The credential does not travel in the clear to another machine: nothing is sent there.
    world.setRegistrationAddress("http://registration.example");
    world.launch();
    foundation::LogCapture refusals;
    ASSERT_TRUE(world.simulator.apnsToken(tokenHex));
    world.simulator.settle();
    EXPECT_TRUE(refusals.contains("device registration: not sent")) << "refused before any connection";
    EXPECT_FALSE(refusals.contains("device registration failed"));

    // The IPv6 loopback address never leaves the device either: the registration is tried there (nothing listens).
    support::ClosedPort closed;
    // ClosedPort supplies a port with no listener, so the loopback attempt is made and ends in
    // "failed" rather than "not sent".
    world.setRegistrationAddress("http://[::1]:" + std::to_string(closed.port()) + "/register");
    world.launch();
    foundation::LogCapture loopback;
    ASSERT_TRUE(world.simulator.apnsToken(tokenHex));
    world.simulator.settle();
    EXPECT_FALSE(loopback.contains("device registration: not sent"));
    EXPECT_TRUE(loopback.contains("device registration failed"));
}

TEST(PushMessageTests, TheRegistrationDoesNotHoldTheScreenAndItsOutcomeIsLoggedOnTheMainThread)
{
    PushWorld world;
    world.launch();
    // A server that takes the registrations and holds them until the test lets go.
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    // The handler blocks for up to 30 seconds on released, so both registrations stay pending
    // until letGo is set.
    world.server.respond(registrationPath, std::nullopt, [released](const support::ReceivedRequest&) {
        released.wait_for(std::chrono::seconds(30));
        return Reply::text("registered late");
    });

    // Repeats launch()'s resets but starts the app through Application::run, so main-thread work
    // runs only at the explicit runPending and settle calls below.
    kits::PushService::shared().reset();
    ui::AlertPresenter::reset();
    ui::Application::sharedApplication().reset();
    foundation::UserDefaults::resetStandard();
    auto app = std::make_shared<TokenKeepingAppDelegate>();
    foundation::LogCapture log;
    ASSERT_TRUE(ui::Application::sharedApplication().run(app));
    // Both token deliveries of the launch, each sending a registration.
    foundation::RunLoop::main().runPending();
    EXPECT_NE(app->varexTabBarCon(), nullptr);
    // Polls for up to 500 × 10 ms, about 5 seconds, for both posts to reach the server.
    for (int i = 0; i < 500 && world.registrations().size() < 2; ++i)
        foundation::Thread::sleepFor(0.01);
    EXPECT_EQ(world.registrations().size(), 2u);
    EXPECT_FALSE(log.contains("device registration")) << "the screen went on while the server held both";

    letGo.set_value();
    // Waits for the worker threads to end; their replies are in, but the log lines must still wait
    // for the main run loop.
    for (int i = 0; i < 500 && foundation::Thread::runningCount() > 0; ++i)
        foundation::Thread::sleepFor(0.01);
    EXPECT_FALSE(log.contains("device registration")) << "the replies wait for the main thread";
    world.simulator.settle();
    const auto lines = log.lines();
    // One "registered late" line for each of the two token deliveries.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "device registration: registered late"), 2);
}

TEST(PushMessageTests, ARegistrationTheServerNeverAnswersGivesUp)
{
    PushWorld world;
    world.launch();
    // Created after the first launch, so only the second launch's registrations run under the
    // shortened limit.
    ShortRequestTimeouts shortTimeouts;
    // Far beyond the shortened limit, as a server that never answers is beyond the real one.
    world.server.delay(registrationPath, support::hungReplyDelay);
    foundation::LogCapture log;
    world.launch();
    EXPECT_EQ(world.registrations().size(), 2u);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("device registration failed: "); }),
        2);
}

TEST(PushMessageTests, RegistrationFailureAndTheClientAcrossTheBackground)
{
    PushWorld world;
    auto app = world.launchTwice();
    // A weak_ptr keeps the test from holding the client alive, so expired() shows whether
    // backgrounding destroys it.
    std::weak_ptr<kits::PushClient> first = app->pushAgent();
    ASSERT_FALSE(first.expired());
    ASSERT_TRUE(world.simulator.pushRegister("client-1"));
    // sdkStatus reads 1 with a started client, 2 after pushRegister gives it a client id, and 0
    // with no client, as the later checks show.
    EXPECT_EQ(app->sdkStatus(), 2);
    EXPECT_EQ(app->clientId(), "client-1");

    ASSERT_TRUE(world.simulator.apnsToken(tokenHex));
    // A delivery followed by a failure: the running client ends with an empty token and an alert
    // is shown.
    world.simulator.apnsFail();
    EXPECT_EQ(first.lock()->deviceToken(), "") << "a running client is given an empty token";
    EXPECT_EQ(world.simulator.alerts(),
        (std::vector<ui::AlertSnapshot> { { ui::AlertKind::Alert, "推送注册失败!", "请检查您的手机是否支持\n推送功能。", { "知道了" }, 0 } }));
    ASSERT_TRUE(world.simulator.alertTap("知道了"));

    world.simulator.background();
    EXPECT_TRUE(first.expired()) << "the client is destroyed";
    EXPECT_EQ(app->pushAgent(), nullptr);
    EXPECT_EQ(app->sdkStatus(), 0);
    EXPECT_EQ(app->clientId(), "");
    // With no client, setting tags fails and raises its own alert instead.
    EXPECT_FALSE(app->setTags({ "7" }));
    EXPECT_EQ(world.simulator.alerts(), (std::vector<ui::AlertSnapshot> { { ui::AlertKind::Alert, "错误", "SDK未启动", { "确定" }, 0 } }));
    ASSERT_TRUE(world.simulator.alertTap("确定"));
    EXPECT_EQ(kits::PushService::shared().runningClient(), nullptr) << "no client while in the background";

    // Coming back to the foreground builds a new client from the "pushappid", "pushappkey" and
    // "pushappsecret" settings.
    world.simulator.foreground();
    auto second = app->pushAgent();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(kits::PushService::shared().runningClient(), second);
    EXPECT_EQ(app->sdkStatus(), 1);
    EXPECT_EQ((std::vector<std::string> { second->appId(), second->appKey(), second->appSecret() }),
        (std::vector<std::string> { "pushid", "pushkey", "pushsecret" }));

    // Without a version reply the client never starts, not even on the way back from the background.
    world.server.reply("/api.aspx", "app", Reply::notFound());
    auto offline = world.launch();
    world.simulator.background();
    world.simulator.foreground();
    EXPECT_EQ(offline->pushAgent(), nullptr);
    EXPECT_EQ(kits::PushService::shared().runningClient(), nullptr);
}

TEST(PushMessageTests, MessagesOpenPagesOnlyAsTheirActionSays)
{
    PushWorld world;
    auto app = world.launchTwice();
    ASSERT_NE(app->pushAgent(), nullptr);
    auto* tabs = world.topScreen();
    const std::string product42 = message("StartApp", R"({"CategoryName":"产品","CategoryID":42})", "p-42");

    // Before any remote notification an absent payload matches nothing.
    ASSERT_TRUE(world.simulator.pushMessage("m1", product42));
    ASSERT_TRUE(world.simulator.pushMessage("m2", R"({"Data":[{"AfterAction":"StartApp","Action":{"CategoryName":"产品","CategoryID":42}}]})"));
    EXPECT_EQ(world.topScreen(), tabs);
    EXPECT_EQ(app->payloadId(), "m2");
    EXPECT_EQ(app->lastPayloadIndex(), 2);

    // Starting at 3 makes the reset to 0 on a remote notification observable.
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(3);
    ASSERT_TRUE(world.simulator.remoteNotification(R"({"aps":{"alert":"新品","badge":3},"payload":"p-42"})"));
    EXPECT_EQ(app->apnsPayload(), "p-42");
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 0);
    // "p-other" differs from the stored "p-42", so the screen stays on the tabs.
    ASSERT_TRUE(world.simulator.pushMessage("m3", message("StartApp", R"({"CategoryName":"产品","CategoryID":42})", "p-other")));
    EXPECT_EQ(world.topScreen(), tabs);
    ASSERT_TRUE(world.simulator.pushMessage("m4", product42));
    auto* detail = dynamic_cast<RQNewsListViewController*>(world.topScreen());
    ASSERT_NE(detail, nullptr);
    // Built from the "phoneipaddress" setting, the product path with pid=42, and apps_id from
    // "appsid".
    EXPECT_EQ(detail->URLString(), "http://pages.example/phone/ProductsDetial.aspx?pid=42&apps_id=7");
    EXPECT_EQ(detail->style(), 1);
    EXPECT_EQ(detail->conDic(), Value(foundation::Dictionary { { "id", 42 } }));
    EXPECT_EQ(detail->titile(), "产品详情");

    // A fresh launch clears the stored payload; the notification then stores "p-1", which
    // message() uses by default.
    world.launch();
    tabs = world.topScreen();
    ASSERT_TRUE(world.simulator.remoteNotification(R"({"payload":"p-1"})"));
    // Each case either opens nothing or hands exactly the listed URLs to the system. OpenPage
    // opens only when OpenConfirm is "True", and none of these cases push a screen.
    const struct {
        const char* what;
        std::string payload;
        std::vector<std::string> opened;
    } cases[] = {
        { "not JSON", "打开", {} },
        { "no Data", R"({"Items":[{"AfterAction":"DownloadApp"}]})", {} },
        { "empty Data", R"({"Data":[]})", {} },
        { "no Action", R"({"Data":[{"AfterAction":"DownloadApp","payload":"p-1"}]})", {} },
        { "unknown category", message("StartApp", R"({"CategoryName":"活动","CategoryID":1})"), {} },
        { "unknown action", message("Reboot", R"({"WebAddress":"http://a.example/"})"), {} },
        { "page not confirmed", message("OpenPage", R"({"OpenConfirm":"False","WebAddress":"http://a.example/"})"), {} },
        { "page confirmed", message("OpenPage", R"({"OpenConfirm":"True","WebAddress":"http://a.example/"})"), { "http://a.example/" } },
        { "download", message("DownloadApp", R"({"DownloadAddress":"itms-services://?action=download-manifest&url=x"})"),
            { "itms-services://?action=download-manifest&url=x" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = world.simulator.openedURLs().size();
        ASSERT_TRUE(world.simulator.pushMessage(c.what, c.payload));
        const auto& opened = world.simulator.openedURLs();
        // Compares only the URLs opened by this message, sliced after the count taken before it.
        EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(before), opened.end()), c.opened);
        EXPECT_EQ(world.topScreen(), tabs);
    }

    // A news item opens its own detail page.
    ASSERT_TRUE(world.simulator.pushMessage("news", message("StartApp", R"({"CategoryName":"新闻","CategoryID":"1003"})")));
    detail = dynamic_cast<RQNewsListViewController*>(world.topScreen());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->URLString(), "http://pages.example/phone/NewsDetail.aspx?nid=1003&apps_id=7");
    EXPECT_EQ(detail->titile(), "新闻详情");

    // The id stays the value of its own parameter.
    ASSERT_TRUE(world.simulator.pushMessage("odd id", message("StartApp", R"({"CategoryName":"产品","CategoryID":"7&apps_id=9#x"})")));
    detail = dynamic_cast<RQNewsListViewController*>(world.topScreen());
    ASSERT_NE(detail, nullptr);
    // The id is percent-encoded, so "&", "=" and "#" become %26, %3D and %23. It cannot add its
    // own apps_id or fragment.
    EXPECT_EQ(detail->URLString(), "http://pages.example/phone/ProductsDetial.aspx?pid=7%26apps_id%3D9%23x&apps_id=7");
}
