/*
 * Drives the registration and password-reset screen of a launched app through a simulator. The app
 * talks to a local content server whose replies are set per request type. SetUp stubs every
 * request to succeed, writes settings that point the app at that server, and launches with the
 * user centre as the first tab. Screens are opened by tapping the user centre's links, and fields
 * are filled by real taps and typing. The tests then read back the requests the server received,
 * alerts, stored defaults, the keychain and tab-bar visibility; a last test checks layout on its
 * own simulator without a launch.
 */
#include "account/YRKStoredPassword.h"
#include "account/YRKUsercenterViewController.h"
#include "account/registeredViewController.h"
#include "app/AppDelegate.h"
#include "app/LaunchHelpers.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Keychain.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ClosedPort.h"
#include "support/ContentServer.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using foundation::UserDefaults;
using support::Reply;
using support::Simulator;

namespace {

// The server address in the settings is this path on the stub plus a trailing "?", so every
// request lands here and the stub tells requests apart by their type parameter.
constexpr const char* apiPath = "/api/Json.aspx";
// The user centre comes first, so entry 0 of ctrlArr is the tab whose navigation controller the
// tests follow.
constexpr const char* navigationItems = R"(    <item name="用户中心" type="UserManage" bid="601" title="登录"/>
    <item name="新闻动态" type="news" bid="101" title="新闻"/>
)";
// An 11-digit number starting with 1, so it passes the phone check; the tests compare query
// strings built from its literal digits.
constexpr const char* phone = "13800138000";
// Eight ASCII letters and digits, inside the 6–15 range the password check allows.
constexpr const char* secret = "Zq7m4Rx9";
// Exact alert texts the screen shows when a check fails; tests compare them for equality, so any
// change to the wording breaks them.
constexpr const char* phoneFormat = "手机号码格式不正确，请重填";
constexpr const char* passwordFormat
    = "密码格式不正确，请重填(密码可以为纯数字、纯字母或二者组合 注意:字母区分大小写且长度在6-15位中间)";

