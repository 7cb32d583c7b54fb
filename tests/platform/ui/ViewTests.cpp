/*
 * Tests the view hierarchy's core rules: frame, bounds and centre kept in step, and conversions
 * through nested, scrolled and transformed views. It also covers hit testing, tag search, subview
 * order and ownership, move hooks, autoresizing and layout passes. The responder chain, gesture
 * recognizers and per-key layer animations are checked too. RecordingView appends a line to a
 * caller-owned log from its layout and move hooks so order can be compared. FakeWindow answers
 * isWindow, so descendants find it through window() and receive window hooks.
 */
#include "platform/ui/View.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using graphics::Point;
using graphics::Rect;
using graphics::Size;
using ui::AutoresizingMask;
using ui::View;
using ui::ViewPtr;

namespace {

// A view that logs what happens to it, for order checks.
class RecordingView : public View {
public:
    // Built through create, which passes the frame and log pointer on to make.
    RecordingView(CreateKey key, const Rect& frame, std::vector<std::string>* log)
        : View(key, frame)
        , m_log(log)
    {
    }
    static std::shared_ptr<RecordingView> create(const Rect& frame, std::vector<std::string>* log)
    {
        return make<RecordingView>(frame, log);
    }

    // Logs the tag so a test can tell parent from child in the layout order.
    void layoutSubviews() override { m_log->push_back("layout " + std::to_string(tag())); }
    void willMoveToSuperview(View* newSuperview) override
    {
        m_log->push_back(newSuperview ? "willMove" : "willMove null");
    }
    void didMoveToSuperview() override { m_log->push_back("didMove"); }
    void willMoveToWindow(View* newWindow) override { m_log->push_back(newWindow ? "willWindow" : "willWindow null"); }
    void didMoveToWindow() override { m_log->push_back("didWindow"); }

private:
    // Not owned: the vector must outlive the view.
    std::vector<std::string>* m_log;
};

class FakeWindow : public View {
public:
    FakeWindow(CreateKey key, const Rect& frame)
        : View(key, frame)
    {
    }
    static std::shared_ptr<FakeWindow> create(const Rect& frame) { return make<FakeWindow>(frame); }
    bool isWindow() const override { return true; }
};

}

TEST(ViewTests, FrameBoundsAndCentreStayConsistent)
{
    auto view = View::create({ 10, 20, 100, 50 });
    EXPECT_EQ(view->bounds(), (Rect { 0, 0, 100, 50 }));
    // The centre is the frame's midpoint: 10 + 100/2 = 60 and 20 + 50/2 = 45.
    EXPECT_EQ(view->center(), (Point { 60, 45 }));

    view->setCenter({ 0, 0 });
    // Moving the centre keeps the size, so the origin becomes 0 − 50, 0 − 25.
    EXPECT_EQ(view->frame(), (Rect { -50, -25, 100, 50 }));

    // A new bounds size keeps the centre; the bounds origin does not move the frame.
    view->setBounds({ 5, 7, 20, 10 });
    // The centre stays at (0, 0), so the new 20 × 10 frame starts at −10, −5.
    EXPECT_EQ(view->frame(), (Rect { -10, -5, 20, 10 }));
    EXPECT_EQ(view->bounds(), (Rect { 5, 7, 20, 10 }));
}

TEST(ViewTests, ConvertsThroughNestedViewsAndScrolledBounds)
{
    auto root = View::create({ 0, 0, 320, 480 });
    auto scroller = View::create({ 10, 50, 300, 200 });
    auto content = View::create({ 20, 300, 100, 100 });
    root->addSubview(scroller);
    scroller->addSubview(content);
    scroller->setBounds({ 0, 250, 300, 200 }); // scrolled down by 250

    // Traced: (5, 5) in content is (25, 305) in the scroller's bounds; subtracting the 250 bounds
    // offset gives (25, 55), and adding the scroller's origin gives (35, 105).
    EXPECT_EQ(content->convertPointToView({ 5, 5 }, nullptr), (Point { 35, 105 }));
    EXPECT_EQ(content->convertPointFromView({ 35, 105 }, nullptr), (Point { 5, 5 }));
    EXPECT_EQ(content->convertPointToView({ 0, 0 }, scroller.get()), (Point { 20, 300 }));
    EXPECT_EQ(root->convertPointToView({ 30, 100 }, content.get()), (Point { 0, 0 }));
    EXPECT_EQ(content->convertRectToView({ 0, 0, 10, 10 }, root.get()), (Rect { 30, 100, 10, 10 }));

    auto sibling = View::create({ 100, 0, 50, 50 });
    root->addSubview(sibling);
    // Content's origin sits at (30, 100) in root; the sibling starts at x 100, so relative to the
    // sibling that origin is (−70, 100).
    EXPECT_EQ(content->convertPointToView({ 0, 0 }, sibling.get()), (Point { -70, 100 }));
    EXPECT_EQ(sibling->convertRectFromView({ 0, 0, 10, 10 }, content.get()), (Rect { -70, 100, 10, 10 }));
}

