/*
 * Drives the launched app on a simulated phone against a local content server, to check the
 * launch's version check and its splash advert. Each test builds a SplashWorld, whose constructor
 * writes the settings, the installed version and the default replies. Tests then change replies,
 * host reachability or the installed version and call launch() again. After each launch they read
 * back alerts, opened addresses, the view tree, the request log and the stored advert defaults.
 * Only the first launch() starts the app afresh; later calls relaunch it on the same home, so what
 * one launch stores is what the next one finds. A reply must be set before the launch that should
 * see it.
 */
#include "LaunchHelpers.h"

#include "platform/foundation/JsonWriter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "support/ContentServer.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;
using foundation::UserDefaults;
using foundation::Value;
using support::Reply;
using namespace testing_app;

namespace {

// The two probe hosts named in the settings; tests switch their reachability through setReachable
// to steer which requests a launch makes.
const char* hostA = "probe-a.test";
const char* hostB = "probe-b.test";

// Encodes a 4 by 4 picture of one colour as PNG bytes in a string, so a test can serve it and
// compare it with what the app stored. A failed encode fails the expectation and gives an empty
// string.
std::string png(const graphics::Color& color)
{
    auto bytes = graphics::Image::solid({ 4, 4 }, color)->encodePng();
    EXPECT_TRUE(bytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Builds the version reply's JSON: a Table array with one row holding the given version, a fixed
// Lowestversion and the url name the install link is built from. For example, versionReply("1.1")
// makes the upgrade button lead to a manifest named portal-ent.plist.
std::string versionReply(const std::string& version)
{
    return foundation::toJson(Dictionary { { "Table", Array { Dictionary {
        { "version", version }, { "Lowestversion", "1.0" }, { "url", "portal-ent" } } } } });
}

// One phone and one content server for a sequence of launches on the same home: the settings name the server
// and two probe hosts, the server answers the version request and names the advert picture.
class SplashWorld {
public:
    // server is declared before simulator, so it is built first; simulator gets an empty device
    // profile and the launch fixture.
    SplashWorld()
        : simulator({}, launchFixture())
    {
        EXPECT_TRUE(server.start());
        setReachable(hostA, true);
        setReachable(hostB, true);
        writeSettings(simulator, {
            { "appsid", "7abc" },
            { "serveripaddress", server.url("/api.aspx?") },
            { "phoneipaddress", server.url("/phone") },
            { "probehosta", hostA },
            { "probehostb", hostB },
            { "installmanifestaddress", "https://install.example" },
            { "pushappid", "pushid" },
            { "pushappkey", "pushkey" },
            { "pushappsecret", "pushsecret" },
        });
        // Installed 1.0 against a reply of 1.0, so the default launch offers no update.
        setInstalledVersion("1.0");
        server.reply("/api.aspx", "app", Reply::json(versionReply("1.0")));
        // The default advert address is the literal text "(null)". It does not start with a slash,
        // so nameAdvert puts it into iconurl unchanged.
        nameAdvert("(null)");
    }

    void setReachable(const std::string& host, bool reachable)
    {
        // true maps to reachable over WiFi, false to not reachable.
        simulator.device().setReachability(host, reachable ? net::NetworkStatus::ReachableViaWiFi : net::NetworkStatus::NotReachable);
    }
    void setInstalledVersion(const std::string& version)
    {
        // Each call writes the whole plist anew with only the short version string; for example
        // "1.10" becomes <string>1.10</string>.
        writeBundleFile(simulator, "Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleShortVersionString</key><string>" + version + "</string></dict></plist>\n");
    }
    // The address the advert request answers with ("iconurl" of its first row), under the server or as given.
    void nameAdvert(const std::string& address)
    {
        // A path starting with a slash becomes an address on this server, for example "/ad/a.png";
        // any other text goes into iconurl as given. The row's id is always 12.
        server.reply("/api.aspx", "image", Reply::json(foundation::toJson(Dictionary { { "Table", Array { Dictionary {
            { "id", 12 }, { "iconurl", address.starts_with("/") ? server.url(address) : address } } } } })));
    }

    // Launches as the process would start anew; the first call is the very first launch.
    std::shared_ptr<AppDelegate> launch()
    {
        // Resets the alert presenter and clears the server's request log, so the alerts and
        // request counts read afterwards belong to this launch alone.
        ui::AlertPresenter::reset();
        server.clearRequests();
        // The first call uses launchApp and every later one uses relaunchApp on the same
        // simulator, which is how a picture stored by one launch reaches the next.
        app = m_launched ? relaunchApp(simulator) : launchApp(simulator);
        m_launched = true;
        return app;
    }

    // The frame counts as shown once the window has a root view controller; while the advert is on
    // screen there is none.
    bool frameShown() const { return simulator.window()->rootViewController() != nullptr; }
    // Adpicture holds the name of the advert picture; "none" means there is no entry.
    std::string storedName() const { return UserDefaults::standard().stringForKey("Adpicture").value_or("none"); }
    std::string storedPicture() const
    {
        // OldAdpicture holds the stored picture bytes, returned as a string for byte comparison,
        // or "none" when absent.
        auto data = UserDefaults::standard().dataForKey("OldAdpicture");
        return data ? std::string(data->begin(), data->end()) : "none";
    }
    // Counts requests to one path since launch() last cleared the log.
    std::size_t downloads(const std::string& path) const { return server.requestsTo(path).size(); }

    // Built before simulator and destroyed after it.
    support::ContentServer server;
    support::Simulator simulator;
    std::shared_ptr<AppDelegate> app;

private:
    // False until the first launch() call.
    bool m_launched = false;
};

}

TEST(SplashAdvertTests, VersionCheckComparesPartByPartAndOffersTheInstallLink)
{
    SplashWorld world;
    world.launch();
    EXPECT_TRUE(world.server.requestsTo("/api.aspx", "app").empty()) << "the first launch checks nothing";

    // Each case sets the installed version and the reply; alertVersion is the version the alert
    // must name. The parts are compared as numbers: "1.9" against "1.10" alerts because 9 < 10.
    // "1.2" against "1.1.5" does not, because 2 > 1. "1.0" against "1.0.0" does not alert either,
    // and a JSON number 1.5 is offered as "1.5".
    const struct {
        const char* installed;
        std::string reply;
        const char* alertVersion; // nullptr: no alert
    } cases[] = {
        { "1.0", versionReply("1.1"), "1.1" },
        { "1.10", versionReply("2.0"), "2.0" },
        { "1.2", versionReply("1.1.5"), nullptr },
        { "2.0", versionReply("1.10"), nullptr },
        { "1.0", versionReply("1.0.0"), nullptr },
        { "1.9", versionReply("1.10"), "1.10" },
        { "1.0", R"({"Table":[{"version":1.5,"url":"n"}]})", "1.5" },
        { "1.0", R"({"Table":[]})", nullptr },
        { "1.0", R"({"Table":[{"url":"n"}]})", nullptr },
        { "1.0", R"({"Table":[{"version":null}]})", nullptr },
        { "1.0", R"j({"Table":[{"version":"(null)"}]})j", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " against " + c.reply);
        world.setInstalledVersion(c.installed);
        world.server.reply("/api.aspx", "app", Reply::json(c.reply));
        auto app = world.launch();

        // Exactly one version request per launch, and its query carries id=7 although the
        // settings' appsid is "7abc".
        auto requests = world.server.requestsTo("/api.aspx", "app");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].queryText, "type=app&id=7");
        // jsonoObj holds the parsed reply even when no alert comes, for example with an empty
        // Table.
        EXPECT_TRUE(app->jsonoObj().isDictionary());
        auto alerts = world.simulator.alerts();
        if (!c.alertVersion) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        // The whole alert is compared: kind, title, a message ending in the offered version, both
        // buttons in order, and tag 102.
        EXPECT_EQ(alerts[0], (ui::AlertSnapshot { ui::AlertKind::Alert, "通知", std::string("更新啦,最新的版本") + c.alertVersion,
                                 { "下次提醒", "升级" }, 102 }));
    }

