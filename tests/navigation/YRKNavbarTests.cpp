/*
 * Checks, for three simulated system versions, that a YRKNavbar built with a 320-wide frame keeps
 * its five subviews in a fixed back-to-front order and places them by version. From 7.0 on, the
 * left button and the title sit 20 points lower and the arrow image sits at y 18; 6.1 keeps them
 * at the top with the arrow at -1.5. The styling of the buttons and the title label is the same in
 * every case.
 */
#include "navigation/YRKNavbar.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using support::Simulator;

TEST(YRKNavbarTests, SubviewsSitLowerFromIOS7On)
{
    // Each case pairs a version with the bar height passed to create, the y expected for the left
    // button and the title (top), and the y expected for the arrow image (arrowY).
    const struct {
        const char* version;
        double height;
        double top;
        double arrowY;
    } cases[] = {
        { "6.1", 35, 0, -1.5 },
        { "7.0", 55, 20, 18 },
        { "8.4", 55, 20, 18 },
    };
    for (const auto& c : cases) {
        // A fresh Simulator for each case, built before create, so the bar is laid out for that
        // version.
        Simulator simulator({ c.version });
        auto bar = YRKNavbar::create({ 0, 0, 320, c.height });
        std::vector<ui::View*> expectedOrder { bar->bacimgview().get(), bar->leftbutton().get(), bar->btnImgxx().get(),
            bar->rightbutton().get(), bar->titlelabel().get() };
        std::vector<ui::View*> order;
        for (auto& view : bar->subviews())
            order.push_back(view.get());
        // The order is compared by pointer, so this checks the bar's own child list, with the
        // background image first and the title label last.
        EXPECT_EQ(order, expectedOrder) << c.version;

        // The background always fills the frame given to create, so its height follows c.height
        // (35 on 6.1, 55 from 7.0).
        EXPECT_EQ(bar->bacimgview()->frame(), (graphics::Rect { 0, 0, 320, c.height })) << c.version;
        EXPECT_EQ(bar->leftbutton()->frame(), (graphics::Rect { 13, c.top, 60, 35 })) << c.version;
        EXPECT_EQ(bar->btnImgxx()->frame(), (graphics::Rect { 10, c.arrowY, 10, 35 })) << c.version;
        // The right button keeps the same frame in every case and is hidden, as checked below.
        EXPECT_EQ(bar->rightbutton()->frame(), (graphics::Rect { 265, 0, 55, 35 })) << c.version;
        EXPECT_EQ(bar->titlelabel()->frame(), (graphics::Rect { 55, c.top, 210, 35 })) << c.version;

        EXPECT_EQ(bar->leftbutton()->titleForState(ui::ControlState::Normal), "返回");
        EXPECT_EQ(bar->leftbutton()->contentEdgeInsets(), (graphics::EdgeInsets { 0, 0, 0, 8 }));
        EXPECT_EQ(bar->leftbutton()->titleLabel()->font(), graphics::Font::named("Helvetica-Bold", 15));
        EXPECT_TRUE(bar->rightbutton()->isHidden());
        EXPECT_EQ(bar->titlelabel()->textAlignment(), ui::TextAlignment::Center);
        EXPECT_EQ(bar->titlelabel()->font(), graphics::Font::named("TrebuchetMS-Bold", 18));
        EXPECT_EQ(bar->titlelabel()->textColor(), graphics::Color::white());
    }
}
