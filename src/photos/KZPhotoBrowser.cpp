/*
 * Runs the full-screen photo browser. A paging scroll view, wider than the screen by padding on
 * each side, holds one KZZoomingScrollView per visible page; pages are tiled from the scroll
 * bounds and recycled through a small pool. Each page is tagged pageTagBase + index so its index
 * can be read back. Photos come lazily from the data source into m_photos, and
 * didStartViewingPageAtIndex drops photos more than one page away from the current one. A
 * loading-ended notification makes the page showing that photo display it and preload its
 * neighbours. The navigation bar's look is saved on the first appearance, turned black
 * translucent, and restored once the browser leaves the stack.
 */
#include "photos/KZPhotoBrowser.h"

#include "photos/KZCaptionView.h"
#include "photos/KZPhotoProtocol.h"
#include "photos/KZZoomingScrollView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace {

// floor(value / width) as a page number; a page view without width has only page 0.
long pageFloor(double value, double width)
{
    // The negated test also rejects a NaN width.
    if (!(width > 0))
        return 0;
    // Example: value 650 and width 340 give floor(1.91) = page 1.
    double page = std::floor(value / width);
    if (!std::isfinite(page))
        return 0;
    // The page is clamped before the cast, so a huge or negative offset cannot overflow the
    // conversion to long.
    return static_cast<long>(std::clamp(page, -1e9, 1e9));
}

// Held to 0 … n − 1; with no photos only the raise applies.
unsigned clampToPages(long index, unsigned count)
{
    // Examples: index −1 with 5 photos gives 0, index 7 with 5 photos gives 4, and index 3 with 0
    // photos stays 3.
    if (count > 0 && index > static_cast<long>(count) - 1)
        index = static_cast<long>(count) - 1;
    return static_cast<unsigned>(std::max(index, 0L));
}

ui::StatusBarStyle lightStatusBarStyle()
{
    // Style 1: light content from iOS 7, black translucent before.
    return ui::isNewIOS() ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::BlackTranslucent;
}

}

KZPhotoBrowser::KZPhotoBrowser(CreateKey key, std::weak_ptr<KZPhotoBrowserDelegate> delegate)
    : ViewController(key)
    , m_delegate(std::move(delegate))
{
    setWantsFullScreenLayout(true);
    setHidesBottomBarWhenPushed(true);
    // The observation ends with the browser, so the handler never outlives it.
    m_loadingObservation = foundation::NotificationCenter::defaultCenter().addObserver(
        KZPHOTO_LOADING_DID_END_NOTIFICATION, nullptr,
        [this](const foundation::Notification& notification) { handleKZPhotoLoadingDidEndNotification(notification); });
}

KZPhotoBrowser::~KZPhotoBrowser()
{
    // The observer is removed before the photos are unloaded, since its handler captures the raw
    // this pointer.
    m_loadingObservation.remove();
    releaseAllUnderlyingPhotos();
    net::ImageDownloader::shared().clearMemory();
}

std::shared_ptr<KZPhotoBrowser> KZPhotoBrowser::create(std::weak_ptr<KZPhotoBrowserDelegate> delegate)
{
    return make<KZPhotoBrowser>(std::move(delegate));
}

// MARK: View loading

