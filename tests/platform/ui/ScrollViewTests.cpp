/*
 * Tests a scroll view's offset, dragging, rubber-banding, paging, animated offset and zooming
 * through the calls a recording delegate logs, with offsets written as whole-number x,y text. The
 * fixture puts the main run loop on a virtual clock and resets it, enables animations and clears
 * recorded ones, so runFor advances time under the test's control and each test starts without
 * pending work. The scroll view is 400 points tall at y 40 inside the root, with 2000 points of
 * content, and fingers send touches to it.
 */
#include "platform/ui/ScrollView.h"

#include "platform/foundation/RunLoop.h"
#include "support/Finger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using foundation::RunLoop;
using graphics::Point;
using graphics::Rect;
using graphics::Size;
using ui::ScrollView;
using ui::View;

namespace {

// Fractions are cut off, so 0.5 prints as 0.
std::string text(Point p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

class RecordingScrollDelegate : public ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& view) override { log.push_back("didScroll " + text(view.contentOffset())); }
    void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView& view, bool decelerate) override
    {
        log.push_back(std::string("didEndDragging ") + (decelerate ? "decelerate " : "") + text(view.contentOffset()));
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { log.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& view) override
    {
        log.push_back("didEndDecelerating " + text(view.contentOffset()));
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { log.push_back("didEndScrollingAnimation"); }
    // Returning null means no zooming view, which turns zooming off.
    View* viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewDidZoom(ScrollView& view) override { log.push_back("didZoom " + std::to_string(view.zoomScale())); }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override
    {
        log.push_back("didEndZooming " + std::to_string(scale));
    }

    std::vector<std::string> log;
    View* zoomView = nullptr;
};

class ScrollViewTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::adoptCurrentThread();
        RunLoop::main().setClockMode(foundation::ClockMode::Virtual);
        RunLoop::main().reset();
        View::setAnimationsEnabled(true);
        View::clearRecordedAnimations();
        root = View::create({ 0, 0, 320, 480 });
        scroll = ScrollView::create({ 0, 40, 320, 400 });
        root->addSubview(scroll);
        scroll->setContentSize({ 320, 2000 });
        scroll->setDelegate(delegate);
    }
    // Resetting again keeps timers and animations of one test from firing in the next.
    void TearDown() override { RunLoop::main().reset(); }

    std::shared_ptr<View> root;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();
};

}

TEST_F(ScrollViewTests, ContentOffsetMovesSubviewsForConversionAndHitTesting)
{
    auto item = View::create({ 0, 600, 100, 50 });
    scroll->addSubview(item);

    scroll->setContentOffset({ 0, 500 });
    // The item sits at 600 in the content; offset 500 moves it to 100 in the scroll view, which is
    // at 40 in the root, giving 140.
    EXPECT_EQ(item->convertPointToView({ 0, 0 }, root.get()), (Point { 0, 140 }));
    // The point 150 falls inside the item's moved range 140 to 190.
    EXPECT_EQ(root->hitTest({ 10, 150 }), item.get());
    // The bounds origin is the content offset.
    EXPECT_EQ(scroll->bounds(), (Rect { 0, 500, 320, 400 }));

    // The same offset again is not a scroll.
    scroll->setContentOffset({ 0, 500 });
    // Only the first call logs a scroll.
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "didScroll 0,500" }));
}

TEST_F(ScrollViewTests, DragFollowsTheFingerAfterTheThresholdAndReportsItsSteps)
{
    support::Finger finger(scroll);
    finger.down({ 100, 400 });
    finger.move({ 100, 395 }); // under the threshold: still a possible tap
    EXPECT_FALSE(scroll->isDragging());
    // Past the threshold dragging starts, and the offset follows the whole 20-point move from the
    // touch-down point.
    finger.move({ 100, 380 });
    EXPECT_TRUE(scroll->isDragging());
    finger.move({ 100, 300 });
    finger.up();
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
    // Release at offset 100, inside the content, ends without deceleration.
    EXPECT_EQ(delegate->log, (std::vector<std::string> {
                                 "willBeginDragging", "didScroll 0,20", "didScroll 0,100", "didEndDragging 0,100" }));
}

