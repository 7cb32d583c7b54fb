/*
 * Tests the right-hand side menu as the app shows it. The menu is laid out with or without the
 * user centre head, sends a login on each opening, and fills the head from the reply. It also
 * covers the about view, the update check with its alerts, and the cache figure and clearing. The
 * helpers build what the tests need: loginReply makes the login JSON, pngBytes makes a small
 * picture for head downloads, writeFile and directorySize create and size cache contents, and
 * headImageSource reads the head button's picture. Tests set the stored account, server replies
 * and reachability before launch, then open the menu and drive it through the simulator.
 */
#include "account/YRKStoredPassword.h"
#include "account/YRKUsercenterViewController.h"
#include "app/LaunchHelpers.h"
#include "menu/MenuHarness.h"
#include "navigation/VarexTabBarController.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "support/ClosedPort.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using foundation::UserDefaults;
using support::Reply;
using testing_menu::apiPath;
using testing_menu::MenuTest;

namespace fs = std::filesystem;

namespace {

std::string loginReply(const std::string& text, const std::string& nickName, const std::string& head)
{
    // The reply wraps one record in an "error" array with UserID fixed at 7. The values are
    // spliced in as they are, so callers pass text without double quotes.
    return R"({"error":[{"Text":")" + text + R"(","UserID":7,"nickName":")" + nickName + R"(","userHeadImg":")" + head + R"("}]})";
}

std::string pngBytes(int side)
{
    // Every byte of every pixel is 0x80, at four bytes a pixel, so an 8-sided picture is 256 bytes
    // before encoding.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 0x80);
    auto png = graphics::Image(side, side, std::move(pixels)).encodePng();
    // An encoding failure yields an empty body rather than stopping the test.
    return png ? std::string(png->begin(), png->end()) : std::string();
}

void writeFile(const fs::path& path, std::size_t bytes)
{
    fs::create_directories(path.parent_path());
    // Parent folders are made first, so nested cache paths can be written in one call; the file
    // holds bytes copies of 'x'.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

std::uint64_t directorySize(const fs::path& path)
{
    struct stat info {};
    // lstat gives the folder entry's own size, not the size of its contents, and the helper
    // returns 0 when the call fails; the size tests add these figures because folders count by
    // this size.
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

std::string headImageSource(const RQLeftViewController& menu)
{
    auto image = menu.btnHeadImg()->currentImage();
    return image ? image->source() : "<none>";
}

}

TEST_F(MenuTest, WithoutAUserCentreTheItemsStartAtTheTopAndNoLoginIsSent)
{
    launch(testing_menu::withoutUserCentre);
    auto menu = openMenu();
    EXPECT_TRUE(menu->imgHeadView()->isHidden());
    EXPECT_EQ(sim.tree().find("立即登录"), std::string::npos) << "the head stays hidden";
    auto* about = menu->view()->viewWithTag(RQLeftViewController::aboutTag);
    ASSERT_TRUE(about);
    // With the head hidden, the about item sits at the top of the window: y 0, 140 in from the
    // left, 180 wide and 54 high.
    EXPECT_EQ(windowFrame(*about), (graphics::Rect { 140, 0, 180, 54 }));
    // No login request goes out when the head is hidden.
    EXPECT_TRUE(server.requestsTo(apiPath, "userLogin").empty());
    // An empty cache gives the clear item the title 0.00M.
    for (const char* title : { "关于", "检测升级", "扫一扫", "清除缓存(0.00M)" })
        EXPECT_TRUE(sim.findView(title)) << title;
}

TEST_F(MenuTest, TheHeadSendsTheStoredAccountAsItIsAtEveryOpening)
{
    const struct {
        const char* system;
        double itemsTop;
        double headTop;
    } systems[] = { { "7.0", 165, 35 }, { "6.1", 145, 15 } };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.system);
        sim.device().setSystemVersion(system.system);
        server.reply(apiPath, "userLogin", Reply::json(loginReply("密码错误", "", "")));
        launch();
        auto before = UserDefaults::standard().dictionaryRepresentation();
        auto menu = openMenu();
        EXPECT_FALSE(menu->imgHeadView()->isHidden());
        // In the menu's own coordinates: below iOS 7 the whole menu lies under the status bar.
        auto* about = menu->view()->viewWithTag(RQLeftViewController::aboutTag);
        EXPECT_EQ(about->convertRectToView(about->bounds(), menu->view().get()).y(), system.itemsTop);
        EXPECT_EQ(menu->btnHeadImg()->convertRectToView(menu->btnHeadImg()->bounds(), menu->view().get()),
            (graphics::Rect { 190, system.headTop, 80, 80 }));

        // With no stored account the login still goes out, with an empty phone and password and
        // the fixed appid 1088.
        auto sent = server.requestsTo(apiPath, "userLogin");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].param("phoneNum"), "");
        EXPECT_EQ(sent[0].param("password"), "");
        EXPECT_EQ(sent[0].param("appid"), "1088");
        // A failed login keeps the login prompt as the title and the placeholder picture on the
        // head.
        EXPECT_EQ(menu->btnNameCut()->currentTitle(), "立即登录");
        EXPECT_EQ(headImageSource(*menu), "touxiang.png");
        EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation(), before) << "the menu writes no setting";

        closeMenu();
        // Reopening through showRightController instead of openMenu shows that the request is tied
        // to the menu appearing, not to the helper.
        app->sideMenuCon()->showRightController(true);
        sim.wait(1);
        EXPECT_EQ(server.requestsTo(apiPath, "userLogin").size(), 2u) << "every appearance asks again";
        // Clearing the requests makes the next system version's pass count from zero.
        server.clearRequests();
    }
}

