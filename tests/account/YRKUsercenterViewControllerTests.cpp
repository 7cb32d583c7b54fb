/*
 * Tests the user centre screen against a local content server. SetUp starts the server and serves
 * a 4×4 PNG avatar and a successful login reply. It then writes a settings file that points both
 * service addresses at the server, plus a navigation file whose first tab is the user centre; both
 * must exist before launch() creates the app delegate. Each test drives the screen through
 * simulator taps and typing. It then checks the requests the server received, the values kept in
 * UserDefaults and the keychain, and which views are shown. tabScreen returns the tab's own
 * screen, while pushFresh pushes a new instance as the settings menu does; several tests rely on
 * the difference between the two.
 */
#include "account/YRKStoredPassword.h"
#include "account/YRKUsercenterViewController.h"
#include "account/registeredViewController.h"
#include "app/AppDelegate.h"
#include "app/LaunchHelpers.h"
#include "content/YRKCollectViewController.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/kits/ImagePicker.h"
#include "platform/kits/Keychain.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/driver/DeviceDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ClosedPort.h"
#include "support/ContentServer.h"
#include "support/Simulator.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using foundation::UserDefaults;
using foundation::Value;
using support::Reply;
using support::Simulator;

namespace {

constexpr const char* apiPath = "/api/Json.aspx";
constexpr const char* userPath = "/user/Default.aspx";
constexpr const char* phone = "13800138000";
// Characters that would cut or extend a query if they were not escaped on their own.
constexpr const char* password = "Pw-31415&x=1#y?";

// The avatar address is inserted verbatim, so each caller chooses its quoting. The result sits in
// the "error" list even on success, and SentCost is null, which the login stores as an empty
// string.
std::string successReply(const std::string& avatarAddress)
{
    return R"({"error":[{"Text":"登录成功","UserID":77,"SentCost":null,"ExpressName":"顺丰","ExpressID":"SF1",)"
           R"("SentTime":"2024-05-01","nickName":"小明","userHeadImg":")"
        + avatarAddress + R"("}]})";
}

// Each pixel's rgba value is split into four bytes, highest first: 0x336699ff gives 33 66 99 ff.
// An encoding failure yields an empty string.
std::string pngBytes(int width, int height, std::uint32_t rgba)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        for (int shift : { 24, 16, 8, 0 })
            pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
    auto png = graphics::Image(width, height, std::move(pixels)).encodePng();
    return png ? std::string(png->begin(), png->end()) : std::string();
}

class UsercenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The served bytes are kept so tests can compare them with what the login stores under
        // imgdata.
        avatar = pngBytes(4, 4, 0x336699ff);
        server.reply("/avatar.png", Reply::bytes(avatar, "image/png"));
        // The address arrives wrapped in doubled single quotes, which the login must strip before
        // it downloads the avatar.
        server.reply(apiPath, "userLogin", Reply::json(successReply("''" + server.url("/avatar.png") + "''")));
        writeBundleFile("strings.xml", settingsFile(server.baseUrl()));
        // The user centre is listed first, so ctrlArr().at(0) is its tab.
        writeBundleFile("myxml.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<navigation>
    <item name="用户中心" type="UserManage" bid="601" title="登录"/>
    <item name="新闻动态" type="news" bid="101" title="新闻"/>
</navigation>
)");
    }

    static std::string settingsFile(const std::string& base)
    {
        // The API address ends in "?" so the query is appended to it directly.
        return R"(<?xml version="1.0" encoding="utf-8"?>
<resources>
    <string name="appsid">1088</string>
    <string name="serveripaddress">)" + base + apiPath + R"(?</string>
    <string name="userserviceaddress">)" + base + R"(/user</string>
    <string name="probehosta">127.0.0.1</string>
    <string name="probehostb">127.0.0.1</string>
</resources>
)";
    }

    void writeBundleFile(const std::string& name, const std::string& contents)
    {
        // Truncating the file replaces whatever an earlier run wrote; binary mode keeps the bytes
        // exactly as given.
        std::ofstream(sim.bundle() / name, std::ios::binary | std::ios::trunc) << contents;
    }

    void launch()
    {
        // Each launch makes a new delegate; the wait lets the first screen appear and any
        // automatic login finish.
        app = std::make_shared<AppDelegate>();
        ASSERT_TRUE(sim.launch(app));
        sim.wait(1);
    }

    YRKUsercenterViewController& tabScreen()
    {
        auto navigation = navigationControllerOf(app->ctrlArr().at(0));
        // The root of the first tab's navigation stack is the user centre; the reference cast
        // throws if it is anything else.
        return dynamic_cast<YRKUsercenterViewController&>(*navigation->viewControllers().front());
    }

    // As the settings menu opens the user centre: a new screen on the tab container's navigation controller.
    std::shared_ptr<YRKUsercenterViewController> pushFresh()
    {
        auto screen = YRKUsercenterViewController::create();
        VarexTabBarController::current()->navigationController()->pushViewController(screen, true);
        sim.wait(1);
        return screen;
    }

    bool tapView(const ui::View& view)
    {
        // The centre is converted to window coordinates, because the simulator taps at screen
        // points.
        auto centre = view.convertPointToView(view.bounds().center(), nullptr);
        return sim.tap(centre.x, centre.y);
    }

    void typeInto(const ui::TextField& field, const std::string& text)
    {
        // The tap focuses the field, so the typed text goes into it.
        ASSERT_TRUE(tapView(field));
        ASSERT_TRUE(sim.type(text));
    }

    void fillForm(YRKUsercenterViewController& screen, const std::string& name, const std::string& secret)
    {
        typeInto(*screen.UserNamefiled(), name);
        typeInto(*screen.UserPasswordfiled(), secret);
    }

    std::vector<support::ReceivedRequest> logins() const { return server.requestsTo(apiPath, "userLogin"); }

    // "<absent>" tells a missing key apart from one stored as an empty string.
    static std::string stored(const char* key) { return UserDefaults::standard().stringForKey(key).value_or("<absent>"); }
    static std::string keychain()
    {
        return kits::Keychain::password(YRKStoredPassword::service, YRKStoredPassword::account).value_or("<none>");
    }

    bool tabBarShown() const
    {
        auto bar = VarexTabBarController::current()->tabBar();
        auto frame = bar->convertRectToView(bar->bounds(), nullptr);
        // The bar counts as shown only when it is not hidden and its bottom is on screen, with
        // half a point of tolerance. A bar slid below the screen therefore reads as not shown.
        return !bar->isHidden() && frame.maxY() <= ui::Device::current().mainScreenBounds().size.height + 0.5;
    }

    support::ContentServer server;
    Simulator sim { {}, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources" };
    std::shared_ptr<AppDelegate> app;
    std::string avatar;
};

}

TEST_F(UsercenterTest, ALoginWithTheBoxStoresTheAccountAndTheAvatarWithoutItsQuotes)
{
    launch();
    auto& screen = tabScreen();
    // These are the defaults before any login, with the keep-login box on.
    EXPECT_EQ(stored("loginSuccess"), "no");
    EXPECT_EQ(stored("IsAutologin"), "yes");
    EXPECT_EQ(stored("username"), "");
    fillForm(screen, phone, password);
    ASSERT_TRUE(sim.tapText("登录"));

    auto sent = logins();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("appid"), "1088");
    EXPECT_EQ(sent[0].param("phoneNum"), phone);
    // The password, with its & # ? characters, reaches the server intact, so it is escaped as a
    // single parameter value.
    EXPECT_EQ(sent[0].param("password"), password);
    // The device id is sent as the literal text "(null)" at the end of the query.
    EXPECT_TRUE(sent[0].queryText.ends_with("&deviceid=(null)")) << sent[0].queryText;

    const std::pair<const char*, const char*> expected[] = {
        { "loginSuccess", "yes" }, { "username", phone }, { "userid", "77" }, { "userSentCost", "" },
        { "ExpressName", "顺丰" }, { "ExpressID", "SF1" }, { "sendtime", "2024-05-01" }, { "nickName", "小明" },
    };
    for (auto& [key, value] : expected)
        EXPECT_EQ(stored(key), value) << key;
    EXPECT_EQ(keychain(), password);
    // The download happened and the stored bytes equal the served PNG, which means the quotes were
    // stripped from the address.
    EXPECT_FALSE(server.requestsTo("/avatar.png").empty());
    auto bytes = UserDefaults::standard().dataForKey("imgdata");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), avatar);

    // After the login the form hides and the logout button and the favourites entry appear.
    EXPECT_TRUE(screen.UnloginView()->isHidden());
    EXPECT_FALSE(screen.loginoutBtn()->isHidden());
    EXPECT_EQ(screen.usernamelabel()->text(), "小明");
    EXPECT_TRUE(sim.findView("我的收藏"));
}

