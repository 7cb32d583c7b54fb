/*
 * Drives a photo browser through the test harness on a simulated phone and checks how its zooming
 * pages behave. Each test adds served photos of a chosen size, opens the browser on a page and
 * finds that page by its tag. It then taps, rotates or swipes and reads back zoom scales, frames,
 * offsets and what a page keeps. Taps at one spot in quick succession count as one multiple tap,
 * so the waits between taps decide whether they form a double tap. The last test calls the
 * tap-detecting views directly with hand-made touches and checks which delegate methods hear of
 * each tap count.
 */
#include "photos/KZPhotoBrowser.h"
#include "photos/KZTapDetectingImageView.h"
#include "photos/KZTapDetectingView.h"
#include "photos/KZZoomingScrollView.h"
#include "photos/PhotoBrowserHarness.h"
#include "photos/KZCaptionView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Touch.h"

#include <gtest/gtest.h>

using graphics::Rect;
using photos_test::PhotoBrowserHarness;

TEST(KZZoomingScrollViewTests, ZoomLimitsFitThePageAndADoubleTapZoomsInAndBack)
{
    // Each case gives the expected zoom limits and fitting for one picture size on the 320 by 568
    // portrait page. For 1000x500 the minimum is 320 / 1000 = 0.32, which makes the picture 320 by
    // 160, centred at y = (568 - 160) / 2 = 204. 100x80 is not scaled and sits at ((320 - 100) /
    // 2, (568 - 80) / 2) = (110, 244).
    struct Case {
        graphics::Size picture;
        double minimum;
        Rect fitted; // the picture view in the page
        double zoomedIn;
        graphics::Point zoomedOffset;
    };
    for (const Case& c : {
             // Smaller than the page: its own size, centred, and no zoom at screen scale 2.
             Case { { 100, 80 }, 1, { 110, 244, 100, 80 }, 1, { 0, 0 } },
             // Wider than the page: fitted to the width, centred in height; in to 1 around the tapped middle.
             Case { { 1000, 500 }, 0.32, { 0, 204, 320, 160 }, 1, { 340.5, 0 } },
         }) {
        SCOPED_TRACE(std::to_string(int(c.picture.width)) + "x" + std::to_string(int(c.picture.height)));
        PhotoBrowserHarness h;
        h.addPhotos(1, c.picture);
        h.open(0);
        KZZoomingScrollView* page = h.page(0);
        ASSERT_NE(page, nullptr);
        // A maximum of 1 means no page zooms past the picture's own size. For the small picture
        // the minimum and maximum therefore meet, and the double tap leaves the scale at 1.
        EXPECT_EQ(page->maximumZoomScale(), 1);
        EXPECT_DOUBLE_EQ(page->minimumZoomScale(), c.minimum);
        EXPECT_DOUBLE_EQ(page->zoomScale(), c.minimum);
        EXPECT_EQ(page->photoImageView().frame(), c.fitted);
        EXPECT_FALSE(page->spinner().isAnimating());

        // Two taps at the same point without a pause form a double tap, and the wait lets the zoom
        // animation finish before scale and offset are read.
        h.sim.tap(160, 284);
        h.sim.tap(160, 284);
        h.sim.wait(0.5);
        h.sim.tree();
        EXPECT_DOUBLE_EQ(page->zoomScale(), c.zoomedIn);
        EXPECT_EQ(page->contentOffset(), c.zoomedOffset);
        // A double tap must not also act as a single tap, which would toggle the browser's
        // controls.
        EXPECT_FALSE(h.browser()->areControlsHidden());

        // The pause keeps the next two taps from being counted on from the first pair, so they
        // form a fresh double tap that zooms back out.
        h.sim.wait(1);
        h.sim.tap(160, 284);
        h.sim.tap(160, 284);
        h.sim.wait(0.5);
        h.sim.tree();
        EXPECT_DOUBLE_EQ(page->zoomScale(), c.minimum);
        // Zooming back out must restore the fitted frame, not just the scale.
        EXPECT_EQ(page->photoImageView().frame(), c.fitted);
        EXPECT_FALSE(h.browser()->areControlsHidden());
    }
}

TEST(KZZoomingScrollViewTests, ARotationFitsAZoomedPictureAgain)
{
    PhotoBrowserHarness h;
    h.addPhotos(2, { 1000, 500 });
    h.open(0);
    KZZoomingScrollView* page = h.page(0);
    h.sim.tap(160, 284);
    h.sim.tap(160, 284);
    h.sim.wait(0.5);
    // If the double tap did not zoom in, the rotation check would prove nothing, so the test stops
    // here.
    ASSERT_EQ(page->zoomScale(), 1);

    // Landscape makes the page 568 wide, so the zoomed picture is fitted again: 568 / 1000 = 0.568
    // gives 568 by 284, which fits the 320-high page.
    h.sim.rotate(ui::DeviceOrientation::LandscapeRight);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 0.568);
    EXPECT_EQ(page->maximumZoomScale(), 1);
}

