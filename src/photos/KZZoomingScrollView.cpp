/*
 * Shows one photo on one page. build makes a black background that catches taps, a tap-detecting
 * picture view and a spinner, and it makes the page their tap delegate and its own scroll
 * delegate. setPhoto clears the picture and calls displayImage. displayImage asks the browser for
 * the photo's picture and either shows it, fitted by setMaxMinZoomScalesForCurrentBounds, or
 * starts the spinner until displayImage is called again. layoutSubviews keeps the picture centred
 * while it is smaller than the page. Taps from either view arrive as points, and a single tap is
 * delayed so that a double tap can cancel it.
 */
#include "photos/KZZoomingScrollView.h"

#include "photos/KZCaptionView.h"
#include "photos/KZPhotoBrowser.h"
#include "photos/KZTapDetectingImageView.h"
#include "photos/KZTapDetectingView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Touch.h"

#include <cmath>

namespace {

// The platform's fast deceleration rate.
constexpr double fastDecelerationRate = 0.99;

}

KZZoomingScrollView::KZZoomingScrollView(CreateKey key, std::weak_ptr<KZPhotoBrowser> browser)
    : ScrollView(key, {})
    , m_photoBrowser(std::move(browser))
{
}

std::shared_ptr<KZZoomingScrollView> KZZoomingScrollView::create(std::weak_ptr<KZPhotoBrowser> browser)
{
    // build runs after make because it hands shared_from_this() to the subviews as their delegate,
    // and that needs the page to be already held by a shared pointer.
    auto page = make<KZZoomingScrollView>(std::move(browser));
    page->build();
    return page;
}

void KZZoomingScrollView::build()
{
    using M = ui::AutoresizingMask;
    // This cast pointer converts to the weak tap-delegate pointers below, so the subviews hold the
    // page weakly and the page owns them.
    auto self = std::static_pointer_cast<KZZoomingScrollView>(shared_from_this());

    // Fills the page behind the picture, so taps that land off the picture still reach the page.
    // It stretches along with the page.
    m_tapView = KZTapDetectingView::create(bounds());
    m_tapView->setTapDelegate(self);
    m_tapView->setAutoresizingMask(M::FlexibleWidth | M::FlexibleHeight);
    m_tapView->setBackgroundColor(graphics::Color::black());
    addSubview(m_tapView);

    // Starts empty and with zero size; displayImage later sets its picture and frame.
    m_photoImageView = KZTapDetectingImageView::create(graphics::Rect {});
    m_photoImageView->setTapDelegate(self);
    m_photoImageView->setContentMode(ui::ContentMode::Center);
    m_photoImageView->setBackgroundColor(graphics::Color::black());
    addSubview(m_photoImageView);

    m_spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    m_spinner->setHidesWhenStopped(true);
    // Flexible margins on every side keep the spinner in place as the page resizes, and
    // layoutSubviews also re-centres it.
    m_spinner->setAutoresizingMask(
        M::FlexibleLeftMargin | M::FlexibleTopMargin | M::FlexibleRightMargin | M::FlexibleBottomMargin);
    addSubview(m_spinner);

    setBackgroundColor(graphics::Color::black());
    setDelegate(self);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setDecelerationRate(fastDecelerationRate);
    setAutoresizingMask(M::FlexibleWidth | M::FlexibleHeight);
}

void KZZoomingScrollView::setPhoto(std::shared_ptr<KZPhotoProtocol> photo)
{
    // Clearing the picture first lets displayImage load the new photo, because displayImage
    // returns early while a picture is shown.
    m_photoImageView->setImage(nullptr);
    m_photo = std::move(photo);
    displayImage();
}

void KZZoomingScrollView::prepareForReuse()
{
    setPhoto(nullptr);
    // A page reused for a missing photo shows no spinner left over from its last one.
    m_spinner->stopAnimating();
    if (m_captionView)
        m_captionView->removeFromSuperview();
    m_captionView = nullptr;
}

void KZZoomingScrollView::displayImage()
{
    // Does nothing when there is no photo or a picture is already shown. Showing a picture again
    // needs the picture cleared first, as setPhoto does.
    if (!m_photo || m_photoImageView->image())
        return;
    // Zoom is reset to 1 and the content is emptied before the new picture's size is applied, so a
    // zoom left over from the last photo does not scale the new one.
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    setContentSize({ 0, 0 });

    auto browser = photoBrowser();
    // If the browser is gone, the page acts as if the picture were not loaded yet and shows the
    // spinner.
    graphics::ImagePtr image = browser ? browser->imageForPhoto(m_photo) : nullptr;
    if (image) {
        m_spinner->stopAnimating();
        m_photoImageView->setImage(image);
        m_photoImageView->setHidden(false);
        // The frame is the picture's natural size at zoom 1; the fitting below then scales it
        // down.
        m_photoImageView->setFrame({ { 0, 0 }, image->size() });
        setContentSize(image->size());
        setMaxMinZoomScalesForCurrentBounds();
    } else {
        m_photoImageView->setHidden(true);
        m_spinner->startAnimating();
    }
    setNeedsLayout();
}

