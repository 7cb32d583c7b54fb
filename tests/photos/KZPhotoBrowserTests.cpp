/*
 * Drives KZPhotoBrowser through PhotoBrowserHarness on a simulated 320 by 568 screen. The paging
 * scroll view sits at x -10 and is 340 wide, so each page takes 340 points: 320 of picture and a
 * 10-point gap on each side. Each page is a KZZoomingScrollView tagged 1000 plus its index, and
 * the paging view holds a page only for the index being shown. The browser keeps pictures only for
 * that index and its two neighbours. The tests cover opening on a start index, including
 * out-of-range ones, swiping, rotation, taps that toggle the controls after a delay, and the
 * navigation bar and status bar restored on leaving. They also cover memory warnings, slow and
 * failing downloads, a loading notification from a photo the browser does not hold, reloadData and
 * a view that is unloaded and loaded again.
 */
#include "photos/KZCaptionView.h"
#include "photos/KZPhotoBrowser.h"
#include "photos/PhotoBrowserHarness.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/driver/DeviceDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

using graphics::Rect;
using photos_test::PhotoBrowserHarness;

namespace {

// Null means no visible view on screen shows that exact text, which is how the tests check which
// counter is displayed.
ui::View* visibleViewShowing(std::string_view text) { return driver::DeviceDriver::findView(text); }

// The caption views the paging view holds, by the counter they show.
KZCaptionView* captionOf(const PhotoBrowserHarness& h, unsigned index)
{
    // h.page returns null when no page for that index is in the paging view, and this passes that
    // null on.
    auto* page = h.page(index);
    return page ? page->captionView().get() : nullptr;
}

}

TEST(KZPhotoBrowserTests, OpensOnTheStartPageWithItsGeometryAndSwipesToTheNext)
{
    PhotoBrowserHarness h;
    h.addPhotos(7);
    h.open(4);
    auto browser = h.browser();
    ASSERT_TRUE(browser);

    // The data source is asked for the count once on opening; the swipe below does not ask again.
    EXPECT_EQ(h.host->countQuestions, 1);
    EXPECT_EQ(browser->currentPageIndex(), 4u);
    ui::ScrollView& paging = h.pagingView();
    // The paging view is 340 wide starting at x -10, so there is a 10-point gap between pictures.
    // The content is 340 × 7 = 2380 wide, and an offset of 340 × 4 = 1360 shows index 4.
    EXPECT_EQ(paging.frame(), (Rect { -10, 0, 340, 568 }));
    EXPECT_EQ(paging.contentSize(), (graphics::Size { 340 * 7, 568 }));
    EXPECT_EQ(paging.contentOffset(), (graphics::Point { 340 * 4, 0 }));
    EXPECT_TRUE(paging.isPagingEnabled());

    ASSERT_NE(h.page(4), nullptr);
    // At x 1370, minus the 1360 offset and the paging view's -10 origin, the page lands at window
    // x 0.
    EXPECT_EQ(h.page(4)->frame(), (Rect { 340 * 4 + 10, 0, 320, 568 }));
    EXPECT_EQ(h.windowFrame(*h.page(4)), (Rect { 0, 0, 320, 568 }));
    EXPECT_EQ(h.page(3), nullptr);
    EXPECT_EQ(h.page(5), nullptr);
    // The counter is 1-based, so index 4 shows 5/7.
    EXPECT_NE(visibleViewShowing("5/7"), nullptr);
    EXPECT_NE(visibleViewShowing("Title 5"), nullptr);
    // One line of title: 21 points plus 20, 100 points above the page bottom.
    KZCaptionView* caption = captionOf(h, 4);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->superview(), &paging);
    // 568 - 41 - 100 puts the one-line caption at y 427.
    EXPECT_EQ(h.windowFrame(*caption), (Rect { 0, 568 - 41 - 100, 320, 41 }));

    std::string screen = h.sim.screen();
    // Every occurrence of the test server's address is replaced with a fixed token, so the golden
    // comparison does not depend on that address.
    for (auto at = screen.find(h.server.baseUrl()); at != std::string::npos; at = screen.find(h.server.baseUrl()))
        screen.replace(at, h.server.baseUrl().size(), "SERVER");
    EXPECT_TRUE(support::Golden::compare(screen, "photos/browser-on-page-5-of-7"));

    // The current picture arrived, then its neighbours were fetched; nothing else was.
    EXPECT_EQ(h.photosWithPictures(), (std::vector<unsigned> { 3, 4, 5 }));
    EXPECT_EQ(h.server.requestsTo(h.path(0)).size(), 0u);
    EXPECT_EQ(h.server.requestsTo(h.path(6)).size(), 0u);

    // After the swipe the kept window moves to 4, 5 and 6, and the picture of index 3 is unloaded.
    h.swipeToNext();
    EXPECT_EQ(browser->currentPageIndex(), 5u);
    EXPECT_NE(visibleViewShowing("6/7"), nullptr);
    EXPECT_EQ(visibleViewShowing("5/7"), nullptr);
    EXPECT_EQ(h.photosWithPictures(), (std::vector<unsigned> { 4, 5, 6 }));
    EXPECT_EQ(h.host->countQuestions, 1);
}