TEST(KZZoomingScrollViewTests, ATripleTapAddsNothingToTheSingleAndDoubleTaps)
{
    PhotoBrowserHarness h;
    h.addPhotos(1, { 1000, 500 });
    h.open(0);
    KZZoomingScrollView* page = h.page(0);
    // Three quick taps give tap counts 1, 2 and 3. The second zooms in to 1, and the third must
    // neither zoom back out nor hide the controls.
    for (int tap = 0; tap < 3; ++tap)
        h.sim.tap(160, 284);
    h.sim.wait(0.5);
    EXPECT_EQ(page->zoomScale(), 1);
    EXPECT_FALSE(h.browser()->areControlsHidden());
}

TEST(KZZoomingScrollViewTests, AReusedPageKeepsNoPhotoPictureOrCaption)
{
    PhotoBrowserHarness h;
    h.addPhotos(3);
    h.open(0);
    // A shared pointer keeps the page alive after the browser takes it out of the paging view, so
    // its state can still be read. The caption is held only weakly, so the test can see that it is
    // destroyed rather than merely detached.
    auto first = std::static_pointer_cast<KZZoomingScrollView>(h.page(0)->shared_from_this());
    ASSERT_NE(first->captionView(), nullptr);
    std::weak_ptr<KZCaptionView> caption = first->captionView();
    // On page 1 the first page is no longer shown: it leaves its superview and drops its photo,
    // picture and caption.
    h.swipeToNext();
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(first->photo(), nullptr);
    EXPECT_EQ(first->photoImageView().image(), nullptr);
    EXPECT_EQ(first->captionView(), nullptr);
    EXPECT_TRUE(caption.expired());

    // The spare page comes back for the next page.
    h.swipeToNext();
    // The same cleared page object is reused for index 2 and gets that photo and its picture.
    EXPECT_EQ(h.page(2), first.get());
    EXPECT_EQ(first->photo(), h.host->photos[2]);
    EXPECT_NE(first->photoImageView().image(), nullptr);
}

namespace {

// Only the plain view's single and triple taps and the image view's double tap are overridden.
// Each call is recorded in order, so the test can see that other counts go unreported.
class TapRecorder : public KZTapDetectingViewDelegate, public KZTapDetectingImageViewDelegate {
public:
    void singleTapDetected(KZTapDetectingView&, const ui::Touch&) override { taps.push_back("view 1"); }
    void tripleTapDetected(KZTapDetectingView&, const ui::Touch&) override { taps.push_back("view 3"); }
    void doubleTapDetected(KZTapDetectingImageView&, const ui::Touch&) override { taps.push_back("image 2"); }
    std::vector<std::string> taps;
};

// A parent view that counts the touch ends passed on to it from its subviews.
class EndRecorder : public ui::View {
public:
    EndRecorder(CreateKey key, const Rect& frame)
        : View(key, frame)
    {
    }
    static std::shared_ptr<EndRecorder> create() { return make<EndRecorder>(Rect { 0, 0, 100, 100 }); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++ended; }
    int ended = 0;
};

}

TEST(KZZoomingScrollViewTests, TapDetectingViewsReportTapCountsAndPassTheTouchesOn)
{
    // No simulator runs in this test, so the current thread is adopted as the run loop's thread
    // before any view is made.
    foundation::RunLoop::adoptCurrentThread();
    auto recorder = std::make_shared<TapRecorder>();
    auto parent = EndRecorder::create();
    auto view = KZTapDetectingView::create({ 0, 0, 50, 50 });
    auto imageView = KZTapDetectingImageView::create(graphics::Image::solid({ 20, 10 }, graphics::Color::red()));
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_TRUE(imageView->isUserInteractionEnabled());
    // The image view takes its frame from the picture's 20 by 10 size.
    EXPECT_EQ(imageView->frame(), (Rect { 0, 0, 20, 10 }));
    view->setTapDelegate(recorder);
    imageView->setTapDelegate(recorder);
    parent->addSubview(view);
    parent->addSubview(imageView);

    // Each tap count from 1 to 4 is sent as an ended touch to both views.
    for (int count : { 1, 2, 3, 4 }) {
        ui::Touch touch;
        touch.phase = ui::TouchPhase::Ended;
        touch.tapCount = count;
        ui::TouchSet touches { &touch };
        view->touchesEnded(touches, ui::Event(ui::EventType::Touches, 0, touches));
        imageView->touchesEnded(touches, ui::Event(ui::EventType::Touches, 0, touches));
    }
    // Only the methods the delegate answers are heard of; every end reaches the next responder.
    EXPECT_EQ(recorder->taps, (std::vector<std::string> { "view 1", "image 2", "view 3" }));
    // Four counts sent to two views give 8 ends at the parent, whether or not a delegate method
    // was called.
    EXPECT_EQ(parent->ended, 8);
}