TEST_F(MenuTest, ASuccessfulLoginShowsTheNicknameAndThePictureAsReceived)
{
    // The picture is served before the cases, so each case naming /head.png gets the 8-sided PNG.
    server.reply("/head.png", Reply::bytes(pngBytes(8), "image/png"));
    // A URL sent as it is shows as that URL, and an empty head falls back to the placeholder. A
    // URL wrapped in two single quotes on each side, or one the server has no reply for, leaves
    // the button with no picture at all.
    const struct {
        std::string head;
        std::string shown;
    } cases[] = {
        { server.url("/head.png"), server.url("/head.png") },
        { "", "touxiang.png" },
        { "''" + server.url("/head.png") + "''", "<none>" },
        { server.url("/missing.png"), "<none>" },
    };
    // The stored phone and password, including the '&', must reach the request unchanged in every
    // case.
    UserDefaults::standard().setObject(foundation::Value("13800138000"), "username");
    YRKStoredPassword::setPassword("secret&1");
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        server.reply(apiPath, "userLogin", Reply::json(loginReply("登录成功", "小明", c.head)));
        server.clearRequests();
        auto before = UserDefaults::standard().dictionaryRepresentation();
        auto menu = openMenu();
        auto sent = server.requestsTo(apiPath, "userLogin");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].param("phoneNum"), "13800138000");
        EXPECT_EQ(sent[0].param("password"), "secret&1");
        EXPECT_EQ(menu->btnNameCut()->currentTitle(), "小明");
        EXPECT_EQ(headImageSource(*menu), c.shown);
        // A successful login changes neither the settings nor the stored password.
        EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation(), before);
        EXPECT_EQ(YRKStoredPassword::password(), "secret&1");
        closeMenu();
    }
}

TEST_F(MenuTest, TheHeadLoginAndItsPictureShareOneLimit)
{
    UserDefaults::standard().setObject(foundation::Value("13800138000"), "username");
    YRKStoredPassword::setPassword("secret");
    launch();
    // Limits half as long (7.5 s): the login answers after 5 s, the picture never. Each with a limit of its own, the
    // opening would hold the screen 12.5 s; sharing one, 7.5 s. 10 s leaves 2.5 s for a loaded machine either way.
    testing_app::ShortRequestTimeouts halfTimeouts(0.5);
    server.reply("/head.png", Reply::bytes(pngBytes(8), "image/png"));
    // The picture is delayed 60 s, far past any limit, so its wait can only end when the limit
    // runs out.
    server.delay("/head.png", 60);
    server.reply(apiPath, "userLogin", Reply::json(loginReply("登录成功", "小明", server.url("/head.png"))));
    server.delay(apiPath, "userLogin", 5);
    std::shared_ptr<RQLeftViewController> menu;
    // secondsHeld measures how long opening the menu blocks the caller.
    const double held = testing_app::secondsHeld([&] { menu = openMenu(); });
    EXPECT_EQ(menu->btnNameCut()->currentTitle(), "小明") << "the login came within the limit";
    EXPECT_EQ(server.requestsTo("/head.png").size(), 1u);
    // The download ran out of time, so the head button has no picture.
    EXPECT_EQ(headImageSource(*menu), "<none>");
    // At least 5 s, because the login's answer is awaited; under 10 s, because the picture's wait
    // ends with the shared 7.5 s limit.
    EXPECT_GE(held, 5);
    EXPECT_LT(held, 10);
}

