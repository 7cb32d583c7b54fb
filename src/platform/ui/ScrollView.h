#pragma once

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {

// A view whose bounds origin is the content offset, so its subviews move as it scrolls.
//
// Dragging follows one finger: after it moved 10 points the drag begins and the content follows the finger
// exactly; beyond an edge it follows at half the finger's speed when bouncing, else it stops at the edge. There is
// no flick momentum: on release the content stays where it is unless it lies beyond an edge (it springs back) or
// paging is on (it snaps to the nearest page); that move happens at once as a recorded 0.3 s animation and
// scrollViewDidEndDecelerating follows on the run loop after it. An axis scrolls only when the content (with its
// insets) is larger than the bounds on it, or when alwaysBounce is set for it.
//
// Zooming is programmatic (setZoomScale, zoomToRect): the delegate's viewForZoomingInScrollView is scaled by its
// transform about its top-left corner and the content size follows its scaled size. Two-finger pinches are not
// recognised.
//
// The delegate is held weakly. Main thread only.
class ScrollView : public View {
public:
    ScrollView(CreateKey key, const graphics::Rect& frame);
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(const graphics::Rect& frame = {});

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    graphics::Size contentSize() const { return m_contentSize; }
    virtual void setContentSize(graphics::Size size) { m_contentSize = size; }
    graphics::Point contentOffset() const { return bounds().origin; }
    // Not clamped, as the platform's; calls scrollViewDidScroll when the offset changes.
    void setContentOffset(graphics::Point offset);
    // Animated: the end state is set at once, a 0.3 s view animation is recorded and
    // scrollViewDidEndScrollingAnimation follows after it on the run loop (not when the offset is already there).
    void setContentOffset(graphics::Point offset, bool animated);
    const graphics::EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const graphics::EdgeInsets& inset) { m_contentInset = inset; }
    const graphics::EdgeInsets& scrollIndicatorInsets() const { return m_scrollIndicatorInsets; }
    void setScrollIndicatorInsets(const graphics::EdgeInsets& insets) { m_scrollIndicatorInsets = insets; }
    // Scrolls the least distance that shows `rect` (content coordinates), within the scrollable range.
    void scrollRectToVisible(const graphics::Rect& rect, bool animated);
    // The smallest and largest offsets that keep the content (with its insets) in view.
    graphics::Point minimumContentOffset() const;
    graphics::Point maximumContentOffset() const;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    // Locks a drag to the axis it started along.
    bool isDirectionalLockEnabled() const { return m_directionalLockEnabled; }
    void setDirectionalLockEnabled(bool enabled) { m_directionalLockEnabled = enabled; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalScrollIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalScrollIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalScrollIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalScrollIndicator = shows; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }
    void flashScrollIndicators() { }

    // For the touch deliverer: whether a drag may take over touches that began in a content view. Here every
    // content view gives way (controls too), so a drag that starts on a button still scrolls.
    bool canCancelContentTouches() const { return m_canCancelContentTouches; }
    void setCanCancelContentTouches(bool can) { m_canCancelContentTouches = can; }
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool delays) { m_delaysContentTouches = delays; }
    virtual bool touchesShouldCancelInContentView(View* view) const;

    // The status-bar tap: asks scrollViewShouldScrollToTop, scrolls to the top animated, then calls
    // scrollViewDidScrollToTop. False when scrollsToTop is off or the delegate refuses.
    bool scrollToTop();

    // A finger is down on the content (a drag may not have begun yet).
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return false; }
    bool isZoomBouncing() const { return false; }

    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale) { setZoomScale(scale, false); }
    // Clamped to the minimum and maximum; keeps the point at the centre of the view in place. Does nothing
    // without a view for zooming. Calls scrollViewDidZoom, and when animated scrollViewDidEndZooming after it.
    void setZoomScale(double scale, bool animated);
    // Zooms so that `rect` (in the zooming view's own coordinates) fills the view, centred on it.
    void zoomToRect(const graphics::Rect& rect, bool animated);
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool bounces) { m_bouncesZoom = bounces; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // After the content offset changed, before scrollViewDidScroll (a table shows the rows that came into view).
    virtual void contentOffsetDidChange() { }
    // Whether a finger's movement (window points since it went down) starts a drag; the default: when an axis
    // can scroll.
    virtual bool shouldBeginDragging(graphics::Point translation) const;
    // The offset that a finger's movement gives, with the edge rules applied.
    graphics::Point offsetForDrag(graphics::Point translation) const;

private:
    // Scrolls to `target` in the scroll animation's time, then tells the delegate through `tellEnd`.
    void animateOffset(graphics::Point target, void (ScrollViewDelegate::*tellEnd)(ScrollView&));
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    graphics::Point clampedOffset(graphics::Point offset) const;
    graphics::Point restingOffset(graphics::Point offset) const;
    void beginDragging();
    void endDragging();
    void applyZoom(double scale, graphics::Point anchorInZoomView, graphics::Point anchorInBounds);

    std::weak_ptr<ScrollViewDelegate> m_delegate;
    graphics::Size m_contentSize;
    graphics::EdgeInsets m_contentInset;
    graphics::EdgeInsets m_scrollIndicatorInsets;
    graphics::Point m_touchStart; // window coordinates
    graphics::Point m_dragStartOffset;
    double m_decelerationRate = 0.998;
    double m_minimumZoomScale = 1;
    double m_maximumZoomScale = 1;
    double m_zoomScale = 1;
    // Bumped by every new move, so that a superseded animation's completion stays silent.
    unsigned m_motionGeneration = 0;
    enum class Lock { None, Horizontal, Vertical };
    Lock m_lock = Lock::None;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_directionalLockEnabled = false;
    bool m_showsHorizontalScrollIndicator = true;
    bool m_showsVerticalScrollIndicator = true;
    bool m_scrollsToTop = true;
    bool m_canCancelContentTouches = true;
    bool m_delaysContentTouches = true;
    bool m_bouncesZoom = true;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
};

}