void KZPhotoBrowser::viewDidLoad()
{
    const ui::ViewPtr& root = view();
    root->setBackgroundColor(graphics::Color::black());

    auto paging = ui::ScrollView::create(frameForPagingScrollView());
    paging->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    paging->setPagingEnabled(true);
    // The browser is the scroll delegate, so each scroll reaches scrollViewDidScroll, which
    // retiles.
    paging->setDelegate(std::static_pointer_cast<KZPhotoBrowser>(shared_from_this()));
    paging->setShowsHorizontalScrollIndicator(false);
    paging->setShowsVerticalScrollIndicator(false);
    paging->setBackgroundColor(graphics::Color::black());
    root->addSubview(paging);
    m_pagingScrollView = paging;

    // reloadData reaches performLayout, which needs m_pagingScrollView, so the weak pointer is
    // stored just before this call.
    reloadData();
    // After the data load, so that the data source is asked for the count once.
    paging->setContentSize(contentSizeForPagingScrollView());

    ViewController::viewDidLoad();

    // On system versions above 6, the back button's bar starts 20 points down.
    double top = ui::Device::current().majorSystemVersion() > 6 ? 20 : 0;
    auto upView = ui::View::create({ 0, top, 320, 35 });
    upView->setBackgroundColor(graphics::Color::clear());
    auto back = ui::Button::create({ 0, 0, 35, 35 }, ui::ButtonType::Custom);
    back->setImage(graphics::Image::named("pl_qsj.png"), ui::ControlState::Normal);
    // The button holds the browser only weakly, so the button does not keep the browser alive.
    back->addTarget(std::weak_ptr<KZPhotoBrowser>(std::static_pointer_cast<KZPhotoBrowser>(shared_from_this())),
        &KZPhotoBrowser::goHome, ui::ControlEvent::TouchUpInside);
    upView->addSubview(back);
    root->addSubview(upView);
    m_upView = upView;

    // The screen below stands for itself in the bar by a plain item of its own title while the browser shows.
    if (auto* navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // The back item is replaced only when the browser is the top of a stack with at least one
        // screen below it.
        if (stack.size() > 1 && stack.back().get() == this) {
            const auto& previous = stack[stack.size() - 2];
            auto& item = previous->navigationItem();
            const auto& backItem = item.backBarButtonItem();
            // The old item is kept in m_previousViewControllerBackButton so that
            // restorePreviousNavBarAppearance can put it back.
            std::string title = backItem ? backItem->title() : previous->title();
            m_previousViewController = previous;
            m_previousViewControllerBackButton = backItem;
            item.setBackBarButtonItem(ui::BarButtonItem::create(title, ui::BarButtonItemStyle::Plain));
        }
    }
}

void KZPhotoBrowser::viewDidUnload()
{
    // The views are dropped here, so the next viewDidLoad builds them again and reloads from page
    // numID.
    m_currentPageIndex = 0;
    m_pagingScrollView.reset();
    m_upView.reset();
    m_visiblePages.clear();
    m_recycledPages.clear();
    ViewController::viewDidUnload();
}

// MARK: Appearance

void KZPhotoBrowser::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto& application = ui::Application::sharedApplication();
    // The style is saved on each appearance and put back in viewWillDisappear.
    m_previousStatusBarStyle = application.statusBarStyle();
    application.setStatusBarStyle(lightStatusBarStyle(), animated);
    // The bar is saved only once, so a second appearance does not record the browser's own black
    // bar as the previous look.
    if (!m_didSavePreviousStateOfNavBar)
        storePreviousNavBarAppearance();
    setNavBarAppearance();
}

void KZPhotoBrowser::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    m_viewIsActive = true;
}

void KZPhotoBrowser::viewWillDisappear(bool animated)
{
    auto protector = shared_from_this();
    if (auto* navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // first implies inStack, so the bar is restored only when the browser is absent from the
        // stack. A screen pushed over the browser leaves the black bar in place.
        bool first = !stack.empty() && stack.front().get() == this;
        bool inStack = std::any_of(stack.begin(), stack.end(), [this](const auto& vc) { return vc.get() == this; });
        if (!first && !inStack) {
            m_viewIsActive = false;
            restorePreviousNavBarAppearance();
        }
        navigation->navigationBar().layer().removeAllAnimations();
    }
    // Delayed perform requests aimed at the browser are cancelled so they do not fire after it
    // leaves.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);
    // The controls are shown again, so a status bar hidden by a tap is not left hidden for the
    // next screen.
    setControlsHidden(false, false, false);
    ui::Application::sharedApplication().setStatusBarStyle(m_previousStatusBarStyle, animated);
    ViewController::viewWillDisappear(animated);
}

