/*
 * Checks the appearance callbacks the tab container sends when its selection changes.
 * RecordingController screens log each call under their own name. The third entry is a telephone
 * address instead of a screen, so selecting it sends no callbacks and leaves the shown screen in
 * place.
 */
#include "navigation/VarexTabBarController.h"
#include "platform/ui/NavigationController.h"
#include "support/RecordingController.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using foundation::Dictionary;
using support::RecordingController;
using support::Simulator;

TEST(VarexTabBarControllerTests, SwitchingTabsTellsTheScreensThatGoAndCome)
{
    Simulator simulator;
    std::vector<std::string> log;
    std::vector<EntryScreen> screens {
        ui::NavigationController::create(RecordingController::create("a", &log)),
        ui::NavigationController::create(RecordingController::create("b", &log)),
        std::string("tel://1"),
    };
    foundation::Array entries { Dictionary { { "name", "A" }, { "type", "news" } }, Dictionary { { "name", "B" }, { "type", "news" } },
        Dictionary { { "name", "T" }, { "type", "tel" }, { "weburl", "1" } } };
    Dictionary pictures { { "Default", "bj.png" }, { "Seleted", "bj_current.png" } };
    auto container = VarexTabBarController::create(screens, foundation::Array(5, pictures), { "A", "B", "T" }, entries);
    simulator.showController(container);
    // Showing the container loads and shows only the first screen.
    EXPECT_EQ(log, (std::vector<std::string> { "a.didLoad", "a.willAppear", "a.didAppear" }));

    // Re-selecting the shown index sends nothing, and selecting the address entry sends nothing
    // either.
    const struct {
        unsigned index;
        std::vector<std::string> log;
    } steps[] = {
        { 1, { "b.didLoad", "a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear" } },
        { 1, {} },
        { 2, {} },
        { 0, { "b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear" } },
    };
    for (const auto& step : steps) {
        log.clear();
        container->setSelectedIndex(step.index);
        EXPECT_EQ(log, step.log) << step.index;
    }
    // Screens shown before stay below the shown one.
    ASSERT_EQ(container->transitionView()->subviews().size(), 2u);
    EXPECT_EQ(container->transitionView()->subviews().back().get(), navigationControllerOf(screens[0])->viewIfLoaded());
    // The second screen's view was sized to the transition view when it was shown.
    EXPECT_EQ(navigationControllerOf(screens[1])->view()->frame(), container->transitionView()->frame());
}