TEST_F(ScrollViewTests, ContentThatFitsDoesNotDragUnlessItAlwaysBounces)
{
    // 300 points of content fit the 400-point height, so nothing can scroll.
    scroll->setContentSize({ 320, 300 });
    support::Finger finger(scroll);
    finger.drag({ 100, 100 }, { 100, 300 });
    EXPECT_TRUE(delegate->log.empty());

    // Always bouncing vertically lets the drag start, while x stays fixed.
    scroll->setAlwaysBounceVertical(true);
    finger.drag({ 100, 100 }, { 100, 300 });
    ASSERT_FALSE(delegate->log.empty());
    EXPECT_EQ(delegate->log.front(), "willBeginDragging");
    // Horizontally it still cannot move.
    EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(ScrollViewTests, BeyondTheEdgeTheContentRubberBandsAndSpringsBack)
{
    struct Case {
        const char* name;
        bool bounces;
        Point pullTo; // finger goes from (100, 100)
        Point whileHeld;
        std::vector<std::string> afterRelease;
    };
    // Pulled 200 points past the top, the offset moves only half that, to -100; pushed 1800 points
    // up, the offset reaches the 1600 limit (2000 - 400) plus half of the 200 beyond it, 1700.
    // Release springs back to the limit.
    const Case cases[] = {
        { "pull down at the top", true, { 100, 300 }, { 0, -100 },
            { "didEndDragging decelerate 0,-100", "willBeginDecelerating", "didScroll 0,0" } },
        { "pull down without bouncing", false, { 100, 300 }, { 0, 0 }, { "didEndDragging 0,0" } },
        { "push up past the end", true, { 100, -1700 }, { 0, 1700 },
            { "didEndDragging decelerate 0,1700", "willBeginDecelerating", "didScroll 0,1600" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({ 0, 0 });
        scroll->setBounces(c.bounces);
        delegate->log.clear();
        support::Finger finger(scroll);
        finger.down({ 100, 100 });
        finger.move(c.pullTo);
        EXPECT_EQ(scroll->contentOffset(), c.whileHeld);
        delegate->log.clear();
        finger.up();
        EXPECT_EQ(delegate->log, c.afterRelease);
        // Only the bouncing cases log more than the drag's end.
        bool decelerates = c.afterRelease.size() > 1;
        EXPECT_EQ(scroll->isDecelerating(), decelerates);
        delegate->log.clear();
        // 0.31 seconds ends the spring-back, which adds one entry.
        RunLoop::main().runFor(0.31);
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_EQ(delegate->log.size(), decelerates ? 1u : 0u);
    }
}

TEST_F(ScrollViewTests, PagingSnapsToTheNearestPageOnRelease)
{
    scroll->setFrame({ 0, 0, 320, 150 });
    scroll->setContentSize({ 960, 150 });
    scroll->setPagingEnabled(true);
    struct Case {
        double startOffset;
        double fingerDx;
        double restsAt;
    };
    // Pages are 320 wide with a limit of 640; a drag of 170 passes half a page (160) and moves on,
    // while 150 falls back.
    const Case cases[] = {
        { 0, -170, 320 }, // past half a page: next page
        { 0, -150, 0 }, // under half: back
        { 320, 200, 0 },
        { 640, -100, 640 }, // the last page cannot go further
        { 320, -480, 640 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.startOffset) + " by " + std::to_string(c.fingerDx));
        scroll->setContentOffset({ c.startOffset, 0 });
        support::Finger finger(scroll);
        finger.drag({ 200, 75 }, { 200 + c.fingerDx, 75 }, 4);
        // The snapped offset is in place right after release and unchanged once animations have
        // run.
        EXPECT_EQ(scroll->contentOffset(), (Point { c.restsAt, 0 }));
        RunLoop::main().runFor(0.31);
        EXPECT_EQ(scroll->contentOffset(), (Point { c.restsAt, 0 }));
    }
}

TEST_F(ScrollViewTests, AnimatedOffsetEndsAtOnceAndReportsAfterItsAnimation)
{
    scroll->setContentOffset({ 0, 300 }, true);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 300 }));
    ASSERT_FALSE(View::recordedAnimations().empty());
    // The offset changes at once and a 0.3-second animation is recorded.
    EXPECT_DOUBLE_EQ(View::recordedAnimations().back().duration, 0.3);
    ASSERT_EQ(delegate->log, (std::vector<std::string> { "didScroll 0,300" }));
    RunLoop::main().runFor(0.31);
    // The end of the animation is reported only after it has run.
    EXPECT_EQ(delegate->log.back(), "didEndScrollingAnimation");

    // A drag that starts during the animation supersedes it: no end report.
    delegate->log.clear();
    scroll->setContentOffset({ 0, 600 }, true);
    support::Finger finger(scroll);
    finger.drag({ 100, 300 }, { 100, 250 });
    RunLoop::main().runFor(1);
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "didEndScrollingAnimation"), 0);
    // The drag moves the new offset of 600 by 50 points to 650 and the superseded animation is
    // never reported.
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 650 }));
}

TEST_F(ScrollViewTests, ZoomScalesTheZoomingViewAndKeepsTheCentre)
{
    scroll->setFrame({ 0, 0, 200, 200 });
    auto picture = View::create({ 0, 0, 200, 200 });
    scroll->addSubview(picture);
    scroll->setContentSize({ 200, 200 });
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(4);

    // Without a zooming view nothing happens.
    scroll->setZoomScale(2);
    // The delegate has no zooming view yet, so the scale stays at 1.
    EXPECT_EQ(scroll->zoomScale(), 1);

    delegate->zoomView = picture.get();
    struct Step {
        const char* name;
        std::function<void()> act;
        double scale;
        Point offset;
    };
    // Zooming keeps the centre at 100, 100 of the view: at scale 2 the centre is at 200, so the
    // offset is 200 - 100 = 100; at 4 it is 400 - 100 = 300. Zooming to a 100-point rect at the
    // corner gives 200 / 100 = 2 with offset 0.
    const Step steps[] = {
        { "double", [&] { scroll->setZoomScale(2); }, 2, { 100, 100 } },
        { "clamped to the maximum", [&] { scroll->setZoomScale(10); }, 4, { 300, 300 } },
        { "to a corner", [&] { scroll->zoomToRect({ 0, 0, 100, 100 }, false); }, 2, { 0, 0 } },
        { "clamped to the minimum", [&] { scroll->setZoomScale(0.1); }, 1, { 0, 0 } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(scroll->zoomScale(), step.scale);
        // The zooming view's frame and the content size both scale from 200 points.
        EXPECT_EQ(picture->frame(), (Rect { 0, 0, 200 * step.scale, 200 * step.scale }));
        EXPECT_EQ(scroll->contentSize(), (Size { 200 * step.scale, 200 * step.scale }));
        EXPECT_EQ(scroll->contentOffset(), step.offset);
    }

    delegate->log.clear();
    scroll->setZoomScale(3, true);
    ASSERT_FALSE(delegate->log.empty());
    // An animated zoom reports the target scale at once, printed with six decimals.
    EXPECT_EQ(delegate->log.back(), "didZoom 3.000000");
    RunLoop::main().runFor(0.31);
    // The end of zooming comes after the animation time.
    EXPECT_EQ(delegate->log.back(), "didEndZooming 3.000000");
}