TEST(ViewTests, HitTestingSkipsViewsThatCannotTakeTouches)
{
    enum class Change { None, Hidden, NearlyTransparent, JustVisible, NoInteraction, ParentNoInteraction, Moved };
    struct Case {
        const char* name;
        Change change;
        const char* expected; // tag of the hit view as text
    } cases[] = {
        { "front-most child wins", Change::None, "2" },
        { "hidden child is skipped", Change::Hidden, "1" },
        { "alpha 0.005 is skipped", Change::NearlyTransparent, "1" },
        { "alpha 0.01 still takes touches", Change::JustVisible, "2" },
        { "non-interactive child is skipped", Change::NoInteraction, "1" },
        { "non-interactive parent hides its children", Change::ParentNoInteraction, "root" },
        { "point outside the child's bounds", Change::Moved, "1" },
    };
    for (const auto& c : cases) {
        // Each case builds a fresh tree, so one case's change never carries into the next.
        auto root = View::create({ 0, 0, 100, 100 });
        auto parent = View::create({ 10, 10, 80, 80 });
        auto back = View::create({ 0, 0, 40, 40 });
        auto front = View::create({ 0, 0, 40, 40 });
        parent->setTag(1);
        back->setTag(3);
        front->setTag(2);
        root->addSubview(parent);
        parent->addSubview(back);
        parent->addSubview(front);
        // back stays hidden, so when front is skipped the hit falls to parent (tag 1), never to
        // back (tag 3).
        back->setHidden(true);
        switch (c.change) {
        case Change::None:
            break;
        case Change::Hidden:
            front->setHidden(true);
            break;
        case Change::NearlyTransparent:
            front->setAlpha(0.005);
            break;
        case Change::JustVisible:
            front->setAlpha(0.01);
            break;
        case Change::NoInteraction:
            front->setUserInteractionEnabled(false);
            break;
        case Change::ParentNoInteraction:
            parent->setUserInteractionEnabled(false);
            break;
        case Change::Moved:
            front->setFrame({ 50, 50, 10, 10 });
            break;
        }
        // (20, 20) in root is (10, 10) in parent, inside front's 40 × 40 box unless the case moved
        // it.
        View* hit = root->hitTest({ 20, 20 });
        // x 100, on the right edge of the 100-wide root, counts as outside, so nothing is hit.
        EXPECT_EQ(root->hitTest({ 100, 20 }), nullptr) << c.name;
        std::string got = !hit ? "none" : hit == root.get() ? "root" : std::to_string(hit->tag());
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ViewTests, HitTestingLandsOutsideAClippedParentOnlyInsideIt)
{
    // The parent's bounds gate its children, clipping or not, as the platform does.
    auto root = View::create({ 0, 0, 100, 100 });
    auto parent = View::create({ 0, 0, 20, 20 });
    auto child = View::create({ 30, 30, 20, 20 });
    root->addSubview(parent);
    parent->addSubview(child);
    // (35, 35) lies inside the child's frame (30 to 50) but outside the 20 × 20 parent, so the
    // search never reaches the child and root itself is hit.
    EXPECT_EQ(root->hitTest({ 35, 35 }), root.get());
    EXPECT_EQ(root->hitTest({ 10, 10 }), parent.get());
    EXPECT_EQ(root->hitTest({ 150, 10 }), nullptr);
}

TEST(ViewTests, ViewWithTagSearchesSelfFirstThenDepthFirst)
{
    auto root = View::create();
    auto a = View::create();
    auto aChild = View::create();
    auto b = View::create();
    root->addSubview(a);
    a->addSubview(aChild);
    root->addSubview(b);
    aChild->setTag(7);
    b->setTag(7);
    // a's subtree is searched before the later sibling b, so the deeper aChild wins.
    EXPECT_EQ(root->viewWithTag(7), aChild.get());
    b->setTag(0);
    a->setTag(7);
    // The receiver is checked before its subviews, so a is found ahead of its child.
    EXPECT_EQ(root->viewWithTag(7), a.get());
    EXPECT_EQ(a->viewWithTag(7), a.get());
    // The root was never tagged and still matches 0, so it returns itself.
    EXPECT_EQ(root->viewWithTag(0), root.get());
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST(ViewTests, SubviewOrderOperations)
{
    auto root = View::create();
    auto a = View::create(), b = View::create(), c = View::create(), d = View::create();
    root->addSubview(a);
    root->addSubview(b);
    root->addSubview(c);
    auto order = [&] {
        std::string s;
        for (const auto& v : root->subviews())
            s += v == a ? 'a' : v == b ? 'b' : v == c ? 'c' : v == d ? 'd' : '?';
        return s;
    };
    // Order before this is abc; bringing a to the front puts it last.
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(order(), "bca");
    root->sendSubviewToBack(c.get());
    EXPECT_EQ(order(), "cba");
    root->insertSubviewBelow(d, b.get());
    EXPECT_EQ(order(), "cdba");
    // c is moved, not duplicated: it leaves the bottom and lands just above b, turning cdba into
    // dbca.
    root->insertSubviewAbove(c, b.get());
    EXPECT_EQ(order(), "dbca");
    root->addSubview(d); // already here: moves to the top
    EXPECT_EQ(order(), "bcad");
    // Index 0 places a at the bottom.
    root->insertSubview(a, 0);
    EXPECT_EQ(order(), "abcd");

    auto other = View::create();
    // Adding b to another view first takes it out of root.
    other->addSubview(b);
    EXPECT_EQ(order(), "acd");
    EXPECT_EQ(b->superview(), other.get());
    EXPECT_TRUE(b->isDescendantOf(other.get()));
    EXPECT_FALSE(b->isDescendantOf(root.get()));
    c->removeFromSuperview();
    EXPECT_EQ(order(), "ad");
    EXPECT_EQ(c->superview(), nullptr);
}

TEST(ViewTests, RemovedSubviewOutlivesItsOnlyOwnerDuringRemoval)
{
    auto root = View::create();
    std::weak_ptr<View> weak;
    {
        auto child = View::create();
        weak = child;
        root->addSubview(child);
    }
    // The temporary returned by lock() keeps the view alive through its own removal. Once that
    // temporary is gone the weak pointer expires, which shows root held the only other reference.
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(root->subviews().empty());
}

TEST(ViewTests, HierarchyHooksRunInOrderAndReachWindow)
{
    std::vector<std::string> log;
    auto window = FakeWindow::create({ 0, 0, 320, 480 });
    auto container = View::create();
    auto view = RecordingView::create({}, &log);
    container->addSubview(view);
    // Without a window in the chain, only the superview hooks run.
    EXPECT_EQ(log, (std::vector<std::string> { "willMove", "didMove" }));
    EXPECT_EQ(view->window(), nullptr);

    log.clear();
    window->addSubview(container);
    // Adding the container to a window reaches its subview, but only the window hooks run because
    // the view's superview did not change.
    EXPECT_EQ(log, (std::vector<std::string> { "willWindow", "didWindow" }));
    EXPECT_EQ(view->window(), window.get());

    log.clear();
    view->removeFromSuperview();
    // On removal the will-hooks come first, superview before window, then the did-hooks in the
    // reverse order.
    EXPECT_EQ(log, (std::vector<std::string> { "willMove null", "willWindow null", "didWindow", "didMove" }));
}

TEST(ViewTests, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    using M = AutoresizingMask;
    struct Case {
        const char* name;
        AutoresizingMask mask;
        Rect expected;
    } cases[] = {
        // Superview 100 wide grows to 200; child at x 10, width 40 (right margin 50).
        { "none", M::None, { 10, 10, 40, 20 } },
        { "width", M::FlexibleWidth, { 10, 10, 140, 20 } },
        { "left margin", M::FlexibleLeftMargin, { 110, 10, 40, 20 } },
        { "right margin", M::FlexibleRightMargin, { 10, 10, 40, 20 } },
        { "width and right margin", M::FlexibleWidth | M::FlexibleRightMargin, { 10, 10, 40 + 100 * 40.0 / 90, 20 } },
        { "both margins", M::FlexibleLeftMargin | M::FlexibleRightMargin, { 10 + 100 * 10.0 / 60, 10, 40, 20 } },
        { "height", M::FlexibleHeight, { 10, 10, 40, 70 } },
        { "top margin", M::FlexibleTopMargin, { 10, 60, 40, 20 } },
    };
    for (const auto& c : cases) {
        auto parent = View::create({ 0, 0, 100, 50 });
        auto child = View::create({ 10, 10, 40, 20 });
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The parent grows by 100 in width and 50 in height. Flexible parts split the growth in
        // proportion to their current sizes: width 40 with right margin 50 gives a width of 40 +
        // 100 × 40/90, and margins of 10 and 50 move x by 100 × 10/60. A single flexible part
        // takes all of it, as with height 20 + 50 = 70.
        parent->setFrame({ 0, 0, 200, 100 });
        Rect f = child->frame();
        // DOUBLE_EQ because the shared growth is fractional.
        EXPECT_DOUBLE_EQ(f.x(), c.expected.x()) << c.name;
        EXPECT_DOUBLE_EQ(f.y(), c.expected.y()) << c.name;
        EXPECT_DOUBLE_EQ(f.width(), c.expected.width()) << c.name;
        EXPECT_DOUBLE_EQ(f.height(), c.expected.height()) << c.name;
    }
}

TEST(ViewTests, AutoresizingStopsWhenTheSuperviewOptsOut)
{
    auto parent = View::create({ 0, 0, 100, 50 });
    auto child = View::create({ 10, 10, 40, 20 });
    child->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    parent->addSubview(child);
    // Turned off after the child is added, so the later bounds change leaves the child untouched.
    parent->setAutoresizesSubviews(false);
    parent->setBounds({ 0, 0, 300, 50 });
    EXPECT_EQ(child->frame(), (Rect { 10, 10, 40, 20 }));
}

TEST(ViewTests, LayoutRunsOnceAfterASizeChangeTopDown)
{
    std::vector<std::string> log;
    auto parent = RecordingView::create({ 0, 0, 100, 100 }, &log);
    auto child = RecordingView::create({ 0, 0, 50, 50 }, &log);
    parent->setTag(1);
    child->setTag(2);
    child->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    parent->addSubview(child);
    // Runs any layout pending from creation and adding, so the log starts empty for the checks
    // below.
    parent->layoutIfNeeded();
    log.clear();

    parent->setFrame({ 0, 0, 100, 100 }); // same size: no layout
    parent->layoutIfNeeded();
    EXPECT_TRUE(log.empty());

    parent->setFrame({ 5, 5, 200, 100 }); // the child grows with it
    parent->layoutIfNeeded();
    // The second pass finds nothing dirty, so each view is laid out once, parent before child; the
    // child is dirty because its flexible width grew.
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string> { "layout 1", "layout 2" }));

    log.clear();
    parent->setFrame({ 0, 0, 200, 100 }); // moving only
    // Only the origin changed, so the parent is not dirty; the child's own request lays out just
    // the child.
    child->setNeedsLayout();
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string> { "layout 2" }));
}

