/*
 * Tests view-controller lifecycle using RecordingController, which appends "name.event" strings to
 * a shared log, and support::Simulator, which shows controllers in a window and advances time. The
 * checks cover lazy view loading and the callback order of modal presentation and dismissal. They
 * also cover presenting from a child through its top ancestor and replacing a window's root.
 * Finally they check memory-warning delivery and how the status bar shrinks full-screen frames
 * before iOS 7.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/RecordingController.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using graphics::Rect;
using support::RecordingController;
using Log = std::vector<std::string>;

namespace {

class ViewControllerTests : public ::testing::Test {
protected:
    // Every controller made here logs into the fixture's one log, so ordering across controllers
    // can be compared.
    std::shared_ptr<RecordingController> make(const char* name) { return RecordingController::create(name, &log); }

    support::Simulator sim;
    Log log;
};

TEST_F(ViewControllerTests, ViewLoadsOnceOnFirstAccessWithTheApplicationFrame)
{
    auto a = make("A");
    EXPECT_FALSE(a->isViewLoaded());
    const ui::ViewPtr& view = a->view();
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(log, (Log { "A.didLoad" }));
    // The loaded view takes the application frame: on the default simulator it starts 20 points
    // down, under the status bar, and is 548 tall.
    EXPECT_EQ(view->frame(), Rect(0, 20, 320, 548));
    EXPECT_EQ(view->viewDelegate(), a.get());
}

TEST_F(ViewControllerTests, ModalPresentationAndDismissalRunInThePlatformsOrder)
{
    auto presenter = make("P");
    auto window = sim.showController(presenter);
    auto modal = make("M");
    std::weak_ptr<RecordingController> weakModal = modal;
    // Cleared so that only the presentation's own events are compared.
    log.clear();

    presenter->presentViewController(modal, true, [&] { log.push_back("presented"); });
    // The will-callbacks and the view's insertion on the window happen synchronously; the
    // did-callbacks and completion wait for presentationDuration.
    EXPECT_EQ(log, (Log { "M.didLoad", "P.willDisappear", "M.willAppear" }));
    EXPECT_EQ(modal->view()->superview(), window.get()) << "the presented view lies on the window";
    EXPECT_EQ(window->subviews().back(), modal->view());
    EXPECT_EQ(modal->view()->frame(), window->bounds());
    sim.wait(ui::ViewController::presentationDuration);
    EXPECT_EQ(log, (Log { "M.didLoad", "P.willDisappear", "M.willAppear", "M.didAppear", "P.didDisappear", "presented" }));
    EXPECT_EQ(presenter->presentedViewController(), modal.get());
    EXPECT_EQ(modal->presentingViewController(), presenter.get());

    log.clear();
    modal->dismissViewControllerAnimated(true, [&] { log.push_back("dismissed"); });
    EXPECT_EQ(log, (Log { "M.willDisappear", "P.willAppear" }));
    // Drops the test's own reference, so the expired weak pointer below proves the presenter let
    // go of the modal on dismissal.
    modal.reset();
    sim.wait(ui::ViewController::presentationDuration);
    EXPECT_EQ(log, (Log { "M.willDisappear", "P.willAppear", "P.didAppear", "M.didDisappear", "dismissed" }));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_TRUE(weakModal.expired()) << "the presenter owned the presented controller until dismissal";
}

TEST_F(ViewControllerTests, AChildPresentsThroughItsTopAncestorWithoutAnimationAtOnce)
{
    auto root = make("R");
    auto navigation = ui::NavigationController::create(root);
    sim.showController(navigation);
    auto modal = make("M");
    log.clear();
    bool completed = false;
    // Without animation, every callback and the completion run before the call returns.
    root->presentViewController(modal, false, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(log, (Log { "M.didLoad", "R.willDisappear", "M.willAppear", "M.didAppear", "R.didDisappear" }))
        << "appearance reaches the navigation controller's top through the stack";
    // The navigation controller, as the root's top ancestor, is the presenting controller, while
    // the root still reports the modal as the one it presented.
    EXPECT_EQ(modal->presentingViewController(), navigation.get());
    EXPECT_EQ(root->presentedViewController(), modal.get());

    auto second = make("X");
    // A second presentation while one is already showing is ignored.
    root->presentModalViewController(second, false);
    EXPECT_EQ(second->presentingViewController(), nullptr) << "one presentation at a time";

    // Dismissing through the root clears the presentation held by the navigation controller.
    root->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTests, ReplacingTheRootSwapsViewsAndAppearance)
{
    auto first = make("A");
    auto window = sim.showController(first);
    auto second = make("B");
    log.clear();
    window->setRootViewController(second);
    // The old root hears willDisappear before the new one loads, and its didDisappear lands
    // between the new root's willAppear and didAppear.
    EXPECT_EQ(log, (Log { "A.willDisappear", "B.didLoad", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->frame(), window->bounds());
    EXPECT_EQ(window->subviews().front(), second->view());
}

TEST_F(ViewControllerTests, MemoryWarningsReachTheControllersOfTheWindows)
{
    auto root = make("R");
    auto navigation = ui::NavigationController::create(root);
    sim.showController(navigation);
    navigation->pushViewController(make("B"), false);
    root->presentViewController(make("M"), false);
    log.clear();
    ui::Application::sharedApplication().receiveMemoryWarning();
    // Warnings pass through the navigation stack in push order, then reach the presented
    // controller.
    EXPECT_EQ(log, (Log { "R.memoryWarning", "B.memoryWarning", "M.memoryWarning" }));
}

}

TEST(FullScreenFrameTests, BelowIOS7TheStatusBarTakesTheTopOfTheScreenFromFullScreenViews)
{
    // Below 7.0 the visible status bar takes 20 points: 480 − 20 = 460 and 568 − 20 = 548. On 7.0,
    // or with the bar hidden, views get the full screen height.
    const struct {
        const char* version;
        ui::ScreenMode mode;
        bool statusBarHidden;
        Rect frame;
    } cases[] = {
        { "7.0", ui::ScreenMode::Size640x1136, false, { 0, 0, 320, 568 } },
        { "6.1", ui::ScreenMode::Size640x960, false, { 0, 20, 320, 460 } },
        { "6.1", ui::ScreenMode::Size640x1136, false, { 0, 20, 320, 548 } },
        { "6.1", ui::ScreenMode::Size640x960, true, { 0, 0, 320, 480 } },
    };
    for (const auto& c : cases) {
        // Names the case in failure messages, since every case runs in one test.
        std::string label = std::string(c.version) + (c.statusBarHidden ? " without status bar" : "");
        // Each case builds its own simulator with that case's OS version and screen mode.
        support::Simulator sim({ c.version, c.mode });
        ui::Application::sharedApplication().setStatusBarHidden(c.statusBarHidden);
        Log log;
        auto navigation = ui::NavigationController::create(RecordingController::create("R", &log));
        auto window = sim.showController(navigation);
        EXPECT_EQ(window->controllerFrame(), c.frame) << label;
        EXPECT_EQ(navigation->view()->frame(), c.frame) << label;
        // Either way the navigation bar starts where the status bar ends, once laid out for display.
        window->layoutIfNeeded();
        auto& bar = navigation->navigationBar();
        // Passing nullptr converts up to the top of the hierarchy, here the window, so y is the
        // bar's top on screen: 20 on 7.0 even though the view itself starts at 0.
        EXPECT_EQ(bar.convertRectToView(bar.bounds(), nullptr).y(), c.statusBarHidden ? 0 : 20) << label;

        auto modal = RecordingController::create("M", &log);
        // Presented without animation, so the modal's frame is final at once and must equal the
        // same full-screen frame.
        navigation->presentViewController(modal, false);
        EXPECT_EQ(modal->view()->frame(), c.frame) << label;
    }
}