TEST(KZPhotoBrowserTests, ASinglePhotoIsOnePageThatDoesNotScroll)
{
    PhotoBrowserHarness h;
    h.addPhotos(1);
    h.open(0);
    EXPECT_NE(visibleViewShowing("1/1"), nullptr);
    // The content is exactly one page wide, the same as the paging view, so a swipe has nowhere to
    // go.
    EXPECT_EQ(h.pagingView().contentSize(), (graphics::Size { 340, 568 }));
    h.swipeToNext();
    EXPECT_EQ(h.pagingView().contentOffset(), (graphics::Point { 0, 0 }));
    EXPECT_EQ(h.browser()->currentPageIndex(), 0u);
    EXPECT_EQ(h.sim.findViewsOfClass("KZZoomingScrollView").size(), 1u);
}

TEST(KZPhotoBrowserTests, StartPagesOutsideTheListOpenAPageThatExists)
{
    struct Case {
        unsigned photos;
        int numID;
        unsigned expectedPage;
    };
    // With 3 photos, a start of 9 or 3 falls back to the last page, 2, and -1 falls back to 0.
    // With no photos, page 0 is still built, but empty.
    for (const Case& c : { Case { 3, 9, 2 }, Case { 3, 3, 2 }, Case { 3, -1, 0 }, Case { 0, 2, 0 } }) {
        SCOPED_TRACE(std::to_string(c.photos) + " photos, numID " + std::to_string(c.numID));
        PhotoBrowserHarness h;
        h.addPhotos(c.photos);
        h.open(c.numID);
        EXPECT_EQ(h.browser()->currentPageIndex(), c.expectedPage);
        EXPECT_EQ(h.pagingView().contentOffset().x, 340.0 * c.expectedPage);
        auto pages = h.sim.findViewsOfClass("KZZoomingScrollView");
        ASSERT_EQ(pages.size(), 1u);
        // The tag is 1000 plus the page index, which ties the single page found to the expected
        // index.
        EXPECT_EQ(pages[0]->tag(), 1000 + int(c.expectedPage));
        // The back button is always there.
        EXPECT_NE(h.sim.window()->viewWithTag(0), nullptr);
        if (c.photos == 0) {
            auto* page = static_cast<KZZoomingScrollView*>(pages[0]);
            EXPECT_EQ(page->photo(), nullptr);
            EXPECT_EQ(page->captionView(), nullptr);
            EXPECT_FALSE(page->spinner().isAnimating());
            // With no photos the content width is 0 even though one empty page exists.
            EXPECT_EQ(h.pagingView().contentSize().width, 0);
        } else {
            std::string counter = std::to_string(c.expectedPage + 1) + "/" + std::to_string(c.photos);
            EXPECT_NE(visibleViewShowing(counter), nullptr);
        }
    }
}

