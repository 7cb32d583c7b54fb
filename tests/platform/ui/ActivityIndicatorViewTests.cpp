/*
 * Checks that a spinner in the large white style is 37 by 37 points and, by default, hidden
 * whenever it is not animating. Turning hidesWhenStopped off shows a stopped spinner at once.
 * Turning it on during animation takes effect only at the next stop.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <gtest/gtest.h>

using ui::ActivityIndicatorView;
using ui::ActivityIndicatorViewStyle;

TEST(ActivityIndicatorViewTests, HiddenWhileStoppedUnlessToldOtherwise)
{
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame().size, (graphics::Size { 37, 37 }));
    EXPECT_TRUE(spinner->isHidden());

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // Turning it back on while running hides nothing until the stop.
    spinner->startAnimating();
    spinner->setHidesWhenStopped(true);
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}
