/*
 * Checks that an image view places its picture by content mode inside a 100 by 100 frame, takes
 * its frame from the image it is created with, and reports the normal or highlighted image's name
 * through describe. Each mode case reuses one view and compares imageRect with hand-worked
 * rectangles.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/ViewDescription.h"

#include <gtest/gtest.h>

using graphics::Color;
using graphics::Image;
using graphics::Rect;
using ui::ContentMode;
using ui::ImageView;

TEST(ImageViewTests, ContentModePlacesThePicture)
{
    auto picture = Image::solid({ 40, 20 }, Color::red(), 2, "wide.png"); // 40 x 20 points
    auto view = ImageView::create({ 0, 0, 100, 100 });
    view->setImage(picture);
    // Worked numbers for the 40 x 20 picture in 100 x 100: fit scales by min(2.5, 5) = 2.5 to 100
    // x 50, centred at y (100 - 50) / 2 = 25; fill scales by 5 to 200 x 100, at x (100 - 200) / 2
    // = -50; Center gives (30, 40) and BottomRight gives (60, 80).
    struct Case {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        { ContentMode::ScaleToFill, { 0, 0, 100, 100 } },
        { ContentMode::ScaleAspectFit, { 0, 25, 100, 50 } },
        { ContentMode::ScaleAspectFill, { -50, 0, 200, 100 } },
        { ContentMode::Center, { 30, 40, 40, 20 } },
        { ContentMode::TopLeft, { 0, 0, 40, 20 } },
        { ContentMode::BottomRight, { 60, 80, 40, 20 } },
    };
    for (const auto& c : cases) {
        view->setContentMode(c.mode);
        // The mode's numeric value names the failing case.
        EXPECT_EQ(view->imageRect(), c.expected) << int(c.mode);
    }
}

TEST(ImageViewTests, DescribesTheCurrentPicture)
{
    auto normal = Image::solid({ 4, 4 }, Color::red(), 1, "off.png");
    auto lit = Image::solid({ 4, 4 }, Color::red(), 1, "on.png");
    // Creating from an image gives a frame of the image's size at the origin.
    auto view = ImageView::create(normal);
    EXPECT_EQ(view->frame(), (Rect { 0, 0, 4, 4 }));
    view->setHighlightedImage(lit);
    ui::ViewDescription plain;
    view->describe(plain);
    EXPECT_EQ(plain.image, "off.png");
    view->setHighlighted(true);
    ui::ViewDescription highlighted;
    view->describe(highlighted);
    EXPECT_EQ(highlighted.image, "on.png");
    EXPECT_FALSE(view->isUserInteractionEnabled());

    auto empty = ImageView::create({ 0, 0, 1, 1 });
    ui::ViewDescription nothing;
    empty->describe(nothing);
    // A view that never got an image leaves the description's image unset.
    EXPECT_FALSE(nothing.image);
}