TEST(KZPhotoBrowserTests, OnlyThePageBeingViewedAndItsNeighboursKeepTheirPictures)
{
    PhotoBrowserHarness h;
    h.addPhotos(9);
    h.open(3);
    // Every photo of the browser has its picture before the moves.
    for (unsigned i = 0; i < 9; ++i)
        ASSERT_EQ(h.browser()->photoAtIndex(i), h.host->photos[i]);
    // Each photo gets a picture without a download, so the unloading checked below can be seen for
    // every slot.
    for (const auto& photo : h.host->photos)
        photo->setUnderlyingImage(graphics::Image::solid({ 8, 8 }, graphics::Color::red()));
    // Questions are cleared here so that the counts below come only from the moves.
    h.host->photoQuestions.clear();

    h.swipeToNext();
    h.swipeToNext();
    EXPECT_EQ(h.browser()->currentPageIndex(), 5u);
    // Two swipes to index 5 leave pictures only for 4, 5 and 6; the pictures set on the other
    // photos were dropped.
    EXPECT_EQ(h.photosWithPictures(), (std::vector<unsigned> { 4, 5, 6 }));
    // The unloaded slots went back to placeholders: the browser asks the data source for them again.
    h.host->photoQuestions.clear();
    h.swipeToPrevious();
    h.swipeToPrevious();
    // Going back to 3 asks once for index 3 and once for its new neighbour 2, because their slots
    // had become placeholders.
    EXPECT_EQ(h.host->photoQuestions[3], 1);
    EXPECT_EQ(h.host->photoQuestions[2], 1);
}

TEST(KZPhotoBrowserTests, APhotoTheDataSourceWithholdsIsAskedForAgain)
{
    PhotoBrowserHarness h;
    h.addPhotos(3);
    // The data source answers null the first time it is asked for index 1.
    h.host->nilOnFirstQuestion = { 1 };
    // The first picture arrives after the first layout, so only its arrival asks for the neighbour.
    h.server.delay(h.path(0), 0.3);
    h.open(0);
    // Asked once as the neighbour of the page shown; the empty answer left the slot empty.
    EXPECT_EQ(h.host->photoQuestions[1], 1);
    EXPECT_EQ(h.photosWithPictures(), (std::vector<unsigned> { 0 }));

    h.swipeToNext();
    // Showing page 1 asks for it a second time, because the slot was still empty; this answer is
    // the photo itself.
    EXPECT_EQ(h.host->photoQuestions[1], 2);
    ASSERT_NE(h.page(1), nullptr);
    EXPECT_EQ(h.page(1)->photo(), h.host->photos[1]);
    EXPECT_NE(h.page(1)->photoImageView().image(), nullptr);
    EXPECT_NE(visibleViewShowing("2/3"), nullptr);
}