void KZPhotoBrowser::storePreviousNavBarAppearance()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    m_didSavePreviousStateOfNavBar = true;
    auto& bar = navigation->navigationBar();
    m_previousNavBarTintColor = bar.tintColor();
    m_previousNavBarStyle = bar.barStyle();
    m_navigationBarBackgroundImageDefault = bar.backgroundImageForBarMetrics(ui::BarMetrics::Default);
    m_navigationBarBackgroundImageLandscapePhone = bar.backgroundImageForBarMetrics(ui::BarMetrics::LandscapePhone);
}

void KZPhotoBrowser::setNavBarAppearance()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    auto& bar = navigation->navigationBar();
    bar.setTintColor(std::nullopt);
    bar.setBarStyle(ui::BarStyle::BlackTranslucent);
    bar.setBackgroundImage(nullptr, ui::BarMetrics::Default);
    bar.setBackgroundImage(nullptr, ui::BarMetrics::LandscapePhone);
}

void KZPhotoBrowser::restorePreviousNavBarAppearance()
{
    auto* navigation = navigationController();
    if (navigation && m_didSavePreviousStateOfNavBar) {
        auto& bar = navigation->navigationBar();
        bar.setTintColor(m_previousNavBarTintColor);
        bar.setBarStyle(m_previousNavBarStyle);
        bar.setBackgroundImage(m_navigationBarBackgroundImageDefault, ui::BarMetrics::Default);
        bar.setBackgroundImage(m_navigationBarBackgroundImageLandscapePhone, ui::BarMetrics::LandscapePhone);
    }
    if (auto previous = m_previousViewController.lock())
        previous->navigationItem().setBackBarButtonItem(m_previousViewControllerBackButton);
    m_previousViewController.reset();
    m_previousViewControllerBackButton = nullptr;
}