TEST_F(UsercenterTest, TheLoginAndTheAvatarDownloadShareOneLimit)
{
    launch();
    auto& screen = tabScreen();
    fillForm(screen, phone, password);
    // Limits half as long (7.5 s): the login answers after 5 s, the avatar never. Each with a limit of its own, the
    // tap would hold the screen 12.5 s; sharing one, 7.5 s. 10 s leaves 2.5 s for a loaded machine either way.
    testing_app::ShortRequestTimeouts halfTimeouts(0.5);
    server.delay(apiPath, "userLogin", 5);
    server.delay("/avatar.png", 60);
    // secondsHeld measures how long the tap blocks the main loop until both requests have ended.
    const double held = testing_app::secondsHeld([&] { ASSERT_TRUE(sim.tapText("登录")); });
    EXPECT_EQ(stored("loginSuccess"), "yes") << "the login came within the limit";
    EXPECT_FALSE(server.requestsTo("/avatar.png").empty());
    // The avatar never came, so nothing is stored for it.
    EXPECT_FALSE(UserDefaults::standard().dataForKey("imgdata"));
    EXPECT_GE(held, 5);
    EXPECT_LT(held, 10);
    // The avatar's own fill is still waiting: the server's end lets it fail now.
    server.stop();
}

TEST_F(UsercenterTest, TheBoxDecidesWhetherTheCredentialsAreKept)
{
    struct Case {
        int boxTaps;
        bool keeps;
    } cases[] = { { 0, true }, { 1, false }, { 2, true } };
    launch();
    auto* outer = VarexTabBarController::current()->navigationController();
    for (auto c : cases) {
        auto screen = pushFresh();
        ASSERT_FALSE(screen->UnloginView()->isHidden()) << c.boxTaps;
        for (int i = 0; i < c.boxTaps; ++i)
            ASSERT_TRUE(tapView(*screen->IsLoginbutton()));
        // The screen's flag and the stored IsAutologin both follow the box right away.
        EXPECT_EQ(screen->flag(), c.keeps);
        EXPECT_EQ(stored("IsAutologin"), c.keeps ? "yes" : "no") << c.boxTaps;
        fillForm(*screen, phone, password);
        ASSERT_TRUE(sim.tapText("登录"));
        EXPECT_EQ(stored("loginSuccess"), "yes") << c.boxTaps;
        EXPECT_EQ(stored("username"), c.keeps ? phone : "") << c.boxTaps;
        EXPECT_EQ(keychain(), c.keeps ? password : "<none>") << c.boxTaps;

        // The next screen starts logged out; it logs in again only with kept credentials.
        server.clearRequests();
        auto next = pushFresh();
        // A newly pushed screen logs in automatically only when the credentials were kept.
        EXPECT_EQ(logins().size(), c.keeps ? 1u : 0u) << c.boxTaps;
        EXPECT_EQ(stored("loginSuccess"), c.keeps ? "yes" : "no") << c.boxTaps;
        EXPECT_EQ(next->UnloginView()->isHidden(), c.keeps) << c.boxTaps;
        if (c.keeps) {
            // Logging out makes sure the next case starts logged out; popping to the root removes
            // the screens this case pushed.
            ASSERT_TRUE(sim.tapText("注销"));
        }
        outer->popToRootViewControllerAnimated(false);
    }
}