// Wraps a text as the Text of the first entry of an "error" array, the shape the screen reads a
// reply from; text("Success") gives {"error":[{"Text":"Success"}]}. A refused request shows this
// text as its alert message.
Reply text(const char* reply)
{
    return Reply::json(std::string(R"({"error":[{"Text":")") + reply + R"("}]})");
}

class RegistrationTest : public ::testing::Test {
protected:
    // Order matters: the server must be running before its baseUrl goes into the settings, and
    // both bundle files must be written before the launch, which reads them.
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs, so no test touches a
        // half-started app.
        ASSERT_TRUE(server.start());
        // Each request type starts with a success reply; later tests override single types with
        // server.reply.
        server.reply(apiPath, "MessageAuthenticationCode", text("发送成功！"));
        server.reply(apiPath, "VerificationCode", text("Success！"));
        server.reply(apiPath, "userRegister", text("Success"));
        server.reply(apiPath, "userLogin", text("登录成功"));
        testing_app::writeSettings(sim, { { "appsid", "1088" }, { "serveripaddress", server.baseUrl() + apiPath + "?" },
            { "probehosta", "127.0.0.1" }, { "probehostb", "127.0.0.1" } });
        testing_app::writeBundleFile(sim, "myxml.xml", testing_app::navigationFile(navigationItems));
        app = std::make_shared<AppDelegate>();
        ASSERT_TRUE(sim.launch(app));
        // Lets the launch finish building its frame before the tests tap anything.
        sim.wait(1);
    }

    // Screens opened from the user centre are pushed onto this navigation controller, so its top
    // controller tells which screen is showing.
    ui::NavigationController& tabNavigation()
    {
        return *navigationControllerOf(app->ctrlArr().at(0));
    }

    // Opens the screen as the user centre does: "注册", or "忘记密码？" for a reset.
    registeredViewController& open(const char* link = "注册")
    {
        // EXPECT records the failure, and the throw then ends the test, because no reference can
        // be returned without a screen; gtest reports the exception as a failure.
        EXPECT_TRUE(sim.tapText(link));
        sim.wait(1);
        auto* screen = dynamic_cast<registeredViewController*>(tabNavigation().topViewController());
        EXPECT_TRUE(screen);
        if (!screen)
            throw std::runtime_error("the screen did not open");
        return *screen;
    }

    static ui::TextField& field(registeredViewController& screen, int tag)
    {
        // Looks the field up by the tag the screen gives it; the tag is printed if the lookup
        // fails.
        auto* found = screen.view()->viewWithTag<ui::TextField>(tag);
        EXPECT_TRUE(found) << tag;
        if (!found)
            throw std::runtime_error("missing field");
        return *found;
    }

    void typeInto(registeredViewController& screen, int tag, const std::string& typed)
    {
        auto& target = field(screen, tag);
        // The field's centre converted to window coordinates (a null target view), so the tap
        // reaches the field the way a finger would and gives it focus before typing.
        auto centre = target.convertPointToView(target.bounds().center(), nullptr);
        ASSERT_TRUE(sim.tap(centre.x, centre.y));
        ASSERT_TRUE(sim.type(typed));
    }

    // Through step 1 with a code sent to `number` and verified.
    void toStepTwo(registeredViewController& screen, const std::string& number = phone)
    {
        // Phone, code request, code, then next: the full step 1 path with the stub replies from
        // SetUp.
        typeInto(screen, registeredViewController::phoneTag, number);
        ASSERT_TRUE(sim.tapTag(registeredViewController::codeButtonTag));
        typeInto(screen, registeredViewController::codeTag, "4321");
        ASSERT_TRUE(sim.tapTag(registeredViewController::nextButtonTag));
        // No alert means both the code request and the verification passed their checks and their
        // replies.
        ASSERT_TRUE(sim.alerts().empty());
        ASSERT_FALSE(screen.LaststepView()->isHidden());
    }

    // The one alert on screen, dismissed; its message.
    std::string alertMessage()
    {
        // The alert is dismissed with its only button, so the next step starts with no alert
        // showing; "<no alert>" makes a missing alert fail the caller's comparison with readable
        // output.
        auto alerts = sim.alerts();
        EXPECT_EQ(alerts.size(), 1u);
        if (alerts.size() != 1)
            return "<no alert>";
        EXPECT_EQ(alerts[0].title, "温馨提示");
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "确定" });
        EXPECT_TRUE(sim.alertTap("确定"));
        return alerts[0].message;
    }

    // Requests the stub received at apiPath with this type, in arrival order; server.clearRequests
    // empties them.
    std::vector<support::ReceivedRequest> sent(const char* type) const { return server.requestsTo(apiPath, type); }

    // "<absent>" keeps a missing key apart from a stored empty string.
    static std::string stored(const char* key) { return UserDefaults::standard().stringForKey(key).value_or("<absent>"); }
    static std::string keychain()
    {
        return kits::Keychain::password(YRKStoredPassword::service, YRKStoredPassword::account).value_or("<none>");
    }

    static bool tabBarShown()
    {
        // The bar counts as shown only when it is not hidden and its bottom edge, in window
        // coordinates, is within the screen height; 0.5 points of slack absorbs rounding, and a
        // bar slid below the screen counts as not shown.
        auto bar = VarexTabBarController::current()->tabBar();
        auto frame = bar->convertRectToView(bar->bounds(), nullptr);
        return !bar->isHidden() && frame.maxY() <= ui::Device::current().mainScreenBounds().size.height + 0.5;
    }

    // Declared first, so the server is built before the simulator and the app and is destroyed
    // after them.
    support::ContentServer server;
    // Default device settings, with the resources directory as the bundle the settings files are
    // written into.
    Simulator sim { {}, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources" };
    std::shared_ptr<AppDelegate> app;
};

}

