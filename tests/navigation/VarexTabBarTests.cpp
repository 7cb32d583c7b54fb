/*
 * Launches the app from the standard fixture and drives the bottom tab bar by tapping tab titles.
 * The tests check which entry's screen is on top, which button is selected, which addresses
 * UrlClickRecorder catches, and what telephone entries open and ask. shownEntry matches the
 * transition view's top subview against the entries' navigation controllers; selectedButtons reads
 * the bar's button states; entryNavigation reads the app's own controller list. Further tests
 * cover the bar's frames for each system version and screen, hiding the bar, and how any
 * controller reaches the newest living container.
 */
#include "app/LaunchHelpers.h"

#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using foundation::Value;
using support::Simulator;
using namespace testing_app;

namespace {

// The entry whose screen lies on top of the transition view.
int shownEntry(const AppDelegate& app)
{
    // Only the last subview counts, because screens shown earlier stay below the shown one.
    auto& container = *app.varexTabBarCon();
    auto& shown = container.transitionView()->subviews();
    if (shown.empty())
        return -1;
    for (std::size_t j = 0; j < container.viewControllers().size(); ++j) {
        auto navigation = navigationControllerOf(container.viewControllers()[j]);
        if (navigation && navigation->viewIfLoaded() == shown.back().get())
            return static_cast<int>(j);
    }
    // -2 means the top view belongs to no entry, which is distinct from -1 for nothing shown.
    return -2;
}

std::vector<bool> selectedButtons(const AppDelegate& app)
{
    std::vector<bool> selected;
    for (auto& button : app.varexTabBarCon()->tabBar()->buttons())
        selected.push_back(button->isSelected());
    return selected;
}

std::shared_ptr<ui::NavigationController> entryNavigation(const AppDelegate& app, std::size_t index)
{
    // at() throws for an index past the end of the app's list.
    return navigationControllerOf(app.ctrlArr().at(index));
}

}

TEST(VarexTabBarTests, EveryTapPostsTheEntryAddressAndEmptyAddressesLockTheirTab)
{
    Simulator simulator({}, launchFixture());
    UrlClickRecorder urlclick;
    auto app = launchApp(simulator);
    EXPECT_EQ(urlclick.take(), std::vector<std::string> { "(null)" }) << "the launch selects tab 0";
    EXPECT_EQ(shownEntry(*app), 0);

    // The news tab posts its address on every tap. The home tab posts "(null)" twice on every tap,
    // even when it is already selected. The about tab posts an empty string only when coming from
    // another tab, and nothing on a second tap. The product tab posts "(null)" once.
    const struct {
        const char* tab;
        std::vector<std::string> posted;
        int shown;
    } steps[] = {
        { "新闻", { "http://content.example/news" }, 1 },
        { "首页", { "(null)", "(null)" }, 0 },
        { "首页", { "(null)", "(null)" }, 0 },
        { "关于", { "" }, 4 },
        { "关于", {}, 4 },
        { "产品", { "(null)" }, 2 },
        { "关于", { "" }, 4 },
        { "新闻", { "http://content.example/news" }, 1 },
        { "新闻", { "http://content.example/news" }, 1 },
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(simulator.tapText(step.tab)) << step.tab;
        EXPECT_EQ(urlclick.take(), step.posted) << step.tab;
        EXPECT_EQ(shownEntry(*app), step.shown) << step.tab;
        EXPECT_EQ(app->varexTabBarCon()->selectedIndex(), static_cast<unsigned>(step.shown)) << step.tab;
        auto selected = selectedButtons(*app);
        for (std::size_t i = 0; i < selected.size(); ++i)
            EXPECT_EQ(selected[i], static_cast<int>(i) == step.shown) << step.tab << " button " << i;
    }
    // Posting an address never opens it.
    EXPECT_TRUE(simulator.openedURLs().empty());
}

