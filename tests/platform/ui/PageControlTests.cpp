/*
 * Checks a page control's tap stepping and dot layout. Taps on the left half step back and taps on
 * the right half step forward, within zero to the page count minus one, each change reporting
 * ValueChanged with the new page. Dots are centred, the current one takes the indicator tint, and
 * hidesForSinglePage removes the dot for one page.
 */
#include "platform/ui/PageControl.h"

#include "support/Finger.h"

#include <gtest/gtest.h>

#include <vector>

using graphics::Rect;
using ui::PageControl;

TEST(PageControlTests, TapsOnEitherHalfStepThePageWithinItsRange)
{
    auto carousel = ui::View::create({ 0, 0, 320, 150 });
    auto control = PageControl::create({ 0, 130, 320, 20 });
    carousel->addSubview(control);
    control->setNumberOfPages(3);
    std::vector<int> changes;
    control->addTarget([&](ui::Control& sender) { changes.push_back(static_cast<PageControl&>(sender).currentPage()); },
        ui::ControlEvent::ValueChanged);
    support::Finger finger(control);

    const double left = 40;
    const double right = 280;
    // From page 0, three right taps give 1, 2 and then nothing at the last page; three left taps
    // give 1, 0 and then nothing.
    for (double x : { right, right, right, left, left, left })
        finger.tap({ x, 140 });
    // The last page and the first stop the steps without a change.
    EXPECT_EQ(changes, (std::vector<int> { 1, 2, 1, 0 }));
    EXPECT_EQ(control->currentPage(), 0);
}

TEST(PageControlTests, OneDotPerPageCentredWithTheCurrentOneMarked)
{
    auto control = PageControl::create({ 0, 0, 320, 20 });
    control->setCurrentPageIndicatorTintColor(graphics::Color::red());
    control->setNumberOfPages(4);
    control->setCurrentPage(9); // clamped
    EXPECT_EQ(control->currentPage(), 3);
    ASSERT_EQ(control->subviews().size(), 4u);
    // Four 7-point dots span 187.5 - 132.5 = 55 points, leaving 9-point gaps; (320 - 55) / 2 =
    // 132.5 and (20 - 7) / 2 = 6.5.
    EXPECT_EQ(control->subviews().front()->frame(), (Rect { 132.5, 6.5, 7, 7 }));
    EXPECT_EQ(control->subviews().back()->frame().maxX(), 187.5);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(control->subviews()[i]->backgroundColor() == graphics::Color::red(), i == 3) << i;

    struct Case {
        int pages;
        bool hidesForSinglePage;
        std::size_t dots;
    };
    // Zero pages give no dots; hiding for a single page removes the one dot but leaves two pages
    // untouched.
    for (auto c : { Case { 1, false, 1 }, Case { 1, true, 0 }, Case { 0, false, 0 }, Case { 2, true, 2 } }) {
        control->setHidesForSinglePage(c.hidesForSinglePage);
        control->setNumberOfPages(c.pages);
        EXPECT_EQ(control->subviews().size(), c.dots) << c.pages << " " << c.hidesForSinglePage;
    }
}