TEST(ViewTests, ClassNameIsTheMostDerivedNameWithoutNamespace)
{
    std::vector<std::string> log;
    EXPECT_EQ(View::create()->className(), "View");
    // RecordingView lives in an anonymous namespace here, yet its name comes back with no
    // qualifier.
    EXPECT_EQ(RecordingView::create({}, &log)->className(), "RecordingView");
}

TEST(ViewTests, ResponderChainPrefersTheViewDelegate)
{
    auto parent = View::create();
    auto child = View::create();
    parent->addSubview(child);
    EXPECT_EQ(child->nextResponder(), parent.get());
    auto owner = View::create(); // any responder stands in for a controller
    child->setViewDelegate(owner.get());
    // Once set, the view delegate replaces the superview as next responder.
    EXPECT_EQ(child->nextResponder(), owner.get());
    ui::ViewDescription description;
    child->describe(description);
    // describe reports the delegate's class name as the controller.
    EXPECT_EQ(description.controller, "View");
}

TEST(ViewTests, GestureRecognizersPointBackToTheirView)
{
    auto view = View::create();
    auto other = View::create();
    auto recognizer = std::make_shared<ui::GestureRecognizer>();
    view->addGestureRecognizer(recognizer);
    EXPECT_EQ(recognizer->view(), view.get());
    // Adding the recognizer to a second view detaches it from the first.
    other->addGestureRecognizer(recognizer);
    EXPECT_EQ(recognizer->view(), other.get());
    EXPECT_TRUE(view->gestureRecognizers().empty());
    // This was the only reference to other, so destroying it clears the recognizer's view.
    other.reset();
    EXPECT_EQ(recognizer->view(), nullptr);
}