void KZPhotoBrowser::goHome()
{
    if (auto* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    // With no navigation controller and no host view, there is nothing to close.
    if (!m_laidOver)
        return;
    auto protector = shared_from_this();
    // The flag is cleared first, so a second tap during closing does nothing.
    m_laidOver = false;
    // The begin/end pair runs the disappearance callbacks around the removal, as a pop would,
    // which resets the controls and the status bar style.
    beginAppearanceTransition(false, false);
    view()->removeFromSuperview();
    endAppearanceTransition();
    // The owner may drop the browser here, so the callback is moved out first.
    auto closed = std::move(onClosed);
    onClosed = nullptr;
    if (closed)
        closed();
}

void KZPhotoBrowser::layOver(ui::View& host)
{
    auto protector = shared_from_this();
    m_laidOver = true;
    beginAppearanceTransition(true, false);
    host.addSubview(view());
    endAppearanceTransition();
}

// MARK: Data

void KZPhotoBrowser::reloadData()
{
    // The cached count is forgotten, so numberOfPhotos asks the data source again.
    m_photoCount = NSNotFound;
    unsigned count = numberOfPhotos();
    // The old photos are unloaded while m_photos still holds them. After the reassignment below,
    // the browser can no longer reach them.
    releaseAllUnderlyingPhotos();
    // Every slot starts empty and is filled on demand by photoAtIndex.
    m_photos.assign(count, nullptr);
    // Before the view is loaded, performLayout returns early, and viewDidLoad later calls
    // reloadData again.
    performLayout();
    if (isViewLoaded())
        view()->setNeedsLayout();
}

unsigned KZPhotoBrowser::numberOfPhotos()
{
    if (m_photoCount == NSNotFound) {
        if (auto source = delegate())
            m_photoCount = source->numberOfPhotosInPhotoBrowser(*this);
        // A data source that is gone, or that answers NSNotFound, gives a count of 0.
        if (m_photoCount == NSNotFound)
            m_photoCount = 0;
    }
    return m_photoCount;
}

unsigned KZPhotoBrowser::lastPageIndex()
{
    unsigned count = numberOfPhotos();
    return count > 0 ? count - 1 : 0;
}

std::shared_ptr<KZPhotoProtocol> KZPhotoBrowser::photoAtIndex(unsigned index)
{
    if (index >= m_photos.size())
        return nullptr;
    if (m_photos[index])
        return m_photos[index];
    auto source = delegate();
    auto photo = source ? source->photoAtIndex(*this, index) : nullptr;
    // The size is checked again in case the data source call changed m_photos.
    if (photo && index < m_photos.size())
        m_photos[index] = photo;
    return photo;
}

std::shared_ptr<KZCaptionView> KZPhotoBrowser::captionViewForPhotoAtIndex(unsigned index)
{
    std::shared_ptr<KZCaptionView> captionView;
    auto source = delegate();
    // Any answer from the data source, even an empty pointer, replaces the default caption. Only
    // nullopt falls back to a caption made from the photo's text.
    if (auto answer = source ? source->captionViewForPhotoAtIndex(*this, index) : std::nullopt) {
        captionView = *answer;
    } else if (auto photo = photoAtIndex(index); photo && photo->caption()) {
        captionView = KZCaptionView::create(photo);
    }
    if (captionView)
        captionView->setAlpha(areControlsHidden() ? 0 : 1);
    return captionView;
}

graphics::ImagePtr KZPhotoBrowser::imageForPhoto(const std::shared_ptr<KZPhotoProtocol>& photo)
{
    if (!photo)
        return nullptr;
    if (auto image = photo->underlyingImage())
        return image;
    // The loading notification will later make the page display the picture.
    photo->loadUnderlyingImageAndNotify();
    return nullptr;
}

void KZPhotoBrowser::releaseAllUnderlyingPhotos()
{
    for (const auto& photo : m_photos) {
        if (photo)
            photo->unloadUnderlyingImage();
    }
}

void KZPhotoBrowser::loadAdjacentPhotosIfNecessary(const std::shared_ptr<KZPhotoProtocol>& photo)
{
    KZZoomingScrollView* page = pageDisplayingPhoto(photo.get());
    if (!page)
        return;
    unsigned index = pageIndexOf(*page);
    // Only the current page's photo pulls in its neighbours, so a neighbour's own load does not
    // cascade further along.
    if (index != m_currentPageIndex)
        return;
    auto loadIfNeeded = [this](unsigned neighbour) {
        if (auto other = photoAtIndex(neighbour); other && !other->underlyingImage())
            other->loadUnderlyingImageAndNotify();
    };
    if (index > 0)
        loadIfNeeded(index - 1);
    if (index + 1 < numberOfPhotos())
        loadIfNeeded(index + 1);
}

void KZPhotoBrowser::handleKZPhotoLoadingDidEndNotification(const foundation::Notification& notification)
{
    auto protector = shared_from_this();
    // The sender is matched against the visible pages' photos, so photos that are not on screen
    // are ignored.
    KZZoomingScrollView* found = pageDisplayingPhoto(notification.sender);
    if (!found)
        return;
    // A strong reference keeps the page alive through the display calls below.
    auto page = std::static_pointer_cast<KZZoomingScrollView>(found->shared_from_this());
    auto photo = page->photo();
    if (photo->underlyingImage()) {
        page->displayImage();
        loadAdjacentPhotosIfNecessary(photo);
    } else {
        page->displayImageFailure();
    }
}

// MARK: Layout

void KZPhotoBrowser::performLayout()
{
    auto paging = pagingScrollView();
    if (!paging)
        return;
    m_performingLayout = true;
    // Pages of an earlier load leave the paging view with their captions.
    for (const auto& page : m_visiblePages) {
        page->prepareForReuse();
        page->removeFromSuperview();
    }
    m_visiblePages.clear();
    m_recycledPages.clear();
    // numID is held to the valid pages. Example: numID 9 with 5 photos opens page 4, and a
    // negative numID opens page 0.
    m_currentPageIndex = static_cast<unsigned>(std::clamp<long>(m_numID, 0, lastPageIndex()));
    // The offset is set before tiling, so tilePages reads the bounds of the start page.
    paging->setContentOffset(contentOffsetForPageAtIndex(m_currentPageIndex));
    tilePages();
    m_performingLayout = false;
}

void KZPhotoBrowser::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    auto paging = pagingScrollView();
    if (!paging)
        return;
    m_performingLayout = true;
    // The frame changes below can scroll the view. m_performingLayout blocks that callback, and
    // the saved index is put back afterwards.
    unsigned indexPriorToLayout = m_currentPageIndex;
    paging->setFrame(frameForPagingScrollView());
    paging->setContentSize(contentSizeForPagingScrollView());
    for (const auto& page : m_visiblePages) {
        unsigned index = pageIndexOf(*page);
        page->setFrame(frameForPageAtIndex(index));
        if (const auto& caption = page->captionView())
            caption->setFrame(frameForCaptionView(*caption, index));
        page->setMaxMinZoomScalesForCurrentBounds();
    }
    paging->setContentOffset(contentOffsetForPageAtIndex(indexPriorToLayout));
    // Unloading and preloading are run again around the restored page.
    didStartViewingPageAtIndex(indexPriorToLayout);
    m_currentPageIndex = indexPriorToLayout;
    m_performingLayout = false;
}

