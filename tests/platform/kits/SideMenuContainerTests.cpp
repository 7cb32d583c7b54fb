/*
 * Drives SideMenuContainer in a simulated window. The tests check that showing the right panel
 * slides the root view 180 points left with the panel beneath it, and that drags and taps on the
 * root open and close the panel. They also check that a subview's own pan recognizer keeps the
 * drag from the container, and that the panel hears one appearance callback per actual change.
 * Menu builds a fresh root, panel and container, and each drag case uses its own Simulator and
 * Menu so no state carries between cases.
 */
#include "platform/kits/SideMenuContainer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "support/RecordingController.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using kits::SideMenuContainer;
using support::Simulator;

namespace {

// Holds a root controller, a right panel and a container built around the root; the panel is
// attached only when a test calls setRightController.
struct Menu {
    std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
    std::shared_ptr<ui::ViewController> right = ui::ViewController::create();
    std::shared_ptr<SideMenuContainer> container = SideMenuContainer::create(root);

    double rootX() const { return root->view()->frame().x(); }
    // True only when the panel's view has been loaded and still has a superview, so the check does
    // not itself force the view to load.
    bool rightInTree() const { return right->viewIfLoaded() && right->viewIfLoaded()->superview(); }
};

}

TEST(SideMenuContainerTests, ShowingTheRightPanelSlidesTheRootAside)
{
    Simulator simulator;
    Menu menu;
    simulator.showController(menu.container);
    // Before anything is shown, the root view fills the whole window.
    EXPECT_EQ(menu.root->view()->frame(), simulator.window()->bounds());

    // With no right controller set, asking to show the right side leaves the root where it is.
    menu.container->showRightController(true);
    EXPECT_EQ(menu.rootX(), 0) << "no panel yet";

    menu.container->setRightController(menu.right);
    // Each pass expects the same end state with and without animation; only the number of recorded
    // animations differs, one or none.
    for (bool animated : { true, false }) {
        ui::View::clearRecordedAnimations();
        menu.container->showRightController(animated);
        EXPECT_EQ(menu.rootX(), -180);
        EXPECT_TRUE(menu.container->isShowingRight());
        ASSERT_TRUE(menu.rightInTree());
        EXPECT_EQ(menu.right->view()->frame(), menu.container->view()->bounds());
        auto& subviews = menu.container->view()->subviews();
        // The last subview is drawn on top, so the root must be last for it to cover the panel.
        EXPECT_EQ(subviews.back().get(), menu.root->view().get()) << "the panel lies below the root";
        EXPECT_EQ(ui::View::recordedAnimations().size(), animated ? 1u : 0u);

        menu.container->showRootController(animated);
        EXPECT_EQ(menu.rootX(), 0);
        // The panel's view leaves the tree only once the hide has finished, which is why the test
        // waits before checking.
        simulator.wait(1);
        EXPECT_FALSE(menu.rightInTree());
    }
}

TEST(SideMenuContainerTests, DragsAndTapsOnTheRootOpenAndClose)
{
    // Each case is a horizontal drag with the root's expected x afterwards. With the panel shut, a
    // long leftward drag (300 to 150) opens it, while a short one (300 to 250) or a rightward one
    // does not. With the panel open, a 10-point move leaves it open and a long rightward drag
    // closes it.
    const struct {
        bool openFirst;
        graphics::Point from;
        graphics::Point to;
        double x;
    } cases[] = {
        { false, { 300, 300 }, { 150, 300 }, -180 },
        { false, { 300, 300 }, { 250, 300 }, 0 },
        { false, { 100, 300 }, { 300, 300 }, 0 },
        { true, { 100, 300 }, { 110, 300 }, -180 },
        { true, { 50, 300 }, { 250, 300 }, 0 },
    };
    for (const auto& c : cases) {
        Simulator simulator;
        Menu menu;
        menu.container->setRightController(menu.right);
        simulator.showController(menu.container);
        if (c.openFirst)
            menu.container->showRightController(false);
        ASSERT_TRUE(simulator.drag(c.from, c.to));
        simulator.wait(1);
        EXPECT_EQ(menu.rootX(), c.x) << c.from.x << " to " << c.to.x;
        // isShowingRight must agree with the root's position: true exactly when the root has moved
        // from 0.
        EXPECT_EQ(menu.container->isShowingRight(), c.x != 0);
    }

    Simulator simulator;
    Menu menu;
    menu.container->setRightController(menu.right);
    simulator.showController(menu.container);
    menu.container->showRightController(false);
    // A tap on the root while the panel is open closes the panel again.
    ASSERT_TRUE(simulator.tap(60, 300));
    simulator.wait(1);
    EXPECT_EQ(menu.rootX(), 0);
}

TEST(SideMenuContainerTests, DragsThatAViewOfItsOwnClaimsLeaveTheMenuShut)
{
    Simulator simulator;
    Menu menu;
    menu.container->setRightController(menu.right);
    // The strip covers y 400 to 445, so the first drag, at y 420, starts inside it and its
    // recognizer keeps the menu shut, while the drag at y 200 misses it and opens the menu.
    auto strip = ui::View::create({ 0, 400, 320, 45 });
    strip->addGestureRecognizer(ui::PanGestureRecognizer::create());
    menu.root->view()->addSubview(strip);
    simulator.showController(menu.container);

    ASSERT_TRUE(simulator.drag({ 300, 420 }, { 50, 420 }));
    simulator.wait(1);
    EXPECT_EQ(menu.rootX(), 0);
    ASSERT_TRUE(simulator.drag({ 300, 200 }, { 50, 200 }));
    simulator.wait(1);
    EXPECT_EQ(menu.rootX(), -180);
}

TEST(SideMenuContainerTests, ThePanelHearsItsAppearanceOnEachOpeningAndClosing)
{
    Simulator simulator;
    std::vector<std::string> log;
    auto panel = support::RecordingController::create("panel", &log);
    auto container = SideMenuContainer::create(ui::ViewController::create());
    container->setRightController(panel);
    // While the container is off screen, showing and hiding only loads the panel and sends no
    // appearance callbacks.
    container->showRightController(false);
    EXPECT_EQ(log, (std::vector<std::string> { "panel.didLoad" })) << "a container off screen tells nothing more";
    container->showRootController(false);

    simulator.showController(container);
    // Each show and each hide is called twice, yet one callback of each kind is expected, so a
    // repeated call while already in that state adds nothing.
    for (bool animated : { true, false, true }) {
        log.clear();
        container->showRightController(animated);
        container->showRightController(animated);
        simulator.wait(1);
        container->showRootController(animated);
        container->showRootController(animated);
        simulator.wait(1);
        EXPECT_EQ(log, (std::vector<std::string> { "panel.willAppear", "panel.didAppear", "panel.willDisappear", "panel.didDisappear" }))
            << animated;
    }

    log.clear();
    ASSERT_TRUE(simulator.drag({ 300, 300 }, { 50, 300 }));
    simulator.wait(1);
    EXPECT_EQ(log, (std::vector<std::string> { "panel.willAppear", "panel.didAppear" })) << "a drag opens it too";
}