TEST_F(UsercenterTest, OpeningAnotherScreenWithStoredCredentialsLogsInOnce)
{
    launch();
    fillForm(tabScreen(), phone, password);
    ASSERT_TRUE(sim.tapText("登录"));
    server.clearRequests();

    auto fresh = pushFresh();
    EXPECT_EQ(logins().size(), 1u);
    EXPECT_EQ(stored("loginSuccess"), "yes");
    // The new screen fills the name field from the kept account and shows the stored avatar, whose
    // first pixel is the served colour.
    EXPECT_EQ(fresh->UserNamefiled()->text(), phone);
    auto shown = fresh->selfimgview()->currentImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelAt(0, 0), 0x336699ffu);

    // To the favourites and back: still logged in, nothing sent.
    ASSERT_TRUE(sim.tapText("我的收藏"));
    sim.wait(1);
    auto* navigation = fresh->navigationController();
    ASSERT_TRUE(dynamic_cast<YRKCollectViewController*>(navigation->topViewController()));
    navigation->popViewControllerAnimated(true);
    sim.wait(1);
    EXPECT_EQ(logins().size(), 1u);

    // After logout a new screen keeps the form and the account reads logged out.
    ASSERT_TRUE(sim.tapText("注销"));
    // Logging out resets all four keys and turns the box off, and it empties the keychain as well.
    const std::pair<const char*, const char*> loggedOut[] = {
        { "loginSuccess", "no" }, { "IsAutologin", "no" }, { "username", "" }, { "Defaultadress", "" },
    };
    for (auto& [key, value] : loggedOut)
        EXPECT_EQ(stored(key), value) << key;
    EXPECT_EQ(keychain(), "<none>");
    EXPECT_FALSE(fresh->UnloginView()->isHidden());
    // The form keeps the phone already typed into it.
    EXPECT_EQ(fresh->UserNamefiled()->text(), phone);
    server.clearRequests();
    auto after = pushFresh();
    // With nothing kept, a new screen sends no login.
    EXPECT_TRUE(logins().empty());
    EXPECT_FALSE(after->UnloginView()->isHidden());
    EXPECT_EQ(stored("loginSuccess"), "no");
}

TEST_F(UsercenterTest, AFailedLoginShowsTheServersTextOrNothingAndStoresNothing)
{
    // The closed port provides an address where nothing listens, which stands for an unreachable
    // server.
    support::ClosedPort closed;
    struct Case {
        const char* name;
        std::optional<Reply> reply; // none: the server cannot be reached
        const char* message;
        double delay = 0;
    } cases[] = {
        { "refused", Reply::json(R"({"error":[{"Text":"用户名或密码错误"}]})"), "用户名或密码错误" },
        { "not JSON", Reply::html("<html>busy</html>"), "" },
        { "no error list", Reply::json(R"({"Table":[]})"), "" },
        { "no reply", std::nullopt, "" },
        // A success, but far beyond the shortened limit.
        { "no reply in time", Reply::json(R"({"error":[{"Text":"登录成功","userid":"77"}]})"), "", support::hungReplyDelay },
    };
    // The shortened limits let the hung reply time out within the test.
    testing_app::ShortRequestTimeouts shortTimeouts;
    launch();
    auto& screen = tabScreen();
    fillForm(screen, phone, password);
    // Each case starts from these original settings, so the closed-port address of one case does
    // not carry into the next.
    auto settings = app->XMLDict();
    for (auto& c : cases) {
        auto changed = settings;
        if (c.reply)
            server.reply(apiPath, "userLogin", *c.reply);
        else
            changed.set("serveripaddress", closed.baseUrl() + apiPath + "?");
        // The delay is set in every case, so the zero delay clears the long one left by a previous
        // run.
        server.delay(apiPath, "userLogin", c.delay);
        app->setXMLDict(changed);
        ASSERT_TRUE(sim.tapText("登录"));
        auto alerts = sim.alerts();
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_EQ(alerts[0].title, "温馨提示") << c.name;
        EXPECT_EQ(alerts[0].message, c.message) << c.name;
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "确定" }) << c.name;
        ASSERT_TRUE(sim.alertTap("确定"));
        EXPECT_EQ(stored("loginSuccess"), "no") << c.name;
        EXPECT_EQ(stored("username"), "") << c.name;
        // The user id key is never written, not even as an empty string.
        EXPECT_EQ(stored("userid"), "<absent>") << c.name;
        EXPECT_EQ(keychain(), "<none>") << c.name;
        EXPECT_FALSE(screen.UnloginView()->isHidden()) << c.name;
    }
}