TEST(KZPhotoBrowserTests, ASwipeThenARotationKeepsThePage)
{
    PhotoBrowserHarness h;
    // Every picture is 1000 by 500, so the fitted zoom differs between portrait and landscape.
    h.addPhotos(7, { 1000, 500 });
    h.open(1);
    h.swipeToNext();
    ASSERT_EQ(h.browser()->currentPageIndex(), 2u);
    h.sim.rotate(ui::DeviceOrientation::LandscapeLeft);
    h.settleLoads();
    EXPECT_EQ(h.sim.window()->bounds(), (Rect { 0, 0, 568, 320 }));
    EXPECT_EQ(h.browser()->currentPageIndex(), 2u);
    // In landscape the page width is 568 + 20 = 588 from the same -10 origin.
    EXPECT_EQ(h.pagingView().frame(), (Rect { -10, 0, 588, 320 }));
    // 588 × 2 = 1176 keeps index 2 on screen after the rotation.
    EXPECT_EQ(h.pagingView().contentOffset(), (graphics::Point { 588 * 2, 0 }));
    ASSERT_NE(h.page(2), nullptr);
    EXPECT_EQ(h.windowFrame(*h.page(2)), (Rect { 0, 0, 568, 320 }));
    EXPECT_NE(visibleViewShowing("3/7"), nullptr);
    // The picture is fitted again to the landscape page: 1000 × 500 at 0.64 is 640 × 320, too wide, so 0.568.
    EXPECT_DOUBLE_EQ(h.page(2)->zoomScale(), 0.568);

    h.sim.rotate(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(h.browser()->currentPageIndex(), 2u);
    // Back in portrait the offset returns to 340 × 2 = 680, so the page survives both turns.
    EXPECT_EQ(h.pagingView().contentOffset(), (graphics::Point { 340 * 2, 0 }));
    EXPECT_NE(visibleViewShowing("3/7"), nullptr);
}

TEST(KZPhotoBrowserTests, ASingleTapTogglesTheControlsAfterADelayAndADoubleTapDoesNot)
{
    PhotoBrowserHarness h;
    h.addPhotos(3, { 1000, 500 });
    h.open(0);
    auto& application = ui::Application::sharedApplication();
    auto browser = h.browser();
    // The last subview of the browser's view is the frontmost overlay; its first child is the 35
    // by 35 back button, checked in a later test.
    ui::View& overlay = *browser->view()->subviews().back();
    // On the default version the overlay sits at y 20, below the status bar.
    EXPECT_EQ(overlay.frame(), (Rect { 0, 20, 320, 35 }));

    h.sim.tap(160, 300);
    // At 0.19 s the toggle has not yet run; by 0.21 s it has, so the single-tap delay lies between
    // the two.
    h.sim.wait(0.19);
    EXPECT_FALSE(browser->areControlsHidden());
    // Cleared just before the toggle runs, so the last animation recorded is the hiding one.
    ui::View::clearRecordedAnimations();
    h.sim.wait(0.02);
    EXPECT_TRUE(browser->areControlsHidden());
    EXPECT_TRUE(application.isStatusBarHidden());
    // The overlay and the caption both fade to 0, which the recorded duration of 0.35 covers.
    EXPECT_EQ(overlay.alpha(), 0);
    EXPECT_EQ(captionOf(h, 0)->alpha(), 0);
    ASSERT_FALSE(ui::View::recordedAnimations().empty());
    EXPECT_EQ(ui::View::recordedAnimations().back().duration, 0.35);
    // Hiding the status bar is no re-layout: a zoomed page stays zoomed.
    EXPECT_EQ(h.page(0)->zoomScale(), 0.32);

    // A page reached while the controls are hidden brings no caption back.
    h.swipeToNext();
    ASSERT_NE(captionOf(h, 1), nullptr);
    // A page built while the controls are hidden gets its caption at alpha 0.
    EXPECT_EQ(captionOf(h, 1)->alpha(), 0);
    // A fully transparent caption does not count as visible, so its counter is not found.
    EXPECT_EQ(visibleViewShowing("2/3"), nullptr);

    h.sim.tap(160, 300);
    h.sim.wait(0.2);
    EXPECT_FALSE(browser->areControlsHidden());
    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_EQ(overlay.alpha(), 1);
    EXPECT_EQ(captionOf(h, 1)->alpha(), 1);

    // Two quick taps: the first one's toggle is cancelled and the page zooms in.
    h.sim.tap(160, 284);
    h.sim.tap(160, 284);
    h.sim.wait(0.5);
    EXPECT_FALSE(browser->areControlsHidden());
    // The double tap zooms from the fitted 0.32 to 1, and the controls stay shown.
    EXPECT_EQ(h.page(1)->zoomScale(), 1);
}

TEST(KZPhotoBrowserTests, LeavingBringsBackTheStatusBarItsStyleAndTheNavigationBar)
{
    struct Case {
        const char* version;
        double overlayTop;
        ui::StatusBarStyle browserStyle;
    };
    // On 7.0 the overlay is at y 20 and the browser uses light-content status text. On 6.1 it
    // starts at y 0 with a black translucent status bar.
    for (const Case& c : { Case { "7.0", 20, ui::StatusBarStyle::LightContent },
             Case { "6.1", 0, ui::StatusBarStyle::BlackTranslucent } }) {
        SCOPED_TRACE(c.version);
        // A 640 by 1136 screen mode, still 320 by 568 in points, as the overlay width of 320
        // shows.
        PhotoBrowserHarness h({ c.version, ui::ScreenMode::Size640x1136 });
        auto& application = ui::Application::sharedApplication();
        // The host sets a distinct status bar style, bar style, tint, background image and back
        // item, so that both the browser's changes and their reversal on leaving can be checked.
        application.setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
        auto& bar = h.navigation->navigationBar();
        auto barPicture = graphics::Image::solid({ 320, 44 }, graphics::Color::red());
        bar.setTintColor(graphics::Color::red());
        bar.setBarStyle(ui::BarStyle::Default);
        bar.setBackgroundImage(barPicture, ui::BarMetrics::Default);
        auto hostBack = ui::BarButtonItem::create("返回", ui::BarButtonItemStyle::Bordered);
        h.host->navigationItem().setBackBarButtonItem(hostBack);
        h.addPhotos(2);
        h.open(0);
        ASSERT_TRUE(h.browser());

        EXPECT_EQ(application.statusBarStyle(), c.browserStyle);
        EXPECT_EQ(bar.barStyle(), ui::BarStyle::BlackTranslucent);
        // While the browser is shown, the tint and the background image are removed, and the
        // host's back item is replaced by a plain one with the same title.
        EXPECT_EQ(bar.tintColor(), std::nullopt);
        EXPECT_EQ(bar.backgroundImageForBarMetrics(ui::BarMetrics::Default), nullptr);
        auto replaced = h.host->navigationItem().backBarButtonItem();
        ASSERT_NE(replaced, nullptr);
        EXPECT_NE(replaced, hostBack);
        EXPECT_EQ(replaced->title(), "返回");
        EXPECT_EQ(replaced->style(), ui::BarButtonItemStyle::Plain);
        ui::View& overlay = *h.browser()->view()->subviews().back();
        EXPECT_EQ(overlay.frame(), (Rect { 0, c.overlayTop, 320, 35 }));
        EXPECT_EQ(overlay.subviews().front()->frame(), (Rect { 0, 0, 35, 35 }));

        // Hidden controls, and a single tap whose toggle is still pending when the user leaves.
        h.sim.tap(160, 300);
        h.sim.wait(0.2);
        ASSERT_TRUE(application.isStatusBarHidden());
        // This second tap schedules a toggle that is still pending when the pop starts. The 0.5 s
        // wait outlasts it, and the status bar still ends up shown.
        h.sim.tap(160, 300);
        h.navigation->popViewControllerAnimated(true);
        h.sim.wait(0.5);
        EXPECT_FALSE(application.isStatusBarHidden());
        EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::BlackOpaque);
        EXPECT_EQ(bar.barStyle(), ui::BarStyle::Default);
        EXPECT_EQ(bar.tintColor(), graphics::Color::red());
        EXPECT_EQ(bar.backgroundImageForBarMetrics(ui::BarMetrics::Default), barPicture);
        EXPECT_EQ(h.host->navigationItem().backBarButtonItem(), hostBack);
        // Gone, and the pictures it held with it: the downloader's memory holds none.
        EXPECT_FALSE(h.browser());
        // The downloader's memory holds no picture for photo 0 once the browser is gone.
        EXPECT_EQ(net::ImageDownloader::shared().memoryCachedImage(h.address(0)), nullptr);
        EXPECT_TRUE(h.photosWithPictures().empty());
    }
}