TEST_F(RegistrationTest, ARegistrationKeepsTheCodeNumberStoresTheAccountAndTheUserCentreLogsIn)
{
    // Capturing starts before the first step, so every log line of the flow can be searched for
    // the password at the end.
    foundation::LogCapture log;
    auto& screen = open();
    EXPECT_TRUE(sim.findView("请输入手机号"));
    typeInto(screen, registeredViewController::phoneTag, phone);
    ASSERT_TRUE(sim.tapTag(registeredViewController::codeButtonTag));
    // The number is captured when the code is requested; the tests below show that later edits of
    // the field do not change it.
    EXPECT_EQ(screen.PhonenumberContent(), phone);
    // A later edit of the phone field changes neither the number shown nor the one sent and stored.
    typeInto(screen, registeredViewController::phoneTag, "9");
    typeInto(screen, registeredViewController::codeTag, "4321");
    ASSERT_TRUE(sim.tapTag(registeredViewController::nextButtonTag));
    // Verification succeeded: step 1 is hidden and step 2 shows the captured number, not the
    // field's edited text.
    EXPECT_TRUE(screen.OnestepView()->isHidden());
    EXPECT_FALSE(screen.LaststepView()->isHidden());
    EXPECT_TRUE(sim.findView(phone));
    EXPECT_TRUE(sim.findView("请牢记您输入的手机号码，这将成为您今后登陆的唯一用户信息"));
    typeInto(screen, registeredViewController::passwordTag, secret);
    // The password field is secure: eight bullets for the eight characters of secret.
    EXPECT_TRUE(sim.findView("••••••••"));
    ASSERT_TRUE(sim.tapTag(registeredViewController::registerButtonTag));
    // Lets the register reply and the login that follows it complete.
    sim.wait(1);

    // queryText pins the parameter order and encoding of each request; params checks the decoded
    // values.
    struct Expected {
        const char* type;
        std::vector<std::pair<const char*, const char*>> params;
        const char* query;
    } expected[] = {
        { "MessageAuthenticationCode", { { "phoneNum", phone }, { "appid", "1088" } },
            "type=MessageAuthenticationCode&phoneNum=13800138000&appid=1088" },
        { "VerificationCode", { { "code", "4321" }, { "phoneNum", phone }, { "appid", "1088" } },
            "type=VerificationCode&code=4321&phoneNum=13800138000&appid=1088" },
        { "userRegister", { { "appid", "1088" }, { "phoneNum", phone }, { "password", secret } },
            "type=userRegister&appid=1088&phoneNum=13800138000&password=Zq7m4Rx9" },
    };
    // Each request type was sent exactly once, and by GET.
    for (auto& e : expected) {
        auto requests = sent(e.type);
        ASSERT_EQ(requests.size(), 1u) << e.type;
        EXPECT_EQ(requests[0].method, "GET") << e.type;
        EXPECT_EQ(requests[0].queryText, e.query);
        for (auto& [name, value] : e.params)
            EXPECT_EQ(requests[0].param(name), value) << e.type << " " << name;
    }

    // After a successful registration the number goes to defaults and the password to the
    // keychain, and the tab bar is back on screen.
    EXPECT_EQ(stored("IsAutologin"), "yes");
    EXPECT_EQ(stored("username"), phone);
    EXPECT_EQ(keychain(), secret);
    EXPECT_TRUE(tabBarShown());

    // Back in the user centre, which logged in once with the new credentials.
    auto* centre = dynamic_cast<YRKUsercenterViewController*>(tabNavigation().topViewController());
    ASSERT_TRUE(centre);
    // The user centre then logs in once with the same number and password.
    auto logins = sent("userLogin");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].param("phoneNum"), phone);
    EXPECT_EQ(logins[0].param("password"), secret);
    EXPECT_EQ(stored("loginSuccess"), "yes");
    EXPECT_TRUE(centre->UnloginView()->isHidden());

    // Writes the defaults to their file so the file itself can be searched; neither the whole
    // password nor its first five characters may appear in it, nor in any log line.
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    auto file = foundation::Sandbox::readTextFile(UserDefaults::standard().path());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find(secret), std::string::npos);
    EXPECT_EQ(file->find("Zq7m4"), std::string::npos);
    for (auto& line : log.lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(RegistrationTest, AResetUsesItsFormsAndShowsTheTabBarWhenItLeaves)
{
    // Leaving from step 1 shows the bar the opener hid.
    open("忘记密码？");
    // Opening the screen hid the tab bar.
    EXPECT_FALSE(tabBarShown());
    // Back from step 1 of a reset returns to the user centre with the bar shown again.
    ASSERT_TRUE(sim.tapText("返回"));
    sim.wait(1);
    EXPECT_TRUE(tabBarShown());
    ASSERT_TRUE(dynamic_cast<YRKUsercenterViewController*>(tabNavigation().topViewController()));

    auto& screen = open("忘记密码？");
    EXPECT_TRUE(sim.findView("找回密码"));
    EXPECT_TRUE(sim.findView("请输入您注册时所用手机号"));
    toStepTwo(screen);
    auto* button = screen.view()->viewWithTag<ui::Button>(registeredViewController::registerButtonTag);
    ASSERT_TRUE(button);
    // The step 2 button keeps the title "注册" in reset mode too.
    EXPECT_EQ(button->currentTitle(), "注册");
    typeInto(screen, registeredViewController::passwordTag, secret);
    ASSERT_TRUE(sim.tapTag(registeredViewController::registerButtonTag));
    sim.wait(1);

    auto codes = sent("MessageAuthenticationCode");
    ASSERT_EQ(codes.size(), 1u);
    // In reset mode the code request ends with types=1, while the final request carries types=2
    // right after its type.
    EXPECT_EQ(codes[0].queryText, "type=MessageAuthenticationCode&phoneNum=13800138000&appid=1088&types=1");
    auto resets = sent("userRegister");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].queryText, "type=userRegister&types=2&appid=1088&phoneNum=13800138000&password=Zq7m4Rx9");
    EXPECT_EQ(stored("username"), phone);
    EXPECT_EQ(keychain(), secret);
    EXPECT_TRUE(tabBarShown());
    // A successful reset stores the account and logs in once, as a registration does.
    EXPECT_EQ(sent("userLogin").size(), 1u);
}