TEST_F(UsercenterTest, TheLegacyPasswordMovesToTheKeychainAndNeverShowsInLogsOrDefaults)
{
    // The capture collects every log line, so the test can search them for the password at the
    // end.
    foundation::LogCapture log;
    {
        auto& defaults = UserDefaults::standard();
        defaults.setObject(Value(phone), "username");
        // The password is stored in the old plain defaults key before launch, which is how earlier
        // installs kept it.
        defaults.setObject(Value(password), "userpassword");
        ASSERT_TRUE(defaults.synchronize());
    }
    launch();
    auto sent = logins();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("password"), password);
    // The launch logs in with the old password, then empties the defaults entry, keeping the key,
    // and moves the value into the keychain.
    EXPECT_EQ(stored("userpassword"), "");
    EXPECT_EQ(keychain(), password);
    EXPECT_EQ(stored("loginSuccess"), "yes");
    EXPECT_EQ(tabScreen().UserPasswordfiled()->text(), password);

    struct stat info {};
    ASSERT_EQ(::stat(kits::Keychain::storePath().c_str(), &info), 0);
    // The keychain store is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // An automatic login on a new screen and a typed one, then look everywhere the password must not be.
    auto fresh = pushFresh();
    // The second login is the automatic one made by the new screen, after the one made at launch.
    EXPECT_EQ(logins().size(), 2u);
    ASSERT_TRUE(sim.tapText("注销"));
    fillForm(*fresh, phone, password);
    ASSERT_TRUE(sim.tapText("登录"));
    EXPECT_EQ(logins().size(), 3u);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    auto file = foundation::Sandbox::readTextFile(UserDefaults::standard().path());
    ASSERT_TRUE(file);
    // The prefix before "&" is checked too, so even a password cut at its first "&" must not
    // appear.
    for (std::string secret : { std::string(password), std::string("Pw-31415") }) {
        EXPECT_EQ(file->find(secret), std::string::npos) << secret;
        for (auto& line : log.lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(UsercenterTest, TheNicknameEditor)
{
    // The reply is set before launch, so the nickname request finds it.
    server.reply(userPath, "UserManageNickModify", Reply::json(R"({"error":[{"Text":"Success"}]})"));
    launch();
    auto& screen = tabScreen();
    fillForm(screen, phone, password);
    ASSERT_TRUE(sim.tapText("登录"));
    ASSERT_TRUE(sim.tapText("完善个人资料"));
    EXPECT_FALSE(screen.EdingSelfinfoView()->isHidden());

    // With the nickname empty, confirming only raises an alert and sends nothing.
    ASSERT_TRUE(sim.tapText("确定"));
    auto alerts = sim.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "提醒");
    EXPECT_EQ(alerts[0].message, "昵称不能为空");
    ASSERT_TRUE(sim.alertTap("确定"));
    EXPECT_TRUE(server.requestsTo(userPath).empty());

    typeInto(*screen.Nelkfiled(), "大 熊&猫");
    ASSERT_TRUE(sim.tapText("确定"));
    auto sent = server.requestsTo(userPath, "UserManageNickModify");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("appid"), "1088");
    EXPECT_EQ(sent[0].param("user_id"), "77");
    // The nickname is sent with its space and "&" intact, and the label shows it. The stored
    // nickName keeps the value from the login.
    EXPECT_EQ(sent[0].param("Nickname"), "大 熊&猫");
    EXPECT_TRUE(screen.EdingSelfinfoView()->isHidden());
    EXPECT_EQ(screen.usernamelabel()->text(), "大 熊&猫");
    EXPECT_EQ(stored("nickName"), "小明");
}

