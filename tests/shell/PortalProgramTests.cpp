#include "PortalProcess.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <sstream>

using testing_shell::portalProgram;
using testing_shell::runPortal;
using testing_shell::sourceDirectory;
using support::TemporaryFolder;

namespace {

// The user centre's login with the demo account, up to the nickname it shows.
const char* const logInToTheDemoAccount = "wait-for 用户中心 60\ntap-text 用户中心\nwait-for 自动登录 60\n"
                                          "tap-text 用户名\ntype 13800000000\ntap-text '密   码'\ntype demo123\ntap-text 登录\n"
                                          "wait-for 演示用户 60\n";

// A small grey PNG in the test's folder, for the image picker.
std::filesystem::path writePicture(const TemporaryFolder& folder, const std::string& name)
{
    const auto path = folder.path() / name;
    const auto png = graphics::Image(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0x90)).encodePng();
    EXPECT_TRUE(png && foundation::Sandbox::writeFileAtomically(path, *png));
    return path;
}

}

TEST(PortalProgramTests, WrongCommandLinesAndMissingFoldersEndWithAReason)
{
    ASSERT_TRUE(std::filesystem::exists(portalProgram())) << "PORTAL_BINARY_DIR must name the build folder";
    TemporaryFolder folder("program-errors");
    const std::string home = (folder.path() / "home").string();
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        { "launch", "error: unknown command: launch\nusage: portal run" },
        { "run --bundle " + (folder.path() / "missing").string() + " --home " + home + " --script SCRIPT",
            "error: no bundle folder at " + (folder.path() / "missing").string() + "\n" },
        { "run --bundle " + (sourceDirectory() / "resources").string() + " --home " + home + " --script " + (folder.path() / "none.txt").string(),
            "error: cannot read the script " + (folder.path() / "none.txt").string() + "\n" },
        { "run --bundle " + (sourceDirectory() / "resources").string() + " --home " + home + " --script " + folder.path().string(),
            "error: cannot read the script " + folder.path().string() + "\n" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments);
        const auto run = runPortal(folder, test.arguments, "quit\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with(test.error)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(PortalProgramTests, ARunAnswersItsScriptAndExitsOneAtTheFirstFailure)
{
    TemporaryFolder folder("program-run");
    const auto run = runPortal(folder,
        "run --bundle " + (sourceDirectory() / "resources").string() + " --home " + (folder.path() / "home").string()
            + " --ios 6.1 --screen 640x960 --timing --script SCRIPT",
        "# the frame is there at once on a first launch\ntree\ntap-text 不存在\ntree\n");
    EXPECT_EQ(run.status, 1);
    // One tree only: the run ended at line 3. On iOS 6 the frame starts below the status bar and the tab bar lies
    // 480 - 45 - 20 into it, so its bottom edge meets the short screen's.
    ASSERT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    EXPECT_TRUE(run.out.starts_with("{\"class\":\"Window\",\"frame\":[0,0,320,480]")) << run.out;
    EXPECT_NE(run.out.find("\"controller\":\"SideMenuContainer\",\"frame\":[0,20,320,460]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"class\":\"VarexTabBar\",\"frame\":[0,435,320,45]"), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.starts_with("launch: ")) << run.err;
    EXPECT_NE(run.err.find(" ms from main(), "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" ms from process start (kernel start time)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nerror: line 3: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("不存在"), std::string::npos) << run.err;
}

// A folder given for a picture, as a tab completion may leave it, is a failed line, not the end of the program.
TEST(PortalProgramTests, AFolderGivenForAPictureFailsItsLine)
{
    TemporaryFolder folder("program-picture-folder");
    const auto run = runPortal(folder, "demo --script SCRIPT",
        "wait-for 交流中心\n# the settings button opens the menu\ntap 300 34\nwait 1\ntap-text 扫一扫\nscan-image " + folder.path().string() + "\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("error: line 6: not a file: " + folder.path().string() + "\n"), std::string::npos) << run.err;
}

// The demo as a user starts it: the five tabs of the demo bundle are on screen.
TEST(PortalProgramTests, TheDemoShowsTheFiveTabs)
{
    TemporaryFolder folder("program-demo");
    const auto run = runPortal(folder, "demo --script SCRIPT", "wait-for 交流中心 60\nsettle\ntree\nquit\n");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* title : { "首页", "新闻动态", "产品中心", "用户中心", "交流中心" })
        EXPECT_NE(run.out.find("\"title\":\"" + std::string(title) + "\""), std::string::npos) << title << "\n" << run.out;
    EXPECT_TRUE(run.err.starts_with("demo server at http://127.0.0.1:")) << run.err;
}

// A later demo launch on a kept home: the advert the first launch fetched covers the screen for 4 s of the virtual
// clock while the demo server offers a newer version; then the frame. The version reply starts the push client, so
// a push message for the notification just received opens its product.
TEST(PortalProgramTests, ALaterDemoLaunchShowsTheAdvertTheVersionAlertAndPushMessages)
{
    TemporaryFolder folder("program-demo-later");
    const std::string arguments = "demo --clock virtual --home " + (folder.path() / "home").string() + " --script SCRIPT";
    const auto first = runPortal(folder, arguments, "settle\nalerts\nquit\n");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "[]\n");

    const auto later = runPortal(folder, arguments,
        "tree\nalerts\nalert-tap 下次提醒\nwait 4\ntree\n"
        "push-register demo-client\nremote-notification '{\"payload\":\"p1\"}'\n"
        "push-message m1 '{\"Data\":[{\"AfterAction\":\"StartApp\",\"payload\":\"p1\",\"Action\":{\"CategoryName\":\"产品\",\"CategoryID\":5001}}]}'\n"
        "wait-for 产品详情 60\n");
    ASSERT_EQ(later.status, 0) << later.err;
    std::istringstream lines(later.out);
    std::string advert, alerts, frame;
    std::getline(lines, advert);
    std::getline(lines, alerts);
    std::getline(lines, frame);
    EXPECT_NE(advert.find("{\"class\":\"ImageView\",\"frame\":[0,0,320,568],\"image\":\"launch.jpg\"}"), std::string::npos) << advert;
    EXPECT_EQ(advert.find("VarexTabBar"), std::string::npos) << advert;
    EXPECT_NE(alerts.find("\"message\":\"更新啦,最新的版本1.1\""), std::string::npos) << alerts;
    EXPECT_NE(frame.find("VarexTabBar"), std::string::npos) << frame;
    EXPECT_EQ(frame.find("launch.jpg"), std::string::npos) << frame;
}

// A launch from a remote notification: the home screen opens the notified product a second after it loads.
TEST(PortalProgramTests, ALaunchNotificationOpensItsProductPage)
{
    TemporaryFolder folder("program-notification");
    const auto run = runPortal(folder, R"(demo --launch-notification '{"type":"产品","id":"5001"}' --script SCRIPT)",
        "wait-for 产品详情 60\nwait-for 华信移动门户标准版 60\nquit\n");
    EXPECT_EQ(run.status, 0) << run.err << run.out;
}

// The demo account as a user meets it: log in, rename, upload an avatar, log out and in again; the second
// login brings back the new nickname and the uploaded avatar from the demo server.
TEST(PortalProgramTests, TheDemoAccountLogsInAndKeepsItsNicknameAndAvatar)
{
    TemporaryFolder folder("program-demo-account");
    const auto picture = writePicture(folder, "face.png");
    const auto run = runPortal(folder, "demo --script SCRIPT",
        std::string(logInToTheDemoAccount) + "defaults\n"
        "tap-text 完善个人资料\ntap-text 请输入昵称\ntype 小演\ntap-text 确定\nwait-for 小演 60\n"
        "tap 50 100\nalert-tap 从手机相册选取\nwait 1\npick-image " + picture.string() + "\nwait 1\nsettle\n"
        "tap-text 注销\ntap-text 登录\nsettle\ndefaults\ntree\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const auto firstDefaults = run.out.substr(0, run.out.find('\n'));
    EXPECT_NE(firstDefaults.find("\"loginSuccess\":\"yes\""), std::string::npos) << firstDefaults;
    EXPECT_NE(firstDefaults.find("\"nickName\":\"演示用户\""), std::string::npos) << firstDefaults;
    EXPECT_NE(firstDefaults.find("\"userid\":\"10001\""), std::string::npos) << firstDefaults;
    const auto later = run.out.substr(run.out.find('\n') + 1);
    EXPECT_NE(later.find("\"nickName\":\"小演\""), std::string::npos) << later;
    EXPECT_NE(later.find("/user/avatar/1.png\""), std::string::npos) << later;
}

// A registration on the demo server: code, countdown, verification, the stored account and the user centre's
// login with it.
TEST(PortalProgramTests, TheDemoRegistersAnAccountAndLogsIn)
{
    TemporaryFolder folder("program-register");
    const auto run = runPortal(folder, "demo --script SCRIPT",
        "wait-for 交流中心 60\ntap-text 用户中心\ntap-text 注册\nwait 1\n"
        "tap-tag 10\ntype 13900000009\ntap-tag 20\nwait-for 59秒后可以重新获取验证码 60\n"
        "tap-tag 11\ntype 123456\ntap-tag 21\nwait-for 请牢记您输入的手机号码，这将成为您今后登陆的唯一用户信息 60\n"
        "tap-tag 12\ntype abc123\ntap-tag 22\nwait 1\nalerts\ndefaults\nquit\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("[]\n")) << run.out;
    for (const char* pair : { "\"username\":\"13900000009\"", "\"IsAutologin\":\"yes\"", "\"loginSuccess\":\"yes\"",
             "\"nickName\":\"13900000009\"" })
        EXPECT_NE(run.out.find(pair), std::string::npos) << pair << "\n" << run.out;
    EXPECT_EQ(run.out.find("abc123"), std::string::npos) << run.out;
}

// A favourite on the demo: stored from a news page, listed under the demo account, reopened from its row and
// deleted by a long press.
TEST(PortalProgramTests, TheDemoListsReopensAndDeletesAFavourite)
{
    TemporaryFolder folder("program-favourites");
    const auto run = runPortal(folder, "demo --script SCRIPT",
        std::string(logInToTheDemoAccount) + "tap-text 新闻动态\nwait 1\nsettle\ntap-text 华信研发中心迁入高新区新址\nwait 3\nsettle\n"
        "tap 300 37\ntap-text 收藏\ntap-text 用户中心\nwait 1\ntap-text 我的收藏\nwait 1\n"
        "wait-for 新研发中心面积八千平方米，可容纳六百名研发人员同时办公。 60\n"
        "tap 160 87\nwait-for 新闻动态详情 60\ntap-text 返回\nwait 1\n"
        "long-press 160 87 1.2\nalerts\nalert-tap 确定\ndefaults\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("\"message\":\"确定要删除所选内容\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"collect\":{\"13800000000\":{}}"), std::string::npos) << run.out;
}

// A post from the demo's exchange centre as a user makes it: open the composer from the page, type, add a picture,
// send with a location fix; the success alert closes the composer and the page shows the post with its picture.
TEST(PortalProgramTests, TheDemoExchangeCentreTakesAPostWithAPicture)
{
    TemporaryFolder folder("program-exchange-post");
    const auto picture = writePicture(folder, "shop.png");
    const auto run = runPortal(folder, "demo --script SCRIPT",
        "wait-for 交流中心 60\ntap-text 交流中心\nweb-wait-load 60\nwait 2\nsettle\ntap-text 发帖\nwait 1\n"
        "type '门店 A&B=1+1'\n"
        "# the add button, then the photo library\ntap 45 245\nalert-tap 从相册添加\nwait 1\npick-image " + picture.string() + "\nwait 1\n"
        "location 31.2304 121.4737\n# the send button\ntap 300 17\nwait 1\nsettle\nalerts\n"
        "alert-tap 知道了\nwait 1\nsettle\nweb-wait-load 60\n"
        "web-eval \"document.querySelector('.post .text').textContent\"\ntree\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    std::istringstream lines(run.out);
    std::string alerts, text, tree;
    std::getline(lines, alerts);
    std::getline(lines, text);
    std::getline(lines, tree);
    EXPECT_NE(alerts.find("\"message\":\"您已成功上传数据\""), std::string::npos) << alerts;
    EXPECT_EQ(text, "门店 A&B=1+1");
    EXPECT_NE(tree.find("/upload/exchange/1_s.jpg\""), std::string::npos) << tree;
    EXPECT_EQ(tree.find("ECCenterViewController"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"class\":\"VarexTabBar\",\"frame\":[0,523,320,45]"), std::string::npos) << tree;
}