TEST_F(MenuTest, TappingTheHeadClosesTheMenuAndPushesANewUserCentre)
{
    server.reply(apiPath, "userLogin", Reply::json(loginReply("密码错误", "", "")));
    launch();
    auto* navigation = VarexTabBarController::current()->navigationController();
    for (int opening = 1; opening <= 2; ++opening) {
        auto menu = openMenu();
        auto pushed = navigation->viewControllers().size();
        // The first pass taps the name button and the second the head picture, so both paths are
        // covered.
        ASSERT_TRUE(tapView(opening == 1 ? *menu->btnNameCut() : *menu->btnHeadImg()));
        sim.wait(1);
        EXPECT_FALSE(app->sideMenuCon()->isShowingRight());
        ASSERT_EQ(navigation->viewControllers().size(), pushed + 1);
        EXPECT_TRUE(std::dynamic_pointer_cast<YRKUsercenterViewController>(navigation->viewControllers().back()));
        // Popping without animation and waiting restores the depth that the next pass counts from.
        navigation->popViewControllerAnimated(false);
        sim.wait(1);
    }
}

TEST_F(MenuTest, TheAboutViewShowsTheMakerOrTheApplicationAndGoesBack)
{
    // Only the first notice switches the about view to the maker logo. The shorter notice and the
    // empty one show the version line and a fixed two-line notice instead.
    const struct {
        const char* notice;
        bool maker;
    } cases[] = {
        { "华信科技有限公司版权所有 技术支持:云帆移动", true },
        { "华信科技有限公司版权所有", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        // The notice reaches the app as the banquaninfo launch setting.
        launch(testing_menu::withoutUserCentre, { { "banquaninfo", c.notice } });
        openMenu();
        ASSERT_TRUE(sim.tapText("关于"));
        auto about = sim.findViewsOfClass("Uaboutview");
        ASSERT_EQ(about.size(), 1u);
        // The about view is added straight to the window, over the tab container and the menu, and
        // fills a 320 by 568 screen.
        EXPECT_EQ(about[0]->superview(), sim.window().get());
        EXPECT_EQ(sim.window()->subviews().back().get(), about[0]) << "in front of everything";
        EXPECT_EQ(about[0]->frame(), (graphics::Rect { 0, 0, 320, 568 }));
        EXPECT_TRUE(sim.findView("关于"));
        std::string tree = sim.tree();
        EXPECT_EQ(tree.find("makerlogo.png") != std::string::npos, c.maker) << tree;
        EXPECT_EQ(tree.find("版本 1.0") != std::string::npos, !c.maker);
        EXPECT_EQ(tree.find("华信科技 版权所有\\n技术支持:云帆移动") != std::string::npos, !c.maker);
        // The support line shows in every case, whichever layout is used.
        EXPECT_TRUE(sim.findView("技术支持:云帆移动"));
        EXPECT_EQ(tree.find("华信科技有限公司"), std::string::npos) << "the notice itself is never shown";

        ASSERT_TRUE(sim.tapText("返回"));
        EXPECT_TRUE(sim.findViewsOfClass("Uaboutview").empty());
        EXPECT_TRUE(app->sideMenuCon()->isShowingRight()) << "the menu stays open under it";
    }
}

TEST_F(MenuTest, TheUpdateCheckReportsTheServersNewestVersionOrWhyNot)
{
    // ClosedPort gives an address nothing listens on, so the request itself fails.
    support::ClosedPort closed;
    const struct {
        const char* name;
        bool reachable;
        bool closedServer;
        std::optional<std::string> reply;
        std::string message;
        std::string button;
        int status = 200;
    } cases[] = {
        { "no network", false, false, R"({"Table":[{"version":"2.1"}]})", "请检查网络链接...", "确认" },
        { "request error", true, true, std::nullopt, "更新失败，请稍后重试!", "确定" },
        { "newest version", true, false, R"({"Table":[{"version":"2.1"}]})", "最新的版本是2.1", "确定" },
        { "no row", true, false, R"({"Table":[]})", "更新失败，请稍后重试!", "确定" },
        { "not JSON", true, false, "<html>busy</html>", "更新失败，请稍后重试!", "确定" },
        // An error page is no reply, whatever its body.
        { "server error", true, false, R"({"Table":[{"version":"2.1"}]})", "更新失败，请稍后重试!", "确定", 500 },
        { "not found", true, false, "<html>not found</html>", "更新失败，请稍后重试!", "确定", 404 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request-error case sets no reply, because its request goes to the closed port
        // instead of this server.
        if (c.reply)
            server.reply(apiPath, "app", Reply::json(*c.reply).withStatus(c.status));
        std::string base = c.closedServer ? closed.baseUrl() : server.baseUrl();
        // Reachability is probed at the host named by probehostb, not at the server. When the
        // probe fails, no request is sent and the alert's only button is "确认" instead of "确定".
        sim.device().setReachability("probe.example", c.reachable ? net::NetworkStatus::ReachableViaWiFi : net::NetworkStatus::NotReachable);
        launch(testing_menu::withoutUserCentre, { { "serveripaddress", base + apiPath + "?" }, { "probehostb", "probe.example" } });
        server.clearRequests();
        openMenu();
        ASSERT_TRUE(sim.tapText("检测升级"));
        auto alerts = sim.alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "提示");
        EXPECT_EQ(alerts[0].message, c.message);
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { c.button });
        auto sent = server.requestsTo(apiPath, "app");
        // One request is sent only when the probe passes and the server is listening; the closed
        // port's attempt never reaches this server.
        EXPECT_EQ(sent.size(), c.reachable && !c.closedServer ? 1u : 0u);
        if (!sent.empty()) {
            // The query carries type=app and the fixed id 1088, the same id sent as the login's
            // appid.
            EXPECT_EQ(sent[0].queryText, "type=app&id=1088");
        }
        ASSERT_TRUE(sim.alertTap(c.button));
        EXPECT_TRUE(sim.alerts().empty());
    }
}