TEST_F(UsercenterTest, AvatarUploadThroughThePicker)
{
    server.reply(userPath, "UserHeadIco", Reply::text("ok"));
    // The half-second delay keeps the busy box on screen long enough to be seen.
    server.delay(userPath, "UserHeadIco", 0.5);
    launch();
    auto& screen = tabScreen();
    fillForm(screen, phone, password);
    ASSERT_TRUE(sim.tapText("登录"));
    auto picture = foundation::Sandbox::documents() / "face.png";
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(picture, pngBytes(6, 4, 0xcc2200ff)));

    // Cancelling first.
    ASSERT_TRUE(tapView(*screen.selfimgview()));
    auto sheets = sim.alerts();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].title, "选择一张图片作为头像");
    EXPECT_EQ(sheets[0].buttons, (std::vector<std::string> { "立即拍照上传", "从手机相册选取", "取消" }));
    ASSERT_TRUE(sim.alertTap("从手机相册选取"));
    sim.wait(1);
    auto picker = kits::ImagePicker::frontMost();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), kits::ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(picker->allowsEditing());
    // The tab bar leaves the screen while a picker is shown and comes back when it closes.
    EXPECT_FALSE(tabBarShown());
    picker->cancel();
    sim.wait(1);
    EXPECT_EQ(kits::ImagePicker::frontMost(), nullptr);
    EXPECT_TRUE(tabBarShown());

    // Then a picture from the camera.
    ASSERT_TRUE(tapView(*screen.selfimgview()));
    ASSERT_TRUE(sim.alertTap("立即拍照上传"));
    sim.wait(1);
    picker = kits::ImagePicker::frontMost();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), kits::ImagePickerSourceType::Camera);
    // Picking closes the picker and shows the busy box at once; the upload follows.
    ASSERT_TRUE(picker->pick(picture.string()));
    EXPECT_FALSE(screen.XTVIEW()->isHidden());
    EXPECT_TRUE(sim.findView("加载中..."));
    // The test waits for the upload to arrive, then settles so its reply is handled.
    ASSERT_TRUE(server.waitForRequests(1, support::waitCeiling));
    sim.settle();
    sim.wait(1);
    EXPECT_TRUE(screen.XTVIEW()->isHidden());
    EXPECT_TRUE(tabBarShown());
    EXPECT_EQ(kits::ImagePicker::frontMost(), nullptr);

    auto uploads = server.requestsTo(userPath, "UserHeadIco");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].param("appid"), "1088");
    EXPECT_EQ(uploads[0].param("user_id"), "77");
    auto* part = uploads[0].part("headimage");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->fileName, "tmp.png");
    EXPECT_EQ(part->contentType, "image/png");
    auto sentPicture = graphics::Image::decodePng(
        std::span(reinterpret_cast<const std::uint8_t*>(part->content.data()), part->content.size()));
    ASSERT_TRUE(sentPicture);
    // A 6×4 picture goes up as 4×4, and the screen shows that same 4-pixel-wide image.
    EXPECT_EQ(sentPicture->pixelWidth(), 4);
    EXPECT_EQ(sentPicture->pixelHeight(), 4);
    EXPECT_EQ(sentPicture->pixelAt(0, 0), 0xcc2200ffu);
    auto shown = screen.selfimgview()->currentImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 4);
    EXPECT_EQ(shown->pixelAt(0, 0), 0xcc2200ffu);
    // The stored avatar stays the one of the login.
    auto bytes = UserDefaults::standard().dataForKey("imgdata");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), avatar);
}

TEST_F(UsercenterTest, AFailedUploadShowsTheNoticeForTwoSeconds)
{
    support::ClosedPort closed;
    launch();
    auto& screen = tabScreen();
    fillForm(screen, phone, password);
    ASSERT_TRUE(sim.tapText("登录"));
    auto settings = app->XMLDict();
    settings.set("userserviceaddress", closed.baseUrl() + "/user");
    app->setXMLDict(settings);
    auto picture = foundation::Sandbox::documents() / "face.png";
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(picture, pngBytes(4, 4, 0x00ff00ff)));

    ASSERT_TRUE(tapView(*screen.selfimgview()));
    ASSERT_TRUE(sim.alertTap("从手机相册选取"));
    sim.wait(1);
    ASSERT_TRUE(kits::ImagePicker::frontMost()->pick(picture.string()));
    // The failure notice appears within five seconds. The busy box is gone, yet the picked picture
    // stays in place.
    ASSERT_TRUE(sim.waitFor("更改出错", 5));
    EXPECT_TRUE(screen.XTVIEW()->isHidden());
    auto picked = screen.selfimgview()->currentImage();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->pixelAt(0, 0), 0x00ff00ffu);
    // After 2.5 seconds the notice has been removed, so it lasts less than that.
    sim.wait(2.5);
    EXPECT_EQ(driver::DeviceDriver::findView("更改出错"), nullptr);
}

TEST_F(UsercenterTest, BackPopsAPushedScreenButNotTheTabRoot)
{
    launch();
    auto* tabNavigation = tabScreen().navigationController();
    // On the tab root, going back pops nothing: the stack stays at one screen and the tab's title
    // is still shown.
    ASSERT_TRUE(sim.tapText("返回"));
    sim.wait(1);
    EXPECT_EQ(tabNavigation->viewControllers().size(), 1u);
    EXPECT_TRUE(sim.findView("用户中心"));

    auto fresh = pushFresh();
    auto* outer = fresh->navigationController();
    auto depth = outer->viewControllers().size();
    ASSERT_TRUE(sim.tapText("返回"));
    sim.wait(1);
    // On a pushed screen, going back removes exactly that one screen.
    EXPECT_EQ(outer->viewControllers().size(), depth - 1);
}