void KZPhotoBrowser::tilePages()
{
    auto paging = pagingScrollView();
    if (!paging)
        return;
    graphics::Rect visibleBounds = paging->bounds();
    double width = visibleBounds.width();
    unsigned count = numberOfPhotos();
    // Example: with a bounds width of 340 and minX 500, first = floor(520/340) = 1; maxX 840 gives
    // last = floor(819/340) = 2, so pages 1 and 2 are shown. At rest, with minX 680, both are 2.
    unsigned first = clampToPages(pageFloor(visibleBounds.minX() + padding * 2, width), count);
    unsigned last = clampToPages(pageFloor(visibleBounds.maxX() - padding * 2 - 1, width), count);

    std::vector<std::shared_ptr<KZZoomingScrollView>> stillVisible;
    for (const auto& page : m_visiblePages) {
        unsigned index = pageIndexOf(*page);
        // Pages outside first…last go to the pool and leave the paging view.
        if (index < first || index > last) {
            m_recycledPages.push_back(page);
            page->prepareForReuse();
            page->removeFromSuperview();
        } else {
            stillVisible.push_back(page);
        }
    }
    m_visiblePages = std::move(stillVisible);
    // Pages beyond the cap of maximumRecycledPages are released.
    if (m_recycledPages.size() > maximumRecycledPages)
        m_recycledPages.resize(maximumRecycledPages);

    for (unsigned index = first; index <= last; ++index) {
        if (isDisplayingPageForIndex(index))
            continue;
        auto page = dequeueRecycledPage();
        if (!page)
            page = KZZoomingScrollView::create(std::static_pointer_cast<KZPhotoBrowser>(shared_from_this()));
        configurePage(*page, index);
        m_visiblePages.push_back(page);
        paging->addSubview(page);
        // The caption becomes a sibling of the page in the paging view. It is positioned in
        // content coordinates by frameForCaptionView.
        if (auto caption = captionViewForPhotoAtIndex(index)) {
            caption->setFrame(frameForCaptionView(*caption, index));
            paging->addSubview(caption);
            page->setCaptionView(std::move(caption));
        }
    }
}

std::shared_ptr<KZZoomingScrollView> KZPhotoBrowser::dequeueRecycledPage()
{
    if (m_recycledPages.empty())
        return nullptr;
    auto page = std::move(m_recycledPages.back());
    m_recycledPages.pop_back();
    return page;
}