TEST_F(MenuTest, AReplyThatNamesNoVersionIsAFailedCheck)
{
    // A 32-character version: "9." followed by 30 ones.
    const std::string longest = "9." + std::string(30, '1');
    const struct {
        const char* name;
        std::string reply;
        std::string message;
    } cases[] = {
        { "page", "<html><body>busy</body></html>", "更新失败，请稍后重试!" },
        { "truncated", R"({"Table":[{"version":"2.1")", "更新失败，请稍后重试!" },
        { "no row", R"({"Table":[]})", "更新失败，请稍后重试!" },
        { "empty", "{}", "更新失败，请稍后重试!" },
        { "table is a text", R"({"Table":"x"})", "更新失败，请稍后重试!" },
        { "top-level array", R"([{"version":"2.1"}])", "更新失败，请稍后重试!" },
        { "null", R"({"Table":[{"version":null}]})", "更新失败，请稍后重试!" },
        { "dictionary", R"({"Table":[{"version":{"a":1}}]})", "更新失败，请稍后重试!" },
        { "empty text", R"({"Table":[{"version":""}]})", "更新失败，请稍后重试!" },
        { "100000 characters", R"({"Table":[{"version":")" + std::string(100000, '9') + R"("}]})", "更新失败，请稍后重试!" },
        { "number", R"({"Table":[{"version":2.5}]})", "最新的版本是2.5" },
        { "32 characters", R"({"Table":[{"version":")" + longest + R"("}]})", "最新的版本是" + longest },
    };
    // One launch serves every case; each tap checks again with the reply set just before it.
    launch(testing_menu::withoutUserCentre);
    openMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(apiPath, "app", Reply::json(c.reply));
        ASSERT_TRUE(sim.tapText("检测升级"));
        auto alerts = sim.alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "提示");
        EXPECT_EQ(alerts[0].message, c.message);
        ASSERT_TRUE(sim.alertTap("确定"));
    }
}