TEST(KZPhotoBrowserTests, TheBackButtonPopsTheBrowser)
{
    PhotoBrowserHarness h;
    h.addPhotos(2);
    h.open(0);
    // The point (17, 37) lies inside the 35 by 35 back button at the overlay's origin (0, 20).
    h.sim.tap(17, 37);
    h.sim.wait(0.5);
    EXPECT_EQ(h.navigation->topViewController(), h.host.get());
    EXPECT_FALSE(h.browser());
}

TEST(KZPhotoBrowserTests, AMemoryWarningUnloadsEveryPictureAndDropsTheSparePages)
{
    PhotoBrowserHarness h;
    h.addPhotos(4);
    h.open(0);
    // A weak reference, so the test can see when page 0 is released without keeping it alive.
    std::weak_ptr<ui::View> firstPage = h.page(0)->shared_from_this();
    h.swipeToNext();
    ASSERT_EQ(h.page(0), nullptr);
    // After the swipe, page 0 is out of the paging view but still alive.
    ASSERT_FALSE(firstPage.expired());
    ASSERT_EQ(h.photosWithPictures(), (std::vector<unsigned> { 0, 1, 2 }));

    h.sim.memoryWarning();
    EXPECT_TRUE(h.photosWithPictures().empty());
    // The memory warning releases that spare page as well as every picture.
    EXPECT_TRUE(firstPage.expired());
    // The page on screen keeps showing what it shows; its neighbours load again when it is viewed again.
    EXPECT_NE(h.page(1)->photoImageView().image(), nullptr);
    h.swipeToNext();
    // Moving to index 2 loads its neighbours 1 and 3 again.
    EXPECT_EQ(h.photosWithPictures(), (std::vector<unsigned> { 1, 2, 3 }));
}