TEST_F(RegistrationTest, TheBackButtonStepsBackThenLeavesARegistrationWithoutTouchingTheTabBar)
{
    auto& screen = open();
    toStepTwo(screen);
    typeInto(screen, registeredViewController::passwordTag, "abc");
    // Back in step 2 returns to step 1 on the same screen, and all three fields keep their text.
    ASSERT_TRUE(sim.tapText("返回"));
    sim.wait(1);
    EXPECT_FALSE(screen.OnestepView()->isHidden());
    EXPECT_TRUE(screen.LaststepView()->isHidden());
    EXPECT_EQ(field(screen, registeredViewController::phoneTag).text(), phone);
    EXPECT_EQ(field(screen, registeredViewController::codeTag).text(), "4321");
    EXPECT_EQ(field(screen, registeredViewController::passwordTag).text(), "abc");

    // The bar is hidden by hand; leaving a registration from step 1 leaves it hidden, unlike the
    // reset test above, where leaving showed it.
    VarexTabBarController::current()->hidesTabBar(true, false);
    ASSERT_TRUE(sim.tapText("返回"));
    sim.wait(1);
    EXPECT_TRUE(dynamic_cast<YRKUsercenterViewController*>(tabNavigation().topViewController()));
    EXPECT_FALSE(tabBarShown());
    // Leaving early stores no account.
    EXPECT_EQ(stored("username"), "");
    EXPECT_EQ(keychain(), "<none>");
}

TEST_F(RegistrationTest, OnlyElevenDigitsStartingWithOnePassThePhoneCheck)
{
    struct Case {
        const char* number;
        bool passes;
    } cases[] = {
        { "13800138000", true },
        { "19999999999", true },
        { "23800138000", false },
        { "03800138000", false },
        { "1380013800", false },
        { "138001380001", false },
        { "1380013800a", false },
        { "1380013 800", false },
        { "+8613800138", false },
        { "", false },
    };
    for (auto& c : cases) {
        // Clears the earlier cases' requests so the counts below see only this case.
        server.clearRequests();
        // A fresh screen per case; the back tap at the end of the loop returns to the user centre.
        auto& screen = open();
        typeInto(screen, registeredViewController::phoneTag, c.number);
        ASSERT_TRUE(sim.tapTag(registeredViewController::codeButtonTag));
        // A passing number is sent once and captured with no alert. A failing one, including the
        // empty string and "+8613800138", shows phoneFormat, sends no request at all, captures
        // nothing and leaves time() at 0, so no countdown starts.
        if (c.passes) {
            EXPECT_TRUE(sim.alerts().empty()) << c.number;
            ASSERT_EQ(sent("MessageAuthenticationCode").size(), 1u) << c.number;
            EXPECT_EQ(screen.PhonenumberContent(), c.number);
        } else {
            EXPECT_EQ(alertMessage(), phoneFormat) << c.number;
            EXPECT_TRUE(server.requests().empty()) << c.number;
            EXPECT_EQ(screen.PhonenumberContent(), std::nullopt) << c.number;
            EXPECT_EQ(screen.time(), 0) << c.number;
        }
        ASSERT_TRUE(sim.tapText("返回"));
        sim.wait(1);
    }
}