TEST(VarexTabBarTests, ReTapPopsToTheRootUnlessTheTabIsLocked)
{
    Simulator simulator({}, launchFixture());
    auto app = launchApp(simulator);
    UrlClickRecorder urlclick;
    const struct {
        const char* tab;
        std::size_t entry;
        std::size_t depthAfterReTap;
        std::vector<std::string> posted;
        // The button of the alert the tab shows (the news list has no server here), which keeps the tabs from
        // touches until it is answered.
        const char* alertButton;
    } cases[] = {
        { "新闻", 1, 1, { "http://content.example/news" }, "好的" },
        { "首页", 0, 1, { "(null)", "(null)" }, nullptr },
        { "关于", 4, 2, {}, nullptr },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(simulator.tapText(c.tab));
        auto navigation = entryNavigation(*app, c.entry);
        // A plain screen is pushed so there is something to pop.
        navigation->pushViewController(ui::ViewController::create(), true);
        simulator.wait(1);
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << c.tab;
        // take() empties the recorder, so only the re-tap's posts are compared.
        urlclick.take();

        ASSERT_TRUE(simulator.tapText(c.tab));
        EXPECT_EQ(urlclick.take(), c.posted) << c.tab;
        simulator.wait(1);
        EXPECT_EQ(navigation->viewControllers().size(), c.depthAfterReTap) << c.tab;
        if (c.alertButton) {
            ASSERT_TRUE(simulator.alertTap(c.alertButton)) << c.tab;
        }
    }
}

TEST(VarexTabBarTests, TelephoneTabAsksTwiceAndKeepsTheShownScreen)
{
    const struct {
        const char* answer;
        std::vector<std::string> opened;
    } cases[] = {
        { "呼叫", { "telprompt://12345", "tel://12345" } },
        { "取消", { "telprompt://12345" } },
    };
    for (const auto& c : cases) {
        // Each case launches afresh and moves to the news tab, so the telephone tap starts from
        // entry 1.
        Simulator simulator({}, launchFixture());
        auto app = launchApp(simulator);
        ASSERT_TRUE(simulator.tapText("新闻"));
        UrlClickRecorder urlclick;

        ASSERT_TRUE(simulator.tapText("电话"));
        // The tap opens a telprompt address at once and also raises an alert carrying the tel
        // address. Answering with call opens that second address; cancel opens nothing more.
        EXPECT_EQ(simulator.openedURLs(), std::vector<std::string> { "telprompt://12345" });
        std::vector<ui::AlertSnapshot> expected { { ui::AlertKind::Alert, "呼叫提醒", "tel://12345", { "取消", "呼叫" }, 1000000 } };
        EXPECT_EQ(simulator.alerts(), expected);
        // The posted value is the bare number, with no scheme.
        EXPECT_EQ(urlclick.take(), std::vector<std::string> { "12345" });
        EXPECT_EQ(shownEntry(*app), 1);
        EXPECT_EQ(app->varexTabBarCon()->selectedIndex(), 1u);
        // The telephone button, index 3, is selected even though the news screen stays shown and
        // selectedIndex stays 1.
        EXPECT_EQ(selectedButtons(*app), (std::vector<bool> { false, false, false, true, false }));
        EXPECT_EQ(app->varexTabBarCon()->strTel(), "tel://12345");

        ASSERT_TRUE(simulator.alertTap(c.answer));
        EXPECT_EQ(simulator.openedURLs(), c.opened) << c.answer;
        EXPECT_TRUE(simulator.alerts().empty());
        EXPECT_EQ(shownEntry(*app), 1);
    }
}