TEST(KZPhotoBrowserTests, AMemoryWarningWhileThePictureOnScreenDownloadsLoadsItAgain)
{
    PhotoBrowserHarness h;
    h.addPhotos(3);
    h.server.delay(h.path(1), 1);
    // The browser is opened by hand instead of through h.open, so the page can be inspected while
    // picture 1 is still delayed. After browser.reset the navigation controller owns it, and
    // weakBrowser lets the harness find it.
    auto browser = KZPhotoBrowser::create(h.host);
    browser->setNumID(1);
    h.weakBrowser = browser;
    h.navigation->pushViewController(browser, false);
    browser.reset();
    h.sim.tree();
    // The spinner turns because the picture at path 1 is delayed by 1 s.
    ASSERT_TRUE(h.page(1)->spinner().isAnimating());

    h.sim.memoryWarning();
    h.settleLoads();
    // The picture that was downloading during the warning still arrives, and the spinner stops.
    EXPECT_FALSE(h.page(1)->spinner().isAnimating());
    EXPECT_NE(h.page(1)->photoImageView().image(), nullptr);
    // Its arrival brings the neighbours, as any arrival does.
    EXPECT_EQ(h.photosWithPictures(), (std::vector<unsigned> { 0, 1, 2 }));
}

TEST(KZPhotoBrowserTests, AFailedDownloadStopsTheSpinnerAndALaterVisitLoadsAgain)
{
    PhotoBrowserHarness h;
    h.addPhotos(3);
    // Path 1 answers not found and path 0 is delayed by 1 s. No setNumID is called, so the browser
    // opens on index 0.
    h.server.reply(h.path(1), support::Reply::notFound());
    h.server.delay(h.path(0), 1);
    auto browser = KZPhotoBrowser::create(h.host);
    h.weakBrowser = browser;
    h.navigation->pushViewController(browser, false);
    browser.reset();
    h.sim.tree();
    // Loading: the large white spinner turns in the middle of the page.
    ui::ActivityIndicatorView& spinner = h.page(0)->spinner();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_EQ(spinner.activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::WhiteLarge);
    // (160, 284) is the middle of the 320 by 568 page.
    EXPECT_EQ(spinner.center(), (graphics::Point { 160, 284 }));
    EXPECT_TRUE(h.page(0)->photoImageView().isHidden());
    h.settleLoads();
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_FALSE(h.page(0)->photoImageView().isHidden());

    // The neighbour's download failed; its page, once shown, stays black with a stopped spinner.
    h.swipeToNext();
    EXPECT_FALSE(h.page(1)->spinner().isAnimating());
    EXPECT_EQ(h.page(1)->photoImageView().image(), nullptr);
    // Two requests to path 1: one as the neighbour once page 0's picture arrived, and one when the
    // page was shown.
    EXPECT_EQ(h.server.requestsTo(h.path(1)).size(), 2u);

    // Fixed on the server: leaving the page and coming back loads it.
    h.server.reply(h.path(1), support::Reply::bytes(support::blankPng(64, 48), "image/png"));
    h.swipeToNext();
    h.swipeToPrevious();
    EXPECT_NE(h.page(1)->photoImageView().image(), nullptr);
    EXPECT_FALSE(h.page(1)->photoImageView().isHidden());
    // The third request comes from revisiting the page after the server reply changed.
    EXPECT_EQ(h.server.requestsTo(h.path(1)).size(), 3u);
}