void KZPhotoBrowser::configurePage(KZZoomingScrollView& page, unsigned index)
{
    page.setFrame(frameForPageAtIndex(index));
    // The tag encodes the index, and pageIndexOf reverses it; a tag below pageTagBase reads as 0.
    page.setTag(static_cast<int>(index) + pageTagBase);
    page.setPhoto(photoAtIndex(index));
}

unsigned KZPhotoBrowser::pageIndexOf(const KZZoomingScrollView& page) const
{
    return static_cast<unsigned>(std::max(page.tag() - pageTagBase, 0));
}

bool KZPhotoBrowser::isDisplayingPageForIndex(unsigned index) const { return pageDisplayedAtIndex(index) != nullptr; }

KZZoomingScrollView* KZPhotoBrowser::pageDisplayedAtIndex(unsigned index) const
{
    for (const auto& page : m_visiblePages) {
        if (pageIndexOf(*page) == index)
            return page.get();
    }
    return nullptr;
}

KZZoomingScrollView* KZPhotoBrowser::pageDisplayingPhoto(const void* photo) const
{
    for (const auto& page : m_visiblePages) {
        // Matching is by pointer identity with the notification sender.
        if (page->photo() && page->photo()->notificationSender() == photo)
            return page.get();
    }
    return nullptr;
}

// MARK: Geometry

graphics::Rect KZPhotoBrowser::frameForPagingScrollView() const
{
    graphics::Rect frame = viewIfLoaded() ? viewIfLoaded()->bounds() : graphics::Rect {};
    // The paging view reaches padding beyond each edge. Example: a 320-wide view gives x −10 and
    // width 340, leaving a 2 × padding gap between pages.
    return { frame.x() - padding, frame.y(), frame.width() + padding * 2, frame.height() };
}

graphics::Rect KZPhotoBrowser::frameForPageAtIndex(unsigned index) const
{
    auto paging = pagingScrollView();
    graphics::Rect bounds = paging ? paging->bounds() : graphics::Rect {};
    // Example: bounds width 340 and index 2 give x 690 and width 320. That is 0 on screen once the
    // paging view's −10 origin and the 680 scroll are applied.
    return { bounds.width() * index + padding, bounds.y(), bounds.width() - padding * 2, bounds.height() };
}

graphics::Size KZPhotoBrowser::contentSizeForPagingScrollView()
{
    auto paging = pagingScrollView();
    graphics::Rect bounds = paging ? paging->bounds() : graphics::Rect {};
    return { bounds.width() * numberOfPhotos(), bounds.height() };
}

graphics::Point KZPhotoBrowser::contentOffsetForPageAtIndex(unsigned index) const
{
    auto paging = pagingScrollView();
    return { (paging ? paging->bounds().width() : 0) * index, 0 };
}

graphics::Rect KZPhotoBrowser::frameForCaptionView(KZCaptionView& captionView, unsigned index) const
{
    graphics::Rect page = frameForPageAtIndex(index);
    // The width is set first, so sizeThatFits measures the title at the page's width.
    captionView.setFrame({ 0, 0, page.width(), 44 });
    double height = captionView.sizeThatFits({ page.width(), 0 }).height;
    // The caption's bottom sits captionBottomMargin above the bottom of the page.
    return { page.x(), page.height() - height - captionBottomMargin, page.width(), height };
}

// MARK: Paging

void KZPhotoBrowser::scrollViewDidScroll(ui::ScrollView&)
{
    // Scrolls are ignored until the view has appeared, and during layout and rotation.
    if (!m_viewIsActive || m_performingLayout || m_rotating)
        return;
    tilePages();
    auto paging = pagingScrollView();
    if (!paging)
        return;
    graphics::Rect visibleBounds = paging->bounds();
    // The page under the horizontal midpoint becomes current. Example: midX 510 with width 340
    // gives page 1.
    unsigned index = clampToPages(pageFloor(visibleBounds.midX(), visibleBounds.width()), numberOfPhotos());
    unsigned previous = m_currentPageIndex;
    m_currentPageIndex = index;
    if (index != previous)
        didStartViewingPageAtIndex(index);
}