    // "下次提醒" only closes; "升级" leaves for the enterprise install link of the reply's manifest.
    world.setInstalledVersion("1.0");
    world.server.reply("/api.aspx", "app", Reply::json(versionReply("1.1")));
    world.launch();
    ASSERT_TRUE(world.simulator.alertTap("下次提醒"));
    EXPECT_TRUE(world.simulator.alerts().empty());
    EXPECT_TRUE(world.simulator.openedURLs().empty());
    // The relaunch offers the same update again, so the second button can be tapped.
    world.launch();
    ASSERT_TRUE(world.simulator.alertTap("升级"));
    EXPECT_EQ(world.simulator.openedURLs(),
        (std::vector<std::string> { "itms-services://?action=download-manifest&url=https://install.example/download/ipa/portal-ent.plist" }));
}

TEST(SplashAdvertTests, UnreachableHostAStillAsksAndAReplyThatIsNoJsonLeavesNoAnswer)
{
    SplashWorld world;
    world.launch();
    // Only host A becomes unreachable, and only after the first launch; the version request still
    // goes out and gets its answer.
    world.setReachable(hostA, false);
    world.server.reply("/api.aspx", "app", Reply::json(versionReply("1.1")));
    auto app = world.launch();
    EXPECT_EQ(world.server.requestsTo("/api.aspx", "app").size(), 1u);
    EXPECT_TRUE(app->jsonoObj().isDictionary());
    auto alerts = world.simulator.alerts();
    // Two alerts: the update offer first, then the network error alert with tag 0.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].message, "更新啦,最新的版本1.1");
    EXPECT_EQ(alerts[1], (ui::AlertSnapshot { ui::AlertKind::Alert, "通知", "网络错误", { "退出", "查看" }, 0 }));
    // Neither button quits or opens anything.
    ASSERT_TRUE(world.simulator.alertTap("查看"));
    // Tapping "查看" closes the error alert and leaves the update alert, which "下次提醒" then closes.
    ASSERT_TRUE(world.simulator.alertTap("下次提醒"));
    world.launch();
    ASSERT_TRUE(world.simulator.alertTap("退出"));
    EXPECT_TRUE(world.simulator.openedURLs().empty());
    EXPECT_TRUE(world.frameShown());

    // Replies that give no usable JSON dictionary: an HTML page, a top-level array, a 404, and a
    // good body under status 500 or 404. Each must leave jsonoObj absent and show no alert. Host A
    // is made reachable again on each pass.
    for (const Reply& reply : { Reply::text("<html>busy</html>"), Reply::json("[1,2]"), Reply::notFound(),
             Reply::json(versionReply("1.1")).withStatus(500), Reply::json(versionReply("1.1")).withStatus(404) }) {
        SCOPED_TRACE(reply.body + " " + std::to_string(reply.statusCode));
        world.setReachable(hostA, true);
        world.server.reply("/api.aspx", "app", reply);
        app = world.launch();
        EXPECT_TRUE(app->jsonoObj().isAbsent());
        EXPECT_TRUE(world.simulator.alerts().empty());
        EXPECT_TRUE(world.frameShown()) << "no picture stored: the frame goes in at once";
    }
}