TEST(KZPhotoBrowserTests, TheLoadingNotificationOfAPhotoNotShownChangesNothing)
{
    PhotoBrowserHarness h;
    h.addPhotos(3);
    h.server.delay(h.path(0), 0.5);
    h.navigation->pushViewController(KZPhotoBrowser::create(h.host), false);
    h.sim.tree();
    // A separate photo object, not one the browser holds, is given a picture and posts its own
    // loading-end notification.
    auto stranger = KZPhoto::photoWithURL(foundation::Url::create(h.address(2)));
    stranger->setUnderlyingImage(graphics::Image::solid({ 8, 8 }, graphics::Color::red()));
    foundation::NotificationCenter::defaultCenter().post(KZPHOTO_LOADING_DID_END_NOTIFICATION, {}, stranger->notificationSender());
    // Page 0 ignores that notification, keeps no picture and keeps its spinner turning until its
    // own delayed picture arrives.
    EXPECT_EQ(h.page(0)->photoImageView().image(), nullptr);
    EXPECT_TRUE(h.page(0)->spinner().isAnimating());
    h.settleLoads();
    EXPECT_NE(h.page(0)->photoImageView().image(), nullptr);
}

TEST(KZPhotoBrowserTests, ReloadingDataLeavesOnePagePerIndex)
{
    PhotoBrowserHarness h;
    h.addPhotos(3);
    h.open(1);
    h.browser()->reloadData();
    h.settleLoads();
    // reloadData asks the data source for the count a second time.
    EXPECT_EQ(h.host->countQuestions, 2);
    // After the reload there is still exactly one page and one caption; the old ones do not remain
    // alongside the new.
    EXPECT_EQ(h.sim.findViewsOfClass("KZZoomingScrollView").size(), 1u);
    EXPECT_EQ(h.sim.findViewsOfClass("KZCaptionView").size(), 1u);
    EXPECT_NE(visibleViewShowing("2/3"), nullptr);
}

TEST(KZPhotoBrowserTests, AnUnloadedViewIsBuiltAgainOnTheStartPage)
{
    PhotoBrowserHarness h;
    h.addPhotos(4);
    auto browser = KZPhotoBrowser::create(h.host);
    browser->setNumID(2);
    browser->view();
    h.settleLoads();
    browser->setView(nullptr);
    // After viewDidUnload the current index is back to 0.
    browser->viewDidUnload();
    EXPECT_EQ(browser->currentPageIndex(), 0u);

    const ui::ViewPtr& view = browser->view();
    // Loading the view again returns to the start page set by setNumID, index 2.
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    auto& paging = static_cast<ui::ScrollView&>(*view->subviews().front());
    // The paging view holds the page and its caption, and the page comes first.
    ASSERT_EQ(paging.subviews().size(), 2u);
    EXPECT_EQ(paging.subviews()[0]->tag(), 1002);
    EXPECT_EQ(static_cast<KZZoomingScrollView&>(*paging.subviews()[0]).photo(), h.host->photos[2]);
}
