/*
 * Checks how turning the device turns the window. TurningController records each rotation and
 * layout callback in a shared log and accepts landscape only when told to. The tests show that the
 * front-most controller, or one presented over it, decides whether the window turns, and that only
 * controllers that turn get callbacks. Each test calls sim.tree() to run pending layout before
 * clearing the log, so only the callbacks of the step under test are compared.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using graphics::Rect;
using ui::InterfaceOrientation;
using Log = std::vector<std::string>;

namespace {

// Logs rotation and layout callbacks as "NAME.callback"; turns only when `turns`.
class TurningController : public ui::ViewController {
public:
    // The log is borrowed, not owned, so it must outlive the controller, as the locals in each
    // test do.
    TurningController(CreateKey key, std::string name, Log* log, bool turns)
        : ViewController(key)
        , m_name(std::move(name))
        , m_log(log)
        , m_turns(turns)
    {
    }
    static std::shared_ptr<TurningController> create(std::string name, Log* log, bool turns)
    {
        return make<TurningController>(std::move(name), log, turns);
    }

    // Portrait is always accepted; other orientations are accepted only when m_turns is set.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override
    {
        return m_turns || orientation == InterfaceOrientation::Portrait;
    }
    void willRotateToInterfaceOrientation(InterfaceOrientation, double) override { record("willRotate"); }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) override
    {
        // Logs the view's width at this callback: 568 after turning to landscape and 320 back in
        // portrait, so the bounds have already changed when the animation is set up.
        record("willAnimate " + std::to_string(int(view()->bounds().width())));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation) override { record("didRotate"); }
    void viewWillLayoutSubviews() override { record("willLayout"); }
    void viewDidLayoutSubviews() override { record("didLayout"); }

private:
    void record(const std::string& what) { m_log->push_back(m_name + "." + what); }

    std::string m_name;
    Log* m_log;
    bool m_turns;
};

}

TEST(WindowRotationTests, TheFrontMostControllerDecidesAndEveryShownControllerFollows)
{
    support::Simulator sim;
    Log log;
    auto portraitOnly = TurningController::create("A", &log, false);
    auto navigation = ui::NavigationController::create(portraitOnly);
    navigation->setNavigationBarHidden(true);
    auto window = sim.showController(navigation);
    auto& application = ui::Application::sharedApplication();
    int notifications = 0;
    auto observation = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::deviceOrientationDidChangeNotification, nullptr, [&](const auto&) { ++notifications; });
    // Runs the layout left pending from showing the navigation controller, so clearing the log
    // drops those callbacks.
    sim.tree();
    log.clear();

    // The portrait-only A is on top. The device orientation changes and one notification is
    // posted, but the window stays portrait and no callback runs.
    application.changeDeviceOrientation(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(ui::Device::current().orientation(), ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds(), (Rect { 0, 0, 320, 568 }));
    EXPECT_TRUE(log.empty());

    auto turning = TurningController::create("B", &log, true);
    // After B is pushed, the same device orientation is applied again, and this time it turns the
    // window.
    navigation->pushViewController(turning, false);
    sim.tree();
    log.clear();
    application.changeDeviceOrientation(ui::DeviceOrientation::LandscapeLeft);
    // Device LandscapeLeft maps to interface LandscapeRight, and the width and height of the
    // bounds swap to 568 × 320.
    EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(application.statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->bounds(), (Rect { 0, 0, 568, 320 }));
    EXPECT_EQ(turning->view()->frame(), (Rect { 0, 0, 568, 320 }));
    // The status bar stands along the screen's left edge, in the screen's own coordinates.
    EXPECT_EQ(application.statusBarFrame(), (Rect { 0, 0, 20, 568 }));
    // These are the callbacks up to the animation, in order; didRotate comes only once
    // rotationDuration has been waited.
    ASSERT_EQ(log, (Log { "B.willRotate", "B.willLayout", "B.didLayout", "B.willAnimate 568" }));
    sim.wait(ui::Window::rotationDuration);
    EXPECT_EQ(log.back(), "B.didRotate");

    // Back to portrait; the controller below never turned and needs no callbacks.
    log.clear();
    application.changeDeviceOrientation(ui::DeviceOrientation::Portrait);
    sim.wait(ui::Window::rotationDuration);
    EXPECT_EQ(window->bounds(), (Rect { 0, 0, 320, 568 }));
    // The status bar is back to 320 × 20 along the top edge.
    EXPECT_EQ(application.statusBarFrame(), (Rect { 0, 0, 320, 20 }));
    EXPECT_EQ(log, (Log { "B.willRotate", "B.willLayout", "B.didLayout", "B.willAnimate 320", "B.didRotate" }));
}

// The presented M refuses landscape, so rotate returns false even though its presenter P would
// turn; once M is dismissed, the same call succeeds.
TEST(WindowRotationTests, APresentedControllerDecidesOverItsPresenter)
{
    support::Simulator sim;
    Log log;
    auto presenter = TurningController::create("P", &log, true);
    auto window = sim.showController(presenter);
    presenter->presentViewController(TurningController::create("M", &log, false), false);
    EXPECT_FALSE(window->rotate(InterfaceOrientation::LandscapeLeft));
    presenter->dismissViewControllerAnimated(false);
    EXPECT_TRUE(window->rotate(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(window->bounds(), (Rect { 0, 0, 568, 320 }));
}

// The layout callbacks follow the root view's own layout. The first tree() runs one pass, a child
// needing layout adds none, and a new frame on the root view adds another pair.
TEST(WindowRotationTests, RootViewLayoutRunsTheControllersLayoutCallbacksOnlyWhenItLaysOut)
{
    support::Simulator sim;
    Log log;
    auto controller = TurningController::create("C", &log, false);
    auto window = sim.showController(controller);
    auto child = ui::View::create({ 0, 0, 10, 10 });
    controller->view()->addSubview(child);
    sim.tree();
    EXPECT_EQ(log, (Log { "C.willLayout", "C.didLayout" }));
    child->setNeedsLayout();
    sim.tree();
    EXPECT_EQ(log.size(), 2u);
    controller->view()->setFrame({ 0, 0, 320, 400 });
    sim.tree();
    EXPECT_EQ(log.size(), 4u);
}