TEST(SplashAdvertTests, EachLaunchShowsThePictureAnEarlierLaunchStored)
{
    SplashWorld world;
    const std::string a = png(graphics::Color::red());
    const std::string b = png(graphics::Color::blue());
    world.server.reply("/ad/a.png", Reply::bytes(a, "image/png"));
    world.server.reply("/ad/b.png", Reply::bytes(b, "image/png"));
    // The view-tree pieces of the ImageView that shows advert A or B over the full 320 by 568
    // frame.
    const std::string advertA = "\"class\":\"ImageView\",\"frame\":[0,0,320,568],\"image\":\"a.png\"";
    const std::string advertB = "\"class\":\"ImageView\",\"frame\":[0,0,320,568],\"image\":\"b.png\"";

    const struct {
        const char* what;
        std::string advertAddress;
        std::string shown; // a piece of the tree while the advert shows; empty: the frame at once
        std::size_t downloadsA;
        std::size_t downloadsB;
        std::string storedName;
        std::string storedPicture;
        // The kong value the launch leaves in the defaults; only the .gif launch sets it true.
        bool kong;
    } launches[] = {
        { "1: the first launch stores A", "/ad/a.png", "", 1, 0, "a.png", a, false },
        { "2: A shown, nothing fetched", "/ad/a.png", advertA, 0, 0, "a.png", a, false },
        { "3: A shown while B is fetched", "/ad/b.png", advertA, 0, 1, "b.png", b, false },
        { "4: B shown", "/ad/b.png", advertB, 0, 0, "b.png", b, false },
        { "5: a .gif counts as no picture", "/ad/c.gif", "", 0, 0, "b.png", b, true },
    };
    for (const auto& l : launches) {
        SCOPED_TRACE(l.what);
        world.nameAdvert(l.advertAddress);
        world.launch();
        if (l.shown.empty()) {
            EXPECT_TRUE(world.frameShown());
        } else {
            EXPECT_FALSE(world.frameShown());
            EXPECT_NE(world.simulator.tree().find(l.shown), std::string::npos) << world.simulator.tree();
            // The advert stays four seconds: it is still up at 3.9 s and replaced by the frame at
            // 4.0 s.
            world.simulator.wait(3.9);
            EXPECT_FALSE(world.frameShown());
            world.simulator.wait(0.1);
            ASSERT_TRUE(world.frameShown());
            EXPECT_EQ(world.simulator.tree().find(l.shown), std::string::npos) << "the advert leaves with the frame";
        }
        EXPECT_EQ(world.downloads("/ad/a.png"), l.downloadsA);
        EXPECT_EQ(world.downloads("/ad/b.png"), l.downloadsB);
        EXPECT_EQ(world.storedName(), l.storedName);
        EXPECT_EQ(world.storedPicture(), l.storedPicture);
        EXPECT_EQ(UserDefaults::standard().boolForKey("kong"), l.kong);
    }

    // Offline after a launch that found no picture: straight to the frame although B is stored.
    world.server.reply("/api.aspx", "app", Reply::notFound());
    world.launch();
    EXPECT_TRUE(world.frameShown());
    // Offline after a launch that found one: the stored picture, 480 points high on the short screen.
    world.server.reply("/api.aspx", "app", Reply::json(versionReply("1.0")));
    world.nameAdvert("/ad/b.png");
    world.launch();
    // The 640x960 screen mode, set before the offline launch, gives the stored picture a 320 by
    // 480 frame.
    world.simulator.device().setScreenMode(ui::ScreenMode::Size640x960);
    world.server.reply("/api.aspx", "app", Reply::notFound());
    world.launch();
    EXPECT_NE(world.simulator.tree().find("\"class\":\"ImageView\",\"frame\":[0,0,320,480],\"image\":\"b.png\""), std::string::npos)
        << world.simulator.tree();
    // launch() cleared the log, so this counts only the last launch: its version request, and no
    // advert request.
    EXPECT_EQ(world.downloads("/api.aspx"), 1u) << "offline launches fetch no advert address";
}

