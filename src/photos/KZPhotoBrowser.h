#pragma once

#include "photos/KZPhotoBrowserDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KZCaptionView;
class KZPhotoProtocol;
class KZZoomingScrollView;

namespace ui {
class ScrollView;
}

// The full-screen photo viewer: one photo per page on a black, horizontally paged view, starting on page numID,
// each page zoomable and captioned, with a back button at the top left. A single tap on a page hides or shows the
// status bar, the back button and the captions together. Only the photos of the page being viewed and its two
// neighbours keep their pictures. The data source is held weakly. Main thread only.
class KZPhotoBrowser : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    KZPhotoBrowser(CreateKey key, std::weak_ptr<KZPhotoBrowserDelegate> delegate);
    ~KZPhotoBrowser() override;
    // initWithDelegate
    static std::shared_ptr<KZPhotoBrowser> create(std::weak_ptr<KZPhotoBrowserDelegate> delegate);

    // The photo count before the data source has been asked.
    static constexpr std::uint32_t NSNotFound = 0x7fffffff;
    static constexpr int pageTagBase = 1000;
    static constexpr double padding = 10;
    static constexpr std::size_t maximumRecycledPages = 2;
    static constexpr double controlsFadeDuration = 0.35;
    static constexpr double captionBottomMargin = 100;

    std::shared_ptr<KZPhotoBrowserDelegate> delegate() const { return m_delegate.lock(); }
    // The start page; a page beyond the last opens the last.
    int numID() const { return m_numID; }
    void setNumID(int numID) { m_numID = numID; }
    bool displayActionButton() const { return m_displayActionButton; }
    void setDisplayActionButton(bool display) { m_displayActionButton = display; }

    // Forgets the count and the photos, asks the data source again and lays out on page numID.
    void reloadData();
    // Asked of the data source once per data load.
    unsigned numberOfPhotos();
    // The photo in slot `index`, else the data source's answer (kept unless nullptr); nullptr beyond the end.
    std::shared_ptr<KZPhotoProtocol> photoAtIndex(unsigned index);
    std::shared_ptr<KZCaptionView> captionViewForPhotoAtIndex(unsigned index);
    // The photo's picture; nullptr after starting to load it.
    graphics::ImagePtr imageForPhoto(const std::shared_ptr<KZPhotoProtocol>& photo);
    void toggleControls();
    bool areControlsHidden() const { return m_controlsHidden; }
    // `permanent` changes nothing: the controls never hide by themselves.
    void setControlsHidden(bool hidden, bool animated, bool permanent);
    // The back button's action: pops the browser, or, laid over a view, takes it off and runs onClosed.
    void goHome();
    // Shows the browser's view on top of `host` (a window) as a pushed browser would show: the appearance calls
    // run around the adding, so that it pages as the user swipes.
    void layOver(ui::View& host);
    std::function<void()> onClosed;

    unsigned currentPageIndex() const { return m_currentPageIndex; }
    bool isDisplayingPageForIndex(unsigned index) const;
    KZZoomingScrollView* pageDisplayedAtIndex(unsigned index) const;
    KZZoomingScrollView* pageDisplayingPhoto(const void* photo) const;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<ui::ScrollView> pagingScrollView() const { return m_pagingScrollView.lock(); }
    unsigned lastPageIndex();
    unsigned pageIndexOf(const KZZoomingScrollView& page) const;

    graphics::Rect frameForPagingScrollView() const;
    graphics::Rect frameForPageAtIndex(unsigned index) const;
    graphics::Size contentSizeForPagingScrollView();
    graphics::Point contentOffsetForPageAtIndex(unsigned index) const;
    graphics::Rect frameForCaptionView(KZCaptionView& captionView, unsigned index) const;

    void performLayout();
    void tilePages();
    std::shared_ptr<KZZoomingScrollView> dequeueRecycledPage();
    void configurePage(KZZoomingScrollView& page, unsigned index);
    void didStartViewingPageAtIndex(unsigned index);
    void loadAdjacentPhotosIfNecessary(const std::shared_ptr<KZPhotoProtocol>& photo);
    void handleKZPhotoLoadingDidEndNotification(const foundation::Notification& notification);
    void releaseAllUnderlyingPhotos();

    void storePreviousNavBarAppearance();
    void setNavBarAppearance();
    void restorePreviousNavBarAppearance();

    std::weak_ptr<KZPhotoBrowserDelegate> m_delegate;
    std::uint32_t m_photoCount = NSNotFound;
    // nullptr: a slot the data source has not filled.
    std::vector<std::shared_ptr<KZPhotoProtocol>> m_photos;
    std::weak_ptr<ui::ScrollView> m_pagingScrollView;
    std::weak_ptr<ui::View> m_upView;
    std::vector<std::shared_ptr<KZZoomingScrollView>> m_visiblePages;
    std::vector<std::shared_ptr<KZZoomingScrollView>> m_recycledPages;
    unsigned m_currentPageIndex = 0;
    unsigned m_pageIndexBeforeRotation = 0;

    graphics::ImagePtr m_navigationBarBackgroundImageDefault;
    graphics::ImagePtr m_navigationBarBackgroundImageLandscapePhone;
    std::optional<graphics::Color> m_previousNavBarTintColor;
    ui::BarStyle m_previousNavBarStyle {};
    ui::StatusBarStyle m_previousStatusBarStyle = ui::StatusBarStyle::Default;
    // The screen below whose back item was replaced, and that item.
    std::weak_ptr<ui::ViewController> m_previousViewController;
    std::shared_ptr<ui::BarButtonItem> m_previousViewControllerBackButton;

    bool m_displayActionButton = false;
    bool m_laidOver = false;
    bool m_performingLayout = false;
    bool m_rotating = false;
    bool m_viewIsActive = false;
    bool m_didSavePreviousStateOfNavBar = false;
    bool m_controlsHidden = false;
    int m_numID = 0;
    foundation::Observation m_loadingObservation;
};
