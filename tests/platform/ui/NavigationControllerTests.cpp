/*
 * Tests a navigation controller's push and pop against the appearance callbacks that recording
 * controllers append to a shared log, with a simulator that shows controllers in windows and
 * advances time. The fixture shows a stack rooted at A with the bar hidden, then clears the log so
 * each test sees only what its own calls cause. Parameterised cases compare what is logged at once
 * with what is logged after the transition duration. Other tests cover release of popped
 * controllers, a push during an animated push, a stack without a window, layout under the bar and
 * delegate calls.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/RecordingController.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using graphics::Rect;
using support::RecordingController;
using Log = std::vector<std::string>;

namespace {

class NavigationControllerTests : public ::testing::Test {
protected:
    // A navigation controller over A, shown in a visible window; the log starts empty.
    void SetUp() override
    {
        a = RecordingController::create("A", &log);
        navigation = ui::NavigationController::create(a);
        navigation->setNavigationBarHidden(true);
        window = sim.showController(navigation);
        // Clearing drops the load and appear entries that showing the window caused for A.
        log.clear();
    }

    // Controllers made here log into the fixture's log.
    std::shared_ptr<RecordingController> make(const char* name) { return RecordingController::create(name, &log); }

    support::Simulator sim;
    // Controllers receive this log's address; declared before them, it is destroyed after them.
    Log log;
    std::shared_ptr<RecordingController> a;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

TEST_F(NavigationControllerTests, ShowingTheWindowMakesTheRootControllerAppear)
{
    Log shown;
    auto root = RecordingController::create("R", &shown);
    auto nav = ui::NavigationController::create(root);
    auto second = ui::Window::create();
    second->setRootViewController(nav);
    // Nothing loads until the window is made key and visible.
    EXPECT_EQ(shown, Log {}) << "a hidden window loads nothing yet";
    second->makeKeyAndVisible();
    EXPECT_EQ(shown, (Log { "R.didLoad", "R.willAppear", "R.didAppear" }));
    EXPECT_TRUE(second->isKeyWindow());
    // The new key window takes key status from the fixture's window.
    EXPECT_FALSE(window->isKeyWindow());
}

// atOnce is the log right after the push or pop, afterAnimation the log after transitionDuration;
// for an immediate transition both are the same.
struct TransitionCase {
    const char* name;
    bool animated;
    bool pop;
    Log atOnce;
    Log afterAnimation;
};

class NavigationTransitionTests : public NavigationControllerTests, public ::testing::WithParamInterface<TransitionCase> { };

TEST_P(NavigationTransitionTests, AppearanceCallbacksComeInThePlatformsOrder)
{
    const TransitionCase& c = GetParam();
    auto b = make("B");
    // A pop needs B on the stack first; the local reference is then dropped so only the stack
    // holds B.
    if (c.pop) {
        navigation->pushViewController(b, false);
        log.clear();
        std::weak_ptr<RecordingController> weakB = b;
        b.reset();
        EXPECT_TRUE(navigation->popViewControllerAnimated(c.animated));
        EXPECT_EQ(log, c.atOnce);
        sim.wait(ui::NavigationController::transitionDuration);
        EXPECT_EQ(log, c.afterAnimation);
        EXPECT_TRUE(weakB.expired()) << "the stack owned the popped controller";
        EXPECT_EQ(a->view()->superview(), navigation->view().get());
    } else {
        navigation->pushViewController(b, c.animated);
        EXPECT_EQ(log, c.atOnce);
        EXPECT_EQ(navigation->isTransitioning(), c.animated);
        // An animated push stays in transition until its full duration: still true 0.01 before the
        // end, over after it.
        sim.wait(ui::NavigationController::transitionDuration - 0.01);
        EXPECT_EQ(navigation->isTransitioning(), c.animated) << "finished early";
        sim.wait(0.01);
        EXPECT_EQ(log, c.afterAnimation);
        // Once covered, A's view is removed from the navigation view.
        EXPECT_EQ(a->viewIfLoaded()->superview(), nullptr) << "the covered view leaves the navigation view";
        EXPECT_EQ(b->navigationController(), navigation.get());
    }
    EXPECT_FALSE(navigation->isTransitioning());
}

// B loads before A starts to disappear, and both will-callbacks come before both did-callbacks.
const Log pushAll { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" };
const Log popAll { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear" };

INSTANTIATE_TEST_SUITE_P(Cases, NavigationTransitionTests,
    ::testing::Values(TransitionCase { "Push", false, false, pushAll, pushAll },
        TransitionCase { "AnimatedPush", true, false, { "B.didLoad", "A.willDisappear", "B.willAppear" }, pushAll },
        TransitionCase { "Pop", false, true, popAll, popAll },
        TransitionCase { "AnimatedPop", true, true, { "B.willDisappear", "A.willAppear" }, popAll }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationControllerTests, PopToRootSkipsTheMiddleAndReleasesEverythingAbove)
{
    auto b = make("B");
    auto c = make("C");
    navigation->pushViewController(b, false);
    navigation->pushViewController(c, false);
    std::weak_ptr<RecordingController> weakB = b, weakC = c;
    b.reset();
    c.reset();
    log.clear();

    // Popping to the root returns B and C bottom first, yet only C, the visible one, gets
    // appearance callbacks; B gets none.
    auto popped = navigation->popToRootViewControllerAnimated(true);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0].get(), weakB.lock().get());
    // The returned vector holds B and C; after clearing it and waiting, both are expected to be
    // released.
    popped.clear();
    sim.wait(1);
    EXPECT_EQ(log, (Log { "C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear" }));
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>> { a }));
    EXPECT_TRUE(weakB.expired());
    EXPECT_TRUE(weakC.expired());
    // With only the root left, a pop returns null and leaves the root in place.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST_F(NavigationControllerTests, PushDuringAnAnimatedPushFinishesTheFirstAtOnce)
{
    auto b = make("B");
    auto c = make("C");
    navigation->pushViewController(b, true);
    navigation->pushViewController(c, true);
    // The second push completes the first at once, so B's did-callbacks come before C loads, and
    // only C's will-callbacks follow.
    ASSERT_EQ(log, (Log { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear", "C.didLoad",
                       "B.willDisappear", "C.willAppear" }));
    sim.wait(1);
    EXPECT_EQ(log.back(), "C.didAppear");
    EXPECT_EQ(navigation->topViewController(), c.get());
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(NavigationControllerTests, WithoutAWindowTheStackChangesSilently)
{
    Log quiet;
    auto root = RecordingController::create("R", &quiet);
    auto offscreen = ui::NavigationController::create(root);
    // Asking for the view loads the root, which is the only callback logged for it.
    offscreen->view();
    // Without a window the push loads S but sends no appearance callbacks and does not animate,
    // although animated is true.
    offscreen->pushViewController(RecordingController::create("S", &quiet), true);
    EXPECT_EQ(quiet, (Log { "R.didLoad", "S.didLoad" }));
    EXPECT_FALSE(offscreen->isTransitioning());
    EXPECT_EQ(offscreen->topViewController()->viewIfLoaded()->superview(), offscreen->view().get());
}

TEST_F(NavigationControllerTests, TheTopViewFillsTheNavigationViewBelowAShownBar)
{
    auto b = make("B");
    navigation->pushViewController(b, false);
    // With the bar hidden the top view fills the whole 320 x 568 navigation view.
    EXPECT_EQ(b->view()->frame(), Rect(0, 0, 320, 568));
    EXPECT_TRUE(navigation->navigationBar().isHidden());

    navigation->setNavigationBarHidden(false, false);
    EXPECT_FALSE(navigation->navigationBar().isHidden());
    EXPECT_EQ(navigation->navigationBar().frame(), Rect(0, 20, 320, 44));
    // The shown bar spans y 20 to 64, so the top view starts at 64 and is 568 - 64 = 504 tall.
    EXPECT_EQ(b->view()->frame(), Rect(0, 64, 320, 504));
    b->setTitle("Details");
    // The top controller's title is passed to the bar.
    EXPECT_EQ(navigation->navigationBar().title(), "Details");
}

TEST_F(NavigationControllerTests, DelegateHearsAboutEachShownController)
{
    // The delegate has no constructor, so its log pointer is set after creation.
    struct Delegate : ui::NavigationControllerDelegate {
        Log* log;
        void willShowViewController(ui::NavigationController&, ui::ViewController& vc, bool animated) override
        {
            log->push_back("willShow " + vc.className() + (animated ? " animated" : ""));
        }
        void didShowViewController(ui::NavigationController&, ui::ViewController& vc, bool) override
        {
            log->push_back("didShow " + vc.className());
        }
    };
    auto delegate = std::make_shared<Delegate>();
    delegate->log = &log;
    navigation->setDelegate(delegate);
    navigation->pushViewController(make("B"), true);
    sim.wait(1);
    // willShow comes after B loads and before A starts to disappear; didShow comes last, after B
    // appears.
    EXPECT_EQ(log, (Log { "B.didLoad", "willShow RecordingController animated", "A.willDisappear", "B.willAppear",
                       "A.didDisappear", "B.didAppear", "didShow RecordingController" }));
}

}
