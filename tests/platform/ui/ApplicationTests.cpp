/*
 * Checks the shared Application against a simulated device. It covers which URLs it can open, the
 * record of every URL it was asked to open, and remote-notification registration answered later on
 * the run loop. It also covers the order in which lifecycle events reach its delegate, plus how
 * the simulated device reads its system version and maps screen modes to main-screen bounds. Each
 * test works through the fixture's simulator and recording delegate.
 */
#include "platform/ui/Application.h"

#include "platform/driver/DeviceDriver.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using ui::Application;
using Log = std::vector<std::string>;

namespace {

// Appends one entry per callback so tests can compare the exact order of calls; the token callback
// also keeps the bytes it was given.
struct RecordingDelegate : ui::ApplicationDelegate {
    Log log;
    foundation::Data token;
    bool didFinishLaunchingWithOptions(Application&, const foundation::Value& options) override
    {
        // describe formats the launch option under key "k", giving "launch v" for the options
        // passed in the registration test.
        log.push_back("launch " + describe(options["k"]));
        return true;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const foundation::Data& bytes) override
    {
        log.push_back("token");
        token = bytes;
    }
    void didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string& error) override
    {
        log.push_back("failed " + error);
    }
    void applicationWillResignActive(Application&) override { log.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { log.push_back("foreground"); }
    void applicationDidBecomeActive(Application&) override { log.push_back("active"); }
    bool handleOpenURL(Application&, const std::string& url) override
    {
        log.push_back("open " + url);
        return true;
    }
};

class ApplicationTests : public ::testing::Test {
protected:
    // Every call returns the same shared instance.
    Application& app() { return Application::sharedApplication(); }

    support::Simulator sim;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ApplicationTests, OpenURLRecordsEveryAddressAndAnswersByScheme)
{
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is matched regardless of case, so HTTP opens; an unregistered scheme, text
    // without a scheme and the empty string cannot be opened.
    const Case cases[] = {
        { "telprompt://12345", true },
        { "tel://12345", true },
        { "HTTP://example.com/a", true },
        { "itms-services://?action=download-manifest&url=https://x/m.plist", true },
        { "mailto:a@b.c", true },
        { "weixin://app", false },
        { "no scheme here", false },
        { "", false },
    };
    Log expected;
    for (const auto& c : cases) {
        EXPECT_EQ(app().canOpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(app().openURL(c.url), c.opens) << c.url;
        // Every URL is expected in the record, including ones that failed to open.
        expected.push_back(c.url);
    }
    EXPECT_EQ(app().openedURLs(), expected);

    // Registering the scheme in mixed case lets the lower-case URL open.
    sim.device().addOpenableScheme("WeiXin");
    EXPECT_TRUE(app().canOpenURL("weixin://app"));
}

TEST_F(ApplicationTests, RemoteRegistrationAnswersOnTheRunLoopWithTheDeviceToken)
{
    sim.launch(delegate, foundation::Dictionary { { "k", "v" } });
    // Launching calls the launch callback and then reports the app active.
    EXPECT_EQ(delegate->log, (Log { "launch v", "active" }));
    delegate->log.clear();

    sim.device().setPushToken({ 0xde, 0xad, 0xbe, 0xef });
    app().registerForRemoteNotificationTypes(ui::RemoteNotificationType::Badge | ui::RemoteNotificationType::Sound
        | ui::RemoteNotificationType::Alert);
    EXPECT_TRUE(delegate->log.empty()) << "the answer comes later";
    // Badge, Sound and Alert combined read back as 7.
    EXPECT_EQ(static_cast<unsigned>(app().enabledRemoteNotificationTypes()), 7u);
    // Waiting zero seconds lets the run loop deliver the queued answer.
    sim.wait(0);
    EXPECT_EQ(delegate->log, (Log { "token" }));
    EXPECT_EQ(delegate->token, (foundation::Data { 0xde, 0xad, 0xbe, 0xef }));

    // With an error set, the next registration reports that text instead of a token.
    sim.device().setPushRegistrationError("no push entitlement");
    app().registerForRemoteNotificationTypes(ui::RemoteNotificationType::Alert);
    sim.wait(0);
    EXPECT_EQ(delegate->log, (Log { "token", "failed no push entitlement" }));

    app().registerForRemoteNotificationTypes(ui::RemoteNotificationType::Alert);
    app().reset();
    // The delegate is set again after reset so that a pending answer, had it survived, would still
    // have had a receiver.
    app().setDelegate(delegate);
    sim.wait(0);
    EXPECT_EQ(delegate->log, (Log { "token", "failed no push entitlement" })) << "a reset drops answers still pending";
}

TEST_F(ApplicationTests, DeviceEventsReachTheDelegateInOrder)
{
    sim.launch(delegate);
    delegate->log.clear();
    app().enterBackground();
    EXPECT_EQ(app().applicationState(), ui::ApplicationState::Background);
    app().enterForeground();
    // The incoming URL is handed to handleOpenURL, and its true result comes back.
    EXPECT_TRUE(app().openIncomingURL("wx123://pay", "com.tencent.xin"));
    EXPECT_EQ(delegate->log, (Log { "resign", "background", "foreground", "active", "open wx123://pay" }));
    EXPECT_EQ(app().applicationState(), ui::ApplicationState::Active);
}

TEST_F(ApplicationTests, DeviceReadsItsVersionAndScreen)
{
    struct Case {
        const char* version;
        int major;
        double number;
    };
    // "10.2" gives a major version of 1, so the major is not the whole leading number, while the
    // number keeps one decimal: "6.1.3" gives 6.1; the empty version gives 0 for both.
    for (const Case& c : { Case { "7.0", 7, 7.0 }, Case { "6.1.3", 6, 6.1 }, Case { "10.2", 1, 10.2 }, Case { "", 0, 0 } }) {
        sim.device().setSystemVersion(c.version);
        EXPECT_EQ(sim.device().majorSystemVersion(), c.major) << c.version;
        EXPECT_DOUBLE_EQ(sim.device().systemVersionNumber(), c.number) << c.version;
    }
    struct Screen {
        ui::ScreenMode mode;
        double height;
        bool hasMode;
    };
    for (const Screen& s : { Screen { ui::ScreenMode::Size640x1136, 568, true }, Screen { ui::ScreenMode::Size640x960, 480, true },
             Screen { ui::ScreenMode::None, 480, false } }) {
        sim.device().setScreenMode(s.mode);
        // The width stays 320; only the height follows the mode, and the None mode gives the 480
        // height.
        EXPECT_EQ(sim.device().mainScreenBounds(), graphics::Rect(0, 0, 320, s.height));
        EXPECT_EQ(sim.device().hasScreenMode(), s.hasMode);
    }
}

}