void KZPhotoBrowser::didStartViewingPageAtIndex(unsigned index)
{
    auto unload = [this](std::size_t slot) {
        if (auto& photo = m_photos[slot]) {
            photo->unloadUnderlyingImage();
            photo = nullptr;
        }
    };
    // Only slots index−1 through index+1 are kept. Example: at index 3 with 6 photos, slots 0, 1
    // and 5 are unloaded. Emptying a slot makes photoAtIndex ask the data source again.
    if (index >= 2) {
        for (std::size_t slot = 0; slot <= index - 2 && slot < m_photos.size(); ++slot)
            unload(slot);
    }
    if (index + 1 < numberOfPhotos()) {
        for (std::size_t slot = std::size_t(index) + 2; slot < m_photos.size(); ++slot)
            unload(slot);
    }
    auto current = photoAtIndex(index);
    // If the current photo has no picture yet, its neighbours wait for its loading notification.
    if (current && current->underlyingImage())
        loadAdjacentPhotosIfNecessary(current);
}

// MARK: Controls

void KZPhotoBrowser::setControlsHidden(bool hidden, bool animated, bool)
{
    auto& application = ui::Application::sharedApplication();
    // The smaller side of the status bar frame is its height in either orientation.
    auto statusBarHeight = [&] {
        graphics::Rect frame = application.statusBarFrame();
        return std::min(frame.width(), frame.height());
    };
    double barTop = application.isStatusBarHidden() ? 0 : statusBarHeight();
    application.setStatusBarHidden(hidden, animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
    // When the status bar has just been hidden, barTop keeps its earlier value, so the navigation
    // bar does not move up.
    if (!application.isStatusBarHidden())
        barTop = statusBarHeight();
    if (auto* navigation = navigationController()) {
        auto& bar = navigation->navigationBar();
        graphics::Rect frame = bar.frame();
        bar.setFrame({ frame.x(), barTop, frame.width(), frame.height() });
    }

    // The captions are collected before the animation runs.
    std::vector<std::shared_ptr<KZCaptionView>> captions;
    for (const auto& page : m_visiblePages) {
        if (page->captionView())
            captions.push_back(page->captionView());
    }
    auto changes = [&] {
        m_controlsHidden = hidden;
        double alpha = hidden ? 0 : 1;
        if (auto upView = m_upView.lock())
            upView->setAlpha(alpha);
        for (const auto& caption : captions)
            caption->setAlpha(alpha);
    };
    if (animated)
        ui::View::animate(controlsFadeDuration, changes);
    else
        changes();
}

void KZPhotoBrowser::toggleControls() { setControlsHidden(!areControlsHidden(), true, false); }

// MARK: Memory and rotation

void KZPhotoBrowser::didReceiveMemoryWarning()
{
    auto protector = shared_from_this();
    releaseAllUnderlyingPhotos();
    m_recycledPages.clear();
    ViewController::didReceiveMemoryWarning();
    // Unloading cancelled the downloads still running, whose pages would spin for ever: they ask again. A page
    // that shows its picture keeps it.
    for (const auto& page : std::vector(m_visiblePages))
        page->displayImage();
}

void KZPhotoBrowser::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration)
{
    // The index is saved because rotation changes the frames, and those scroll the view. It is
    // restored in willAnimateRotationToInterfaceOrientation.
    m_pageIndexBeforeRotation = m_currentPageIndex;
    m_rotating = true;
    ViewController::willRotateToInterfaceOrientation(orientation, duration);
}

void KZPhotoBrowser::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration)
{
    m_currentPageIndex = m_pageIndexBeforeRotation;
    ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void KZPhotoBrowser::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from)
{
    m_rotating = false;
    ViewController::didRotateFromInterfaceOrientation(from);
}