TEST(ViewTests, LayerKeepsOneAnimationPerKey)
{
    auto view = View::create({ 150, 160, 24, 23 });
    ui::LayerAnimation spin;
    spin.keyPath = "transform";
    spin.toValue = graphics::AffineTransform::makeRotation(3.14159);
    spin.duration = 1.0;
    spin.cumulative = true;
    spin.repeatCount = 2147483648.0;
    view->layer().addAnimation(spin, "transform");
    ui::LayerAnimation fade;
    fade.keyPath = "opacity";
    view->layer().addAnimation(fade, "fade");
    spin.duration = 2.0;
    // Re-adding under an existing key replaces that animation, so the key now returns the later
    // 2.0 duration.
    view->layer().addAnimation(spin, "transform");

    // Only two keys remain, and fade lists before transform even though transform was added first.
    EXPECT_EQ(view->layer().animationKeys(), (std::vector<std::string> { "fade", "transform" }));
    ASSERT_NE(view->layer().animationForKey("transform"), nullptr);
    EXPECT_EQ(view->layer().animationForKey("transform")->duration, 2.0);
    view->layer().removeAllAnimations();
    EXPECT_EQ(view->layer().animationForKey("transform"), nullptr);
}

TEST(ViewTests, TransformedViewReportsItsBoundingFrameAndHitsThroughIt)
{
    auto root = View::create({ 0, 0, 200, 200 });
    auto view = View::create({ 50, 90, 100, 20 });
    root->addSubview(view);
    view->setTransform(graphics::AffineTransform::makeRotation(std::acos(-1.0) / 2));
    Rect frame = view->frame();
    // A quarter turn about the centre (100, 100) makes the bounding box 20 × 100, so its origin is
    // 100 − 10, 100 − 50.
    EXPECT_NEAR(frame.x(), 90, 1e-9);
    EXPECT_NEAR(frame.y(), 50, 1e-9);
    EXPECT_NEAR(frame.width(), 20, 1e-9);
    EXPECT_NEAR(frame.height(), 100, 1e-9);
    // The transform leaves bounds untouched; only the reported frame changes.
    EXPECT_EQ(view->bounds(), (Rect { 0, 0, 100, 20 }));
    // Turned upright, the view now covers (100, 55) but no longer (60, 100).
    EXPECT_EQ(root->hitTest({ 100, 55 }), view.get());
    EXPECT_EQ(root->hitTest({ 60, 100 }), root.get());
    // Converting out and back through the rotation must return the point, within rounding.
    Point back = view->convertPointFromView(view->convertPointToView({ 10, 5 }, nullptr), nullptr);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 5, 1e-9);
}

TEST(ViewTests, AScaledViewTakesAFrameAsItsScaledBox)
{
    auto view = View::create({ 0, 0, 100, 50 });
    view->setTransform(graphics::AffineTransform::makeScale(0.5, 0.5));
    // Scaling about the centre (50, 25) halves the box: 50 × 25, starting at 50 − 25 and 25 −
    // 12.5.
    EXPECT_EQ(view->frame(), (Rect { 25, 12.5, 50, 25 }));
    // With the scale in place, a 50 × 25 frame needs bounds of 50 / 0.5 by 25 / 0.5, which is the
    // existing 100 × 50, so only the position changes.
    view->setFrame({ 10, 20, 50, 25 });
    EXPECT_EQ(view->frame(), (Rect { 10, 20, 50, 25 }));
    EXPECT_EQ(view->bounds(), (Rect { 0, 0, 100, 50 }));
    view->setFrame({ 0, 0, 100, 50 });
    // A 100 × 50 frame under a 0.5 scale needs bounds of 100 / 0.5 by 50 / 0.5.
    EXPECT_EQ(view->bounds(), (Rect { 0, 0, 200, 100 }));
}