TEST_F(UsercenterTest, RegistrationAndResetScreensGetTheirKind)
{
    launch();
    ASSERT_TRUE(sim.tapText("注册"));
    sim.wait(1);
    auto* navigation = tabScreen().navigationController();
    auto* registration = dynamic_cast<registeredViewController*>(navigation->topViewController());
    ASSERT_TRUE(registration);
    // Registration gets the kind "register" and no hidden-when-back value, and it keeps the tab
    // bar.
    EXPECT_EQ(registration->RequstType(), "register");
    EXPECT_EQ(registration->IswhenbackHidden(), std::nullopt);
    EXPECT_TRUE(tabBarShown());
    navigation->popViewControllerAnimated(false);

    ASSERT_TRUE(sim.tapText("忘记密码？"));
    sim.wait(1);
    auto* reset = dynamic_cast<registeredViewController*>(navigation->topViewController());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->RequstType(), "forgetpassword");
    // The reset screen gets "forgetpassword" and "yes", and it hides the tab bar.
    EXPECT_EQ(reset->IswhenbackHidden(), "yes");
    EXPECT_FALSE(tabBarShown());
}

TEST(UsercenterLayoutTest, HeaderAndAreasFollowTheSystemAndTheScreen)
{
    struct Case {
        const char* version;
        ui::ScreenMode mode;
        double header;
        double area;
        double table;
    } cases[] = {
        { "7.0", ui::ScreenMode::Size640x1136, 55, 513, 423 },
        { "6.1", ui::ScreenMode::Size640x960, 35, 425, 335 },
    };
    for (auto& c : cases) {
        Simulator sim({ c.version, c.mode }, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources");
        auto screen = YRKUsercenterViewController::create();
        sim.showController(ui::NavigationController::create(screen));
        EXPECT_EQ(screen->LoginView()->frame(), (graphics::Rect { 0, c.header, 320, c.area })) << c.version;
        EXPECT_EQ(screen->UnloginView()->frame(), (graphics::Rect { 0, c.header, 320, c.area })) << c.version;
        EXPECT_EQ(screen->datetable()->frame(), (graphics::Rect { 0, 80, 320, c.table })) << c.version;
        EXPECT_EQ(screen->loginoutBtn()->frame().origin.y, c.header == 55 ? 20 : 0) << c.version;
    }
}

TEST_F(UsercenterTest, TheAvatarDownloadAfterLoginFillsOrClearsTheStoredBytes)
{
    // A missing file and a null address must both clear bytes stored earlier. Only the download
    // that succeeds leaves the served PNG.
    server.reply("/missing.png", Reply::notFound());
    struct Case {
        const char* name;
        std::string address; // JSON text of "userHeadImg"
        bool stored;
    } cases[] = {
        { "quoted", "\"''" + server.url("/avatar.png") + "''\"", true },
        { "not found", "\"" + server.url("/missing.png") + "\"", false },
        { "null", "null", false },
    };
    launch();
    for (auto& c : cases) {
        // A stored avatar from before, which a failed download must not leave behind.
        UserDefaults::standard().setObject(Value(foundation::Data { 1, 2, 3 }), "imgdata");
        // UserID comes as a string here and there is no nickName, so the stored nickName ends up
        // empty in every case.
        server.reply(apiPath, "userLogin", Reply::json(R"({"error":[{"Text":"登录成功","UserID":"9","userHeadImg":)"
                + c.address + "}]}"));
        auto screen = pushFresh();
        fillForm(*screen, phone, password);
        ASSERT_TRUE(sim.tapText("登录"));
        auto bytes = UserDefaults::standard().dataForKey("imgdata");
        EXPECT_EQ(bytes.has_value(), c.stored) << c.name;
        if (c.stored) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), avatar) << c.name;
        }
        EXPECT_EQ(stored("nickName"), "") << c.name;
        ASSERT_TRUE(sim.tapText("注销"));
        // Logging out and popping leave the next case a clean start.
        VarexTabBarController::current()->navigationController()->popToRootViewControllerAnimated(false);
    }
}

