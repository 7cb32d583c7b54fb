/*
 * Exercises Rect edges, half-open containment, set operations, insets and outward rounding, and
 * AffineTransform composition, inversion and rotated bounding boxes.
 */
#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

using graphics::AffineTransform;
using graphics::EdgeInsets;
using graphics::Point;
using graphics::Rect;

TEST(GeometryTests, RectEdgesHandleNegativeSizes)
{
    Rect r { 10, 20, -4, 6 };
    // With width -4 the left edge is 10 - 4 = 6 and the right edge is the origin's 10.
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.maxY(), 26);
    EXPECT_EQ(r.standardized(), (Rect { 6, 20, 4, 6 }));
}

TEST(GeometryTests, ContainmentIsHalfOpen)
{
    Rect r { 0, 0, 10, 10 };
    struct Case {
        Point p;
        bool inside;
    } cases[] = { { { 0, 0 }, true }, { { 9.99, 9.99 }, true }, { { 10, 5 }, false }, { { 5, 10 }, false },
        { { -0.01, 5 }, false } };
    for (const auto& c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(GeometryTests, SetOperations)
{
    Rect a { 0, 0, 10, 10 };
    Rect b { 5, 5, 10, 10 };
    Rect far { 20, 20, 1, 1 };
    EXPECT_EQ(a.intersection(b), (Rect { 5, 5, 5, 5 }));
    EXPECT_FALSE(a.intersects(far));
    EXPECT_EQ(a.intersection(far), Rect {});
    // Touching edges do not intersect.
    EXPECT_FALSE(a.intersects(Rect { 10, 0, 5, 5 }));
    EXPECT_EQ(a.united(b), (Rect { 0, 0, 15, 15 }));
    EXPECT_EQ(a.united(Rect { 100, 100, 0, 0 }), a);
    // The insets run top, left, bottom, right: x = 0 + 2, y = 0 + 1, width 10 - 2 - 4 = 4, height
    // 10 - 1 - 3 = 6.
    EXPECT_EQ(a.inset(EdgeInsets { 1, 2, 3, 4 }), (Rect { 2, 1, 4, 6 }));
    EXPECT_EQ(a.insetBy(-1, 2), (Rect { -1, 2, 12, 6 }));
    // Edges round outward: x 0.5 floors to 0 and the right edge 2.6 ceils to 3, y 1.2 floors to 1
    // and the bottom 3.2 ceils to 4.
    EXPECT_EQ((Rect { 0.5, 1.2, 2.1, 2.0 }).integral(), (Rect { 0, 1, 3, 3 }));
}

TEST(GeometryTests, TransformsComposeAndInvert)
{
    auto t = AffineTransform::makeScale(2, 3).concat(AffineTransform::makeTranslation(10, 20));
    // The scale applies first, then the translation: (1 × 2 + 10, 1 × 3 + 20).
    EXPECT_EQ(t.apply(Point { 1, 1 }), (Point { 12, 23 }));
    Point back = t.inverted().apply(Point { 12, 23 });
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    Rect turned = AffineTransform::makeRotation(std::numbers::pi / 2).apply(Rect { 0, 0, 4, 2 });
    EXPECT_NEAR(turned.width(), 2, 1e-9);
    EXPECT_NEAR(turned.height(), 4, 1e-9);
}