TEST(VarexTabBarTests, BarFramesFollowTheSystemVersionAndTheScreen)
{
    // Container height is the screen height in points: 568 for 640x1136, and 480 for 640x960 or
    // for no screen mode. The bar is 45 high at the height minus 45, or 20 less below iOS 7, so
    // that it still ends at the screen's bottom.
    const struct {
        const char* version;
        ui::ScreenMode mode;
        double containerHeight;
        double barY;
        // What the tab container's view gets from the frame around it: below iOS 7 the status bar takes the top
        // 20 points of the screen.
        double viewTop;
        double viewHeight;
    } cases[] = {
        { "7.0", ui::ScreenMode::Size640x1136, 568, 523, 0, 568 },
        { "7.1", ui::ScreenMode::Size640x960, 480, 435, 0, 480 },
        { "6.1", ui::ScreenMode::Size640x1136, 568, 503, 20, 548 },
        { "6.1", ui::ScreenMode::Size640x960, 480, 415, 20, 460 },
        { "6.0", ui::ScreenMode::Size640x960, 480, 415, 20, 460 },
        { "7.0", ui::ScreenMode::None, 480, 435, 0, 480 },
    };
    for (const auto& c : cases) {
        Simulator simulator({ c.version, c.mode }, launchFixture());
        auto app = launchApp(simulator);
        auto& container = *app->varexTabBarCon();
        std::string label = std::string(c.version) + " " + std::to_string(c.containerHeight);
        EXPECT_EQ(container.containerView()->frame(), (graphics::Rect { 0, 0, 320, c.containerHeight })) << label;
        EXPECT_EQ(container.transitionView()->frame(), (graphics::Rect { 0, 0, 320, c.containerHeight - 45 })) << label;
        EXPECT_EQ(container.tabBar()->frame(), (graphics::Rect { 0, c.barY, 320, 45 })) << label;
        auto onScreen = [&container] {
            auto& bar = *container.tabBar();
            return bar.convertRectToView(bar.bounds(), nullptr);
        };
        graphics::Rect atLaunch = onScreen();
        EXPECT_EQ(atLaunch.maxY(), c.containerHeight) << label << ": the bar ends at the bottom of the screen";
        ASSERT_EQ(container.view()->convertRectToView(container.view()->bounds(), nullptr),
            (graphics::Rect { 0, c.viewTop, 320, c.viewHeight })) << label;

        const struct {
            bool hide;
            bool animated;
            double y;
        } moves[] = {
            { true, true, c.viewHeight },
            { false, false, c.barY },
            { true, false, c.viewHeight },
            { false, true, c.barY },
        };
        for (const auto& move : moves) {
            ui::View::clearRecordedAnimations();
            container.hidesTabBar(move.hide, move.animated);
            EXPECT_EQ(container.tabBar()->frame(), (graphics::Rect { 0, move.y, 320, 45 })) << label << " hide " << move.hide;
            if (move.hide)
                EXPECT_EQ(onScreen().y(), c.containerHeight) << label << ": just below the bottom edge";
            else
                EXPECT_EQ(onScreen(), atLaunch) << label << ": shown again where it was at launch";
            auto& animations = ui::View::recordedAnimations();
            // Each animated move records one animation of 0.3 s, and each move without animation
            // records none.
            if (move.animated) {
                ASSERT_EQ(animations.size(), 1u) << label;
                EXPECT_EQ(animations[0].duration, 0.3);
            } else {
                EXPECT_TRUE(animations.empty()) << label;
            }
            // Hiding the bar never grows the transition view; it stays 45 points short.
            EXPECT_EQ(container.transitionView()->frame().height(), c.containerHeight - 45);
        }
    }
}

TEST(VarexTabBarTests, TheContainerIsReachedFromAnyControllerWhileItLives)
{
    Simulator simulator({}, launchFixture());
    auto outsider = ui::ViewController::create();
    // Before any container exists, the lookup finds none.
    EXPECT_EQ(varexTabBarController(*outsider), nullptr);

    auto first = VarexTabBarController::create({}, {}, {}, {});
    // Any controller, related or not, reaches the most recently created container.
    EXPECT_EQ(varexTabBarController(*outsider), first);
    auto second = VarexTabBarController::create({}, {}, {}, {});
    EXPECT_EQ(varexTabBarController(*first), second);
    second.reset();
    // Once the newest container is released, the lookup returns null even though the first one
    // still lives.
    EXPECT_EQ(varexTabBarController(*outsider), nullptr);
}

TEST(VarexTabBarTests, TelephoneFirstEntryStartsOnTheFirstScreen)
{
    Simulator simulator({}, launchFixture());
    // A navigation file whose first entry is a telephone entry.
    writeBundleFile(simulator, "myxml.xml", navigationFile(R"(
        <item name="热线" type="tel" bid="1" weburl="4008001234"/>
        <item name="新闻" type="news" bid="2"/>
    )"));
    UrlClickRecorder urlclick;
    auto app = launchApp(simulator);
    EXPECT_TRUE(simulator.alerts().empty());
    // The launch skips the telephone entry and shows entry 1, without asking or posting.
    EXPECT_EQ(shownEntry(*app), 1);
    EXPECT_EQ(app->varexTabBarCon()->selectedIndex(), 1u);
    EXPECT_TRUE(urlclick.take().empty()) << "only a selection of tab 0 posts from the bar";

    ASSERT_TRUE(simulator.tapText("热线"));
    EXPECT_EQ(simulator.openedURLs(), std::vector<std::string> { "telprompt://4008001234" });
    ASSERT_EQ(simulator.alerts().size(), 1u);
    EXPECT_EQ(simulator.alerts()[0].message, "tel://4008001234");
    // This tap posts the number twice, unlike the standard fixture's telephone tab, which posted
    // it once.
    EXPECT_EQ(urlclick.take(), (std::vector<std::string> { "4008001234", "4008001234" }));
    EXPECT_EQ(shownEntry(*app), 1);
}