TEST_F(MenuTest, TheCacheFigureCountsEveryItemAndIsZeroWithoutOne)
{
    launch(testing_menu::withoutUserCentre);
    auto caches = foundation::Sandbox::caches();
    // The first pass measures the empty caches folder and the second measures after removing it;
    // both must give 0 and the 0.00M title.
    for (bool missing : { false, true }) {
        if (missing)
            fs::remove_all(caches);
        EXPECT_EQ(RQLeftViewController::folderSizeAtPath(caches), 0.0f) << missing;
        openMenu();
        EXPECT_TRUE(sim.findView("清除缓存(0.00M)")) << missing;
        closeMenu();
    }

    // 1 MiB at the top and half a MiB two folders down, which is 1.5 MiB of files before the
    // folders' own sizes are added.
    writeFile(caches / "a.bin", 1048576);
    writeFile(caches / "pictures" / "deep" / "b.bin", 524288);
    // Folders count with the size the file system reports for them.
    double bytes = 1048576 + 524288 + static_cast<double>(directorySize(caches / "pictures") + directorySize(caches / "pictures" / "deep"));
    // The figure is the byte total over 1048576, as a float: the files alone would give 1.5.
    EXPECT_FLOAT_EQ(RQLeftViewController::folderSizeAtPath(caches), static_cast<float>(bytes / 1048576));
    EXPECT_EQ(RQLeftViewController::fileSizeAtPath(caches / "a.bin"), 1048576u);
    // A missing file counts as 0 instead of failing.
    EXPECT_EQ(RQLeftViewController::fileSizeAtPath(caches / "gone"), 0u);
    char title[64];
    // The title is rounded to two places with %.2f, the same way the menu shows it.
    std::snprintf(title, sizeof title, "清除缓存(%.2fM)", bytes / 1048576);
    openMenu();
    EXPECT_TRUE(sim.findView(title));
}

TEST_F(MenuTest, ClearingEmptiesTheCachesOnlyAfterTheConfirmation)
{
    // An unreachable probe makes the update check end at the no-network alert without sending
    // anything.
    sim.device().setReachability("probe.example", net::NetworkStatus::NotReachable);
    launch(testing_menu::withoutUserCentre, { { "probehostb", "probe.example" } });
    auto caches = foundation::Sandbox::caches();
    auto documents = foundation::Sandbox::documents();
    writeFile(caches / "a.bin", 2097152);
    writeFile(caches / "pictures" / "b.bin", 100);
    // The documents files show that clearing touches only the caches folder.
    writeFile(documents / "plan101", 100);
    writeFile(documents / "pptnews.plist", 100);
    auto menu = openMenu();
    // 2097152 + 100 bytes is about 2.0001 MiB, and the pictures folder's own size is too small to
    // change the second decimal, so the title reads 2.00M.
    ASSERT_TRUE(sim.findView("清除缓存(2.00M)"));

    // The no-network alert's "确认" and the confirmation's "取消" clear nothing.
    ASSERT_TRUE(sim.tapText("检测升级"));
    ASSERT_TRUE(sim.alertTap("确认"));
    ASSERT_TRUE(sim.tapText("清除缓存(2.00M)"));
    auto alerts = sim.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "温馨提示");
    EXPECT_EQ(alerts[0].message, "您确定要清除缓存吗");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "确定", "取消" }));
    ASSERT_TRUE(sim.alertTap("取消"));
    sim.settle();
    EXPECT_TRUE(fs::exists(caches / "a.bin"));
    EXPECT_TRUE(fs::exists(caches / "pictures" / "b.bin"));

    ASSERT_TRUE(sim.tapText("清除缓存(2.00M)"));
    ASSERT_TRUE(sim.alertTap("确定"));
    sim.settle();
    EXPECT_TRUE(fs::is_directory(caches)) << "the folder itself stays";
    EXPECT_TRUE(fs::is_empty(caches));
    EXPECT_TRUE(fs::exists(documents / "plan101"));
    EXPECT_TRUE(fs::exists(documents / "pptnews.plist"));
    EXPECT_TRUE(sim.findView("清除缓存(0.00M)")) << "the figure follows at once";

    auto* found = dynamic_cast<ui::Label*>(sim.findView("清除缓存成功"));
    ASSERT_TRUE(found);
    // The label is kept through a shared pointer, so it can still be checked after it leaves the
    // view hierarchy.
    auto report = std::static_pointer_cast<ui::Label>(found->shared_from_this());
    EXPECT_EQ(report->superview(), menu->view().get());
    // The report sits in the menu's own view at 150,189 and is 160 by 50.
    EXPECT_EQ(report->frame(), (graphics::Rect { 150, 189, 160, 50 }));
    EXPECT_EQ(report->alpha(), 1);
    // After one second the alpha has reached 0 while the label is still attached; within three
    // more seconds it has been removed.
    sim.wait(1.0);
    EXPECT_EQ(report->alpha(), 0) << "fading out";
    EXPECT_TRUE(report->superview());
    sim.wait(3.0);
    EXPECT_FALSE(report->superview());
}