TEST_F(RegistrationTest, OnlySixToFifteenAsciiLettersOrDigitsPassThePasswordCheck)
{
    struct Case {
        const char* password;
        bool passes;
    } cases[] = {
        { "abc123", true },
        { "123456", true },
        { "ABCdef", true },
        { "abcdefghij12345", true },
        { "abc12", false },
        { "abcdefghij123456", false },
        { "abc_123", false },
        { "abc 123", false },
        { "abc12é", false },
        { "密码abc123", false },
        { "", false },
    };
    // One screen for all cases, already in step 2.
    auto& screen = open();
    toStepTwo(screen);
    // Every case is refused by the server, so the screen stays in step 2 for the next one.
    server.reply(apiPath, "userRegister", text("该手机号已注册"));
    // setText sets the text directly, so strings with non-ASCII characters can be tried without
    // typing them.
    auto& password = field(screen, registeredViewController::passwordTag);
    for (auto& c : cases) {
        server.clearRequests();
        password.setText(c.password);
        ASSERT_TRUE(sim.tapTag(registeredViewController::registerButtonTag));
        // A passing password reaches the server and shows its refusal text; a failing one shows
        // passwordFormat before any request. Worked bounds: "abc12" (5) and a 16-character string
        // fail, and the 15-character one passes.
        EXPECT_EQ(alertMessage(), c.passes ? "该手机号已注册" : passwordFormat) << c.password;
        EXPECT_EQ(sent("userRegister").size(), c.passes ? 1u : 0u) << c.password;
        EXPECT_FALSE(screen.LaststepView()->isHidden()) << c.password;
        // Either way the field keeps what was entered.
        EXPECT_EQ(password.text(), c.password);
    }
    // No case completed a registration, so nothing was stored.
    EXPECT_EQ(stored("username"), "");
    EXPECT_EQ(keychain(), "<none>");
}

TEST_F(RegistrationTest, TheCodeButtonCountsDownFiftyNineSecondsAlsoInStepTwo)
{
    auto& screen = open();
    auto* button = screen.view()->viewWithTag<ui::Button>(registeredViewController::codeButtonTag);
    ASSERT_TRUE(button);
    // The countdown label is the code button's last subview and stays hidden until a code is
    // requested.
    auto* label = dynamic_cast<ui::Label*>(button->subviews().back().get());
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isHidden());
    typeInto(screen, registeredViewController::phoneTag, phone);
    ASSERT_TRUE(sim.tapTag(registeredViewController::codeButtonTag));

    // While it counts, the button refuses touches but still reports itself enabled, with an empty
    // title and the zz_xhan.png background.
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->currentTitle(), "");
    EXPECT_EQ(button->currentBackgroundImage()->source(), "zz_xhan.png");
    EXPECT_FALSE(label->isHidden());
    // The count shows 59 at once and drops by one each second.
    EXPECT_EQ(label->text(), "59秒后可以重新获取验证码");
    sim.wait(1);
    EXPECT_EQ(label->text(), "58秒后可以重新获取验证码");
    // The waiting button takes no touch.
    ASSERT_TRUE(sim.tapText("58秒后可以重新获取验证码"));
    EXPECT_EQ(sent("MessageAuthenticationCode").size(), 1u);

    // Step 2 meanwhile; the countdown goes on.
    typeInto(screen, registeredViewController::codeTag, "4321");
    ASSERT_TRUE(sim.tapTag(registeredViewController::nextButtonTag));
    EXPECT_FALSE(screen.LaststepView()->isHidden());
    // Trace from the tap at t: 59 at t, 58 at t+1, 2 at t+57.5, 1 at t+58.5, finished by t+59.5.
    // The half second keeps each read away from a tick; the count runs on while step 2 is showing.
    sim.wait(56.5);
    EXPECT_EQ(label->text(), "2秒后可以重新获取验证码");
    sim.wait(1);
    EXPECT_EQ(label->text(), "1秒后可以重新获取验证码");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    sim.wait(1);
    // When the count ends, the label hides and the button takes touches again with its title and
    // back.png restored.
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->currentTitle(), "获取验证码");
    EXPECT_EQ(button->currentBackgroundImage()->source(), "back.png");

    // Back to step 1 on the same screen: the code button sends again and the count restarts at 59.
    ASSERT_TRUE(sim.tapText("返回"));
    ASSERT_TRUE(sim.tapTag(registeredViewController::codeButtonTag));
    EXPECT_EQ(sent("MessageAuthenticationCode").size(), 2u);
    EXPECT_EQ(label->text(), "59秒后可以重新获取验证码");
}