TEST_F(UsercenterTest, AScreenOutOfSightGivesUpItsViewAndStartsLoggedOutAgain)
{
    launch();
    fillForm(tabScreen(), phone, password);
    ASSERT_TRUE(sim.tapText("登录"));
    auto fresh = pushFresh();
    ASSERT_TRUE(sim.tapText("我的收藏"));
    sim.wait(1);
    server.clearRequests();
    // The weak pointer shows whether the form view is freed once the screen gives up its view.
    std::weak_ptr<ui::View> form = fresh->UnloginView();

    // The screen is out of sight under the favourites, so the warning unloads its view.
    ui::Application::sharedApplication().receiveMemoryWarning();
    EXPECT_FALSE(fresh->isViewLoaded());
    EXPECT_TRUE(form.expired()) << "the subviews go with the view";
    EXPECT_EQ(fresh->UnloginView(), nullptr);
    fresh->navigationController()->popViewControllerAnimated(false);
    sim.wait(1);
    // Popping back reloads the view, and only one login goes out.
    ASSERT_TRUE(fresh->isViewLoaded());
    // The reload marked the account logged out, then the appearing step logged in with the kept credentials.
    EXPECT_EQ(logins().size(), 1u);
    EXPECT_EQ(stored("loginSuccess"), "yes");
    EXPECT_TRUE(fresh->UnloginView()->isHidden());
}

TEST_F(UsercenterTest, AScreenWithoutItsViewTakesItsActionsWithoutTouchingOne)
{
    server.reply(userPath, "UserHeadIco", Reply::text("ok"));
    launch();
    fillForm(tabScreen(), phone, password);
    ASSERT_TRUE(sim.tapText("登录"));
    auto fresh = pushFresh();
    ASSERT_TRUE(sim.tapText("我的收藏"));
    sim.wait(1);
    ui::Application::sharedApplication().receiveMemoryWarning();
    ASSERT_FALSE(fresh->isViewLoaded());
    server.clearRequests();

    // The screen's actions run without a view: none of them loads it, and they change only the
    // stored choices and account.
    fresh->beforlogin();
    fresh->login();
    fresh->edingbuttonclick();
    fresh->enterbuttonclick();
    fresh->burttonclick();
    // The box starts on after the login, so the first toggle writes "no" and the second writes
    // "yes".
    EXPECT_EQ(stored("IsAutologin"), "no") << "the choice is kept without its box";
    fresh->burttonclick();
    EXPECT_EQ(stored("IsAutologin"), "yes");
    fresh->Logout();
    EXPECT_EQ(stored("username"), "") << "the account is let go without its form";
    EXPECT_FALSE(fresh->isViewLoaded()) << "no action brought the view back";
    EXPECT_TRUE(server.requests().empty()) << "no form, nothing to send";

    // A picture handed over now comes back with the view, which the busy box needs anyway, and goes up.
    auto picture = graphics::Image::decodePng(std::span(reinterpret_cast<const std::uint8_t*>(avatar.data()), avatar.size()));
    ASSERT_TRUE(picture);
    // Handing over a picked picture reloads the view, because the busy box and the avatar view
    // need it. The picture is then shown and uploaded.
    fresh->didFinishPickingMediaWithInfo(*kits::ImagePicker::create(), Value(),
        { std::make_shared<const graphics::Image>(std::move(*picture)), nullptr });
    ASSERT_TRUE(fresh->isViewLoaded());
    auto shown = fresh->selfimgview()->currentImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelAt(0, 0), 0x336699ffu);
    // The loop runs for up to 20 seconds until the upload request arrives.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !server.requestsTo(userPath, "UserHeadIco").empty(); }, 20));
    sim.settle();
}

TEST(UsercenterLayoutTest, TheLoginFormAsShown)
{
    Simulator sim({ "7.0", ui::ScreenMode::Size640x1136 }, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources");
    sim.showController(ui::NavigationController::create(YRKUsercenterViewController::create()));
    sim.settle();
    // The whole login form is compared against a stored reference image of the 7.0, 640×1136
    // screen.
    EXPECT_TRUE(sim.screenMatchesGolden("account/user-centre-login-form"));
}