void KZZoomingScrollView::displayImageFailure() { m_spinner->stopAnimating(); }

void KZZoomingScrollView::setMaxMinZoomScalesForCurrentBounds()
{
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    setZoomScale(1);
    // With no picture, every scale stays at 1 and the page cannot zoom.
    if (!m_photoImageView->image())
        return;

    graphics::Size boundsSize = bounds().size;
    graphics::Size imageSize = m_photoImageView->frame().size;
    // Worked example: a 320×480 page and a 640×480 picture give xScale 0.5 and yScale 1, so
    // minScale is 0.5 and the width fits. A 160×120 picture gives 2 and 4, both over 1, so
    // minScale stays 1.
    double xScale = boundsSize.width / imageSize.width;
    double yScale = boundsSize.height / imageSize.height;
    // A picture smaller than the page is never enlarged.
    double minScale = (xScale > 1 && yScale > 1) ? 1 : std::min(xScale, yScale);
    // Nothing to fit on a page or picture without size.
    if (!std::isfinite(minScale) || minScale <= 0)
        return;
    double screenScale = ui::Device::current().scale();
    // A screen scale of 2 gives maxScale 1 and a scale of 1 gives 2. A reported scale of 0 or less
    // falls back to 2.
    double maxScale = screenScale > 0 ? 2 / screenScale : 2;

    setMaximumZoomScale(maxScale);
    setMinimumZoomScale(minScale);
    setZoomScale(minScale);
    // Puts the picture back at the origin; layoutSubviews then centres it again.
    m_photoImageView->setFrame({ { 0, 0 }, m_photoImageView->frame().size });
    setNeedsLayout();
}

void KZZoomingScrollView::layoutSubviews()
{
    graphics::Size boundsSize = bounds().size;
    // The tap background always fills the current bounds, which move as the page scrolls.
    m_tapView->setFrame(bounds());
    if (!m_spinner->isHidden())
        m_spinner->setCenter({ std::floor(boundsSize.width / 2), std::floor(boundsSize.height / 2) });
    // Centring is done after the base layout and reads the picture's frame as it stands at that
    // point.
    ScrollView::layoutSubviews();

    graphics::Rect frame = m_photoImageView->frame();
    // Worked example: a 320-wide page and a 200-wide picture give x = 60. A picture wider than the
    // page keeps x = 0.
    graphics::Point origin {
        boundsSize.width > frame.width() ? std::floor((boundsSize.width - frame.width()) / 2) : 0,
        boundsSize.height > frame.height() ? std::floor((boundsSize.height - frame.height()) / 2) : 0,
    };
    // The frame is set only when it changes, so a layout pass does not re-set an unchanged frame.
    if (frame.origin != origin)
        m_photoImageView->setFrame({ origin, frame.size });
}

// The picture view is the one that zooming scales.
ui::View* KZZoomingScrollView::viewForZoomingInScrollView(ui::ScrollView&) { return m_photoImageView.get(); }

void KZZoomingScrollView::singleTapDetected(KZTapDetectingView& view, const ui::Touch& touch)
{
    // The point is taken in the tapped view's own coordinates.
    handleSingleTap(touch.locationInView(&view));
}

void KZZoomingScrollView::doubleTapDetected(KZTapDetectingView& view, const ui::Touch& touch)
{
    handleDoubleTap(touch.locationInView(&view));
}

void KZZoomingScrollView::singleTapDetected(KZTapDetectingImageView& view, const ui::Touch& touch)
{
    handleSingleTap(touch.locationInView(&view));
}

void KZZoomingScrollView::doubleTapDetected(KZTapDetectingImageView& view, const ui::Touch& touch)
{
    handleDoubleTap(touch.locationInView(&view));
}

void KZZoomingScrollView::handleSingleTap(graphics::Point)
{
    auto browser = photoBrowser();
    if (!browser)
        return;
    // The browser is passed as the target so that handleDoubleTap can cancel this request. The
    // weak capture stops the delay from keeping the browser alive.
    foundation::RunLoop::main().performAfterDelay(browser.get(), singleTapDelay,
        [weakBrowser = std::weak_ptr<KZPhotoBrowser>(browser)] {
            if (auto strong = weakBrowser.lock())
                strong->toggleControls();
        });
}

void KZZoomingScrollView::handleDoubleTap(graphics::Point point)
{
    // Cancels the single tap still pending from the first touch of this double tap, so the
    // controls do not toggle as well.
    if (auto browser = photoBrowser())
        foundation::RunLoop::main().cancelPreviousPerformRequests(browser.get());
    // At full zoom, a double tap returns to the minimum scale. Otherwise it zooms to a 1×1 rect at
    // the tapped point.
    if (zoomScale() == maximumZoomScale())
        setZoomScale(minimumZoomScale(), true);
    else
        zoomToRect({ point.x, point.y, 1, 1 }, true);
}