TEST(SplashAdvertTests, AFailedDownloadStoresNoPictureAndTheNextLaunchFetchesAgain)
{
    SplashWorld world;
    // The server has no reply for this path, so the download fails.
    world.nameAdvert("/ad/missing.jpg");
    world.launch();
    EXPECT_EQ(world.downloads("/ad/missing.jpg"), 1u);
    // The name is stored even though no bytes are.
    EXPECT_EQ(world.storedName(), "missing.jpg");
    EXPECT_EQ(world.storedPicture(), "none");

    world.launch();
    EXPECT_TRUE(world.frameShown());
    // The log was cleared at launch, so a count of 1 means the second launch fetched the picture
    // again.
    EXPECT_EQ(world.downloads("/ad/missing.jpg"), 1u);

    // The advert download asks probe host B first.
    world.setReachable(hostB, false);
    world.launch();
    EXPECT_EQ(world.downloads("/ad/missing.jpg"), 0u);
    EXPECT_EQ(world.server.requestsTo("/api.aspx", "image").size(), 1u) << "only the display's own request";
}

TEST(SplashAdvertTests, AnAdvertAddressTheServerDoesNotAnswerInTimeLeavesTheLaunchWithoutAdvert)
{
    SplashWorld world;
    world.server.reply("/ad/a.png", Reply::bytes(png(graphics::Color::red()), "image/png"));
    world.launch();
    // Created after the first launch, so only the launches after it run with the shortened request
    // limit.
    ShortRequestTimeouts shortTimeouts;
    // It would name a picture, but far beyond the launch's shortened limit.
    world.nameAdvert("/ad/a.png");
    // hungReplyDelay holds the advert address reply back far beyond that limit.
    world.server.delay("/api.aspx", "image", support::hungReplyDelay);
    world.launch();
    EXPECT_TRUE(world.frameShown());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("kong")) << "no advert address came";
    EXPECT_EQ(world.downloads("/ad/a.png"), 0u);
}

TEST(SplashAdvertTests, TheVersionReplyAndTheAdvertAddressShareTheLaunchsLimit)
{
    SplashWorld world;
    world.launch();
    // The launch's limit twice as long (10 s): the version reply comes after 6.5 s, the advert address never.
    // Each with a limit of its own, the first screen would wait 16.5 s; sharing one, 10 s and the launch's own work.
    // 13.5 s leaves 3.5 s for that work on a loaded machine and still lies 3 s below the fault.
    ShortRequestTimeouts longerTimeouts(2);
    world.server.reply("/api.aspx", "app", Reply::json(versionReply("1.0")));
    world.server.delay("/api.aspx", "app", 6.5);
    world.nameAdvert("/ad/a.png");
    world.server.delay("/api.aspx", "image", 60);
    std::shared_ptr<AppDelegate> app;
    // secondsHeld measures how long the launch call blocks.
    const double held = secondsHeld([&] { app = world.launch(); });
    EXPECT_TRUE(app->jsonoObj().isDictionary()) << "the version reply came within the limit";
    EXPECT_EQ(world.server.requestsTo("/api.aspx", "image").size(), 1u);
    EXPECT_TRUE(world.frameShown());
    // At least the 6.5 s version delay. The upper bound lies below the 16.5 s that separate limits
    // would take.
    EXPECT_GE(held, 6.5);
    EXPECT_LT(held, 13.5);
}