TEST_F(RegistrationTest, ARefusedOrFailedRequestShowsItsTextAndChangesNothing)
{
    // An address with nothing listening, used for the case where the server cannot be reached.
    support::ClosedPort closed;
    struct Case {
        const char* name;
        std::optional<Reply> reply; // none: the server cannot be reached
        const char* message;
    } cases[] = {
        { "refused", text("该手机号已注册"), "该手机号已注册" },
        { "not JSON", Reply::html("<html>busy</html>"), "" },
        { "no error list", Reply::json(R"({"Table":[]})"), "" },
        { "no reply", std::nullopt, "" },
    };
    auto& screen = open();
    // A code for the first number, then the phone field changes and the countdown ends.
    typeInto(screen, registeredViewController::phoneTag, phone);
    ASSERT_TRUE(sim.tapTag(registeredViewController::codeButtonTag));
    sim.wait(60);
    field(screen, registeredViewController::phoneTag).setText("13900139000");
    // Each case applies a changed copy of the launch settings; for the cases with a reply the copy
    // is unchanged, so the address is back on the stub.
    auto settings = app->XMLDict();
    for (auto& c : cases) {
        auto changed = settings;
        if (!c.reply)
            changed.set("serveripaddress", closed.baseUrl() + apiPath + "?");
        app->setXMLDict(changed);
        for (const char* type : { "MessageAuthenticationCode", "VerificationCode" }) {
            if (c.reply)
                server.reply(apiPath, type, *c.reply);
            // Verification is sent by the next button, the code request by the code button.
            int tag = std::string(type) == "VerificationCode" ? registeredViewController::nextButtonTag
                                                               : registeredViewController::codeButtonTag;
            ASSERT_TRUE(sim.tapTag(tag));
            EXPECT_EQ(alertMessage(), c.message) << c.name << " " << type;
            // A failed code request captures nothing new: the first number stays, no countdown
            // starts, step 1 stays, and the field keeps its new text.
            EXPECT_EQ(screen.PhonenumberContent(), phone) << c.name;
            EXPECT_EQ(screen.time(), 0) << c.name;
            EXPECT_FALSE(screen.OnestepView()->isHidden()) << c.name;
            EXPECT_EQ(field(screen, registeredViewController::phoneTag).text(), "13900139000") << c.name;
        }
    }

    // Step 2, then the password request fails each way.
    app->setXMLDict(settings);
    server.reply(apiPath, "VerificationCode", text("Success！"));
    ASSERT_TRUE(sim.tapTag(registeredViewController::nextButtonTag));
    ASSERT_FALSE(screen.LaststepView()->isHidden());
    typeInto(screen, registeredViewController::passwordTag, secret);
    // Each failure of the final request leaves step 2 and the password as they were and stores no
    // account; IsAutologin reads "yes" throughout, so that flag alone does not mark a finished
    // registration.
    for (auto& c : cases) {
        auto changed = settings;
        if (c.reply)
            server.reply(apiPath, "userRegister", *c.reply);
        else
            changed.set("serveripaddress", closed.baseUrl() + apiPath + "?");
        app->setXMLDict(changed);
        ASSERT_TRUE(sim.tapTag(registeredViewController::registerButtonTag));
        EXPECT_EQ(alertMessage(), c.message) << c.name;
        EXPECT_FALSE(screen.LaststepView()->isHidden()) << c.name;
        EXPECT_EQ(field(screen, registeredViewController::passwordTag).text(), secret) << c.name;
        EXPECT_EQ(stored("username"), "") << c.name;
        EXPECT_EQ(stored("IsAutologin"), "yes") << c.name;
        EXPECT_EQ(keychain(), "<none>") << c.name;
    }
}