TEST_F(MenuTest, AFolderThatCannotBeReadStaysAndEverythingElseIsCountedAndCleared)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: every folder is readable to this process, so none can stand in the way";
    launch(testing_menu::withoutUserCentre);
    auto caches = foundation::Sandbox::caches();
    // Items on either side of the locked folder, whatever order the file system lists them in.
    double bytes = 0;
    // Ten files of 104857 bytes, a tenth of a MiB rounded down. Together with the ten nested files
    // below, that is 2097140 bytes, plus the folders' own sizes.
    for (int i = 0; i < 10; ++i) {
        writeFile(caches / ("before" + std::to_string(i) + ".bin"), 104857);
        bytes += 104857;
    }
    writeFile(caches / "locked" / "hidden.bin", 1048576);
    for (int i = 0; i < 10; ++i) {
        writeFile(caches / ("after" + std::to_string(i)) / "b.bin", 104857);
        bytes += 104857 + static_cast<double>(directorySize(caches / ("after" + std::to_string(i))));
    }
    // The locked folder counts only by its own entry size; its 1 MiB file cannot be seen once the
    // folder's mode is 0.
    bytes += static_cast<double>(directorySize(caches / "locked"));
    // Mode 0 denies a non-root owner both listing and entering the folder.
    ASSERT_EQ(::chmod((caches / "locked").c_str(), 0), 0);
    // The destructor restores mode 0700 on every exit, including a failed ASSERT, so the folder
    // can be read and removed after the test.
    struct Unlock {
        fs::path folder;
        ~Unlock() { ::chmod(folder.c_str(), 0700); }
    } unlock { caches / "locked" };

    EXPECT_FLOAT_EQ(RQLeftViewController::folderSizeAtPath(caches), static_cast<float>(bytes / 1048576))
        << "everything readable counts, the locked folder by its own size";
    openMenu();
    char title[64];
    std::snprintf(title, sizeof title, "清除缓存(%.2fM)", bytes / 1048576);
    ASSERT_TRUE(sim.tapText(title));
    ASSERT_TRUE(sim.alertTap("确定"));
    sim.settle();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(caches))
        left.push_back(entry.path().filename().string());
    // Every readable item is gone, the locked folder remains, and the success report still shows.
    EXPECT_EQ(left, std::vector<std::string> { "locked" }) << "only what could not be removed stays";
    EXPECT_TRUE(sim.findView("清除缓存成功"));
}

TEST_F(MenuTest, AMissingProbeHostSettingIsProbedAsTheHomeScreenProbesIt)
{
    // The home screen and the lists probe no host name at all; "(null)" would be a name of its own.
    sim.device().setReachability("", net::NetworkStatus::NotReachable);
    sim.device().setReachability("(null)", net::NetworkStatus::ReachableViaWiFi);
    launch(testing_menu::withoutUserCentre, { { "probehostb", "" } });
    server.reply(apiPath, "app", Reply::json(R"({"Table":[{"version":"2.1"}]})"));
    openMenu();
    ASSERT_TRUE(sim.tapText("检测升级"));
    auto alerts = sim.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "请检查网络链接...");
    // No request is sent, because the probe failed.
    EXPECT_TRUE(server.requestsTo(apiPath, "app").empty());
}