TEST(SplashAdvertTests, AVersionReplyThatNamesNoVersionOffersNothing)
{
    SplashWorld world;
    world.launch();
    // Bodies that are not JSON or are cut short, lack a row or a version, or give a version that
    // is null, a dictionary, empty text or 100000 nines. None may alert or keep the frame from
    // showing.
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        { "page", "<html><body>busy</body></html>" },
        { "truncated", R"({"Table":[{"version":"2.0","url":"n")" },
        { "no row", R"({"Table":[]})" },
        { "empty", "{}" },
        { "table is a text", R"({"Table":"x"})" },
        { "top-level array", R"([{"version":"2.0"}])" },
        { "null", R"({"Table":[{"version":null}]})" },
        { "dictionary", R"({"Table":[{"version":{"a":1}}]})" },
        { "empty text", R"({"Table":[{"version":""}]})" },
        { "100000 characters", R"({"Table":[{"version":")" + std::string(100000, '9') + R"("}]})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.server.reply("/api.aspx", "app", Reply::json(c.reply));
        world.launch();
        EXPECT_EQ(world.server.requestsTo("/api.aspx", "app").size(), 1u);
        EXPECT_TRUE(world.simulator.alerts().empty());
        EXPECT_TRUE(world.frameShown());
    }
    // The longest version still offered.
    const std::string longest = "9." + std::string(30, '1');
    world.server.reply("/api.aspx", "app", Reply::json(versionReply(longest)));
    world.launch();
    auto alerts = world.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "更新啦,最新的版本" + longest);
}

TEST(SplashAdvertTests, OnlyAPictureIsStoredAndAStoredAdvertThatDoesNotDecodeIsSetAside)
{
    SplashWorld world;
    const std::string page = "<html><body>maintenance</body></html>";
    const std::string a = png(graphics::Color::red());
    // The picture's address first answers with an HTML page instead of PNG bytes.
    world.server.reply("/ad/a.png", Reply::html(page));
    world.nameAdvert("/ad/a.png");
    world.launch();
    EXPECT_EQ(world.downloads("/ad/a.png"), 1u);
    EXPECT_EQ(world.storedPicture(), "none") << "a page under the picture's name is no picture";
    world.launch();
    EXPECT_TRUE(world.frameShown());
    EXPECT_EQ(world.downloads("/ad/a.png"), 1u) << "nothing stored: fetched again";

    // What an earlier version stored: the same page under the name the server still gives.
    world.server.reply("/ad/a.png", Reply::bytes(a, "image/png"));
    // Each pass plants the page bytes as the stored picture under the name a.png, with kong false,
    // and then launches with the version request answered (online) or failed (offline).
    for (bool online : { true, false }) {
        SCOPED_TRACE(online ? "online" : "offline");
        world.server.reply("/api.aspx", "app", online ? Reply::json(versionReply("1.0")) : Reply::notFound());
        UserDefaults::standard().setObject(foundation::Data(page.begin(), page.end()), "OldAdpicture");
        UserDefaults::standard().setObject("a.png", "Adpicture");
        UserDefaults::standard().setObject(false, "kong");
        // Flushes the planted defaults before the launch reads them.
        UserDefaults::standard().synchronize();
        world.launch();
        EXPECT_TRUE(world.frameShown()) << "no empty picture over the screen";
        // The bytes that did not decode are moved to OldAdpicture.damaged.
        auto aside = UserDefaults::standard().dataForKey("OldAdpicture.damaged");
        EXPECT_EQ(aside ? std::string(aside->begin(), aside->end()) : "none", page);
        // Online, the launch goes on as without an advert: it fetches the picture, which is good now.
        EXPECT_EQ(world.downloads("/ad/a.png"), online ? 1u : 0u);
        EXPECT_EQ(world.storedPicture(), online ? a : "none");
        // Removed so the offline pass starts without the online pass's copy.
        UserDefaults::standard().removeObject("OldAdpicture.damaged");
    }
}