TEST_F(RegistrationTest, VerifyingBeforeAnyCodeSendsTheAbsentNumber)
{
    auto& screen = open();
    // The phone is typed but no code is requested, so no number has been captured.
    typeInto(screen, registeredViewController::phoneTag, phone);
    // A typed "&" or "=" stays inside the code instead of adding a field.
    typeInto(screen, registeredViewController::codeTag, "43&phoneNum=1");
    ASSERT_TRUE(sim.tapTag(registeredViewController::nextButtonTag));
    auto verifications = sent("VerificationCode");
    ASSERT_EQ(verifications.size(), 1u);
    // The "&" and "=" of the code are percent-encoded as %26 and %3D, so the server decodes a
    // single code parameter; the uncaptured number goes out as the text "(null)".
    EXPECT_EQ(verifications[0].queryText, "type=VerificationCode&code=43%26phoneNum%3D1&phoneNum=(null)&appid=1088");
    EXPECT_EQ(verifications[0].param("code"), "43&phoneNum=1");

    // A server that accepts it still leaves no account to log in with.
    typeInto(screen, registeredViewController::passwordTag, secret);
    ASSERT_TRUE(sim.tapTag(registeredViewController::registerButtonTag));
    sim.wait(1);
    auto registrations = sent("userRegister");
    ASSERT_EQ(registrations.size(), 1u);
    // The registration also carries "(null)", and with no account stored, no login follows.
    EXPECT_EQ(registrations[0].param("phoneNum"), "(null)");
    EXPECT_EQ(stored("username"), "");
    EXPECT_EQ(keychain(), "<none>");
    EXPECT_TRUE(sent("userLogin").empty());
}

// Checks frames for two system versions and two screen sizes without launching the app.
TEST(RegistrationLayoutTest, FramesFollowTheSystemAndTheScreen)
{
    struct Case {
        const char* version;
        ui::ScreenMode mode;
        double header;
        double area;
        double hint;
    } cases[] = {
        { "7.0", ui::ScreenMode::Size640x1136, 55, 513, 283 },
        { "7.0", ui::ScreenMode::Size640x960, 55, 425, 195 },
        { "6.1", ui::ScreenMode::Size640x960, 35, 425, 195 },
    };
    for (auto& c : cases) {
        // A fresh simulator per case, so each version and mode applies to its own screen.
        Simulator sim({ c.version, c.mode }, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources");
        auto screen = registeredViewController::create();
        // The screen is built directly in registration mode and shown inside a navigation
        // controller.
        screen->setRequstType("register");
        sim.showController(ui::NavigationController::create(screen));
        auto& root = *screen->view();
        auto frameOf = [&](int tag) {
            auto* view = root.viewWithTag(tag);
            return view ? view->frame() : graphics::Rect {};
        };
        // The screen's own header bar is the root view's first subview.
        auto* navbar = root.subviews().front().get();
        EXPECT_EQ(navbar->frame(), (graphics::Rect { 0, 0, 320, c.header })) << c.version;
        EXPECT_EQ(screen->OnestepView()->frame(), (graphics::Rect { 0, c.header, 320, c.area })) << c.version;
        EXPECT_EQ(screen->LaststepView()->frame(), (graphics::Rect { 0, c.header, 320, c.area })) << c.version;
        // The phone field's container starts right under the header, 10 points in from each side.
        EXPECT_EQ(root.viewWithTag(registeredViewController::phoneTag)->superview()->frame(),
            (graphics::Rect { 10, c.header, 300, 30 })) << c.version;
        // These frames are the same in every case, whatever the header height.
        EXPECT_EQ(frameOf(registeredViewController::codeButtonTag), (graphics::Rect { 10, 100, 300, 44 }));
        EXPECT_EQ(frameOf(registeredViewController::nextButtonTag), (graphics::Rect { 10, 240, 300, 44 }));
        EXPECT_EQ(frameOf(registeredViewController::registerButtonTag), (graphics::Rect { 10, 150, 300, 44 }));
        EXPECT_EQ(frameOf(registeredViewController::passwordTag), (graphics::Rect { 70, 50, 220, 20 }));
        auto hint = screen->LaststepView()->subviews().back();
        EXPECT_EQ(hint->frame(), (graphics::Rect { 0, 230, 320, c.hint })) << c.version;
        auto* password = root.viewWithTag<ui::TextField>(registeredViewController::passwordTag);
        // The password is secure, the phone field uses the number pad, and the code field has a
        // placeholder.
        EXPECT_TRUE(password->isSecureTextEntry());
        EXPECT_EQ(root.viewWithTag<ui::TextField>(registeredViewController::phoneTag)->keyboardType(),
            ui::KeyboardType::NumberPad);
        EXPECT_EQ(root.viewWithTag<ui::TextField>(registeredViewController::codeTag)->placeholder(), "请输入验证码");
    }
}
