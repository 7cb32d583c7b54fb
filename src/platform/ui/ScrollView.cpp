/*
 * Scrolls by moving the view's bounds origin. Touch handlers track one finger and start a drag
 * past a threshold, then map the finger's travel to an offset with rubber-banding. On release they
 * settle to a resting offset. Programmatic moves and zooms record a view animation whose
 * completion reports to the weakly held delegate. Each new motion bumps m_motionGeneration, so
 * only the newest completion speaks. applyZoom scales the delegate's zooming view and derives
 * content size and offset from it.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// In window points, compared with the straight-line distance the finger has travelled since it
// went down.
constexpr double dragThreshold = 10;
constexpr double scrollAnimationDuration = 0.3;

double clampAxis(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// Beyond an edge the content follows the finger at half speed, as a rubber band.
double rubberBand(double value, double low, double high, bool bounces)
{
    // With low 0 and value -40, bouncing gives -20 and not bouncing gives 0; the high edge mirrors
    // this.
    if (value < low)
        return bounces ? low - (low - value) / 2 : low;
    if (value > high)
        return bounces ? high + (value - high) / 2 : high;
    return value;
}

}

ScrollView::ScrollView(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
    setClipsToBounds(true);
}

ScrollView::~ScrollView() = default;

std::shared_ptr<ScrollView> ScrollView::create(const graphics::Rect& frame) { return make<ScrollView>(frame); }

void ScrollView::setContentOffset(graphics::Point offset)
{
    if (offset == contentOffset())
        return;
    // Keeps this view alive while delegate code runs, since the delegate might drop the last
    // reference.
    auto protector = shared_from_this();
    setBounds({ offset, bounds().size });
    contentOffsetDidChange();
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(graphics::Point offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    if (offset == contentOffset())
        return;
    // Routes the end notification through scrollViewDidEndScrollingAnimation; the early return
    // above means no notification when nothing would move.
    animateOffset(offset, &ScrollViewDelegate::scrollViewDidEndScrollingAnimation);
}

void ScrollView::animateOffset(graphics::Point target, void (ScrollViewDelegate::*tellEnd)(ScrollView&))
{
    // The completion may run after a newer motion has begun, so it keeps the generation and a weak
    // self by value and compares them later.
    unsigned generation = ++m_motionGeneration;
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(scrollAnimationDuration, [&] { setContentOffset(target); }, [weakSelf, generation, tellEnd](bool) {
        auto self = std::static_pointer_cast<ScrollView>(weakSelf.lock());
        // A later motion owns the end.
        if (!self || self->m_motionGeneration != generation)
            return;
        if (auto delegate = self->m_delegate.lock())
            ((*delegate).*tellEnd)(*self);
    });
}

// Negative insets let the content scroll past its origin, e.g. top inset 64 gives a minimum y of
// -64.
graphics::Point ScrollView::minimumContentOffset() const { return { -m_contentInset.left, -m_contentInset.top }; }

graphics::Point ScrollView::maximumContentOffset() const
{
    graphics::Point low = minimumContentOffset();
    graphics::Size size = bounds().size;
    // Example: content height 1000, bottom inset 20 and bounds height 400 give a maximum y of 620;
    // content shorter than the bounds falls back to the minimum.
    return { std::max(low.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(low.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

graphics::Point ScrollView::clampedOffset(graphics::Point offset) const
{
    graphics::Point low = minimumContentOffset();
    graphics::Point high = maximumContentOffset();
    return { clampAxis(offset.x, low.x, high.x), clampAxis(offset.y, low.y, high.y) };
}

// Where the content comes to rest after a drag: inside the range, on a page boundary when paging.
graphics::Point ScrollView::restingOffset(graphics::Point offset) const
{
    graphics::Size size = bounds().size;
    if (m_pagingEnabled) {
        if (size.width > 0 && canScrollHorizontally())
            offset.x = std::round(offset.x / size.width) * size.width;
        if (size.height > 0 && canScrollVertically())
            offset.y = std::round(offset.y / size.height) * size.height;
    }
    graphics::Point clamped = clampedOffset(offset);
    // An axis that cannot scroll keeps whatever offset it was given.
    if (!canScrollHorizontally())
        clamped.x = offset.x;
    if (!canScrollVertically())
        clamped.y = offset.y;
    return clamped;
}

void ScrollView::scrollRectToVisible(const graphics::Rect& rect, bool animated)
{
    graphics::Rect r = rect.standardized();
    graphics::Point offset = contentOffset();
    graphics::Size size = bounds().size;
    auto axis = [](double current, double extent, double low, double high) {
        // If the rect starts before the visible span or is larger than it, its start is aligned;
        // if it ends beyond the span, its end is aligned. Example: current 0, extent 400, rect
        // 500–600 gives 200.
        if (low < current || high - low > extent)
            return low;
        if (high > current + extent)
            return high - extent;
        return current;
    };
    graphics::Point target { axis(offset.x, size.width, r.minX(), r.maxX()), axis(offset.y, size.height, r.minY(), r.maxY()) };
    setContentOffset(clampedOffset(target), animated);
}

bool ScrollView::canScrollHorizontally() const
{
    double extent = m_contentSize.width + m_contentInset.left + m_contentInset.right;
    // The extent includes both insets; alwaysBounce counts only while bouncing is on.
    return m_scrollEnabled && (extent > bounds().width() || (m_bounces && m_alwaysBounceHorizontal));
}

bool ScrollView::canScrollVertically() const
{
    double extent = m_contentSize.height + m_contentInset.top + m_contentInset.bottom;
    return m_scrollEnabled && (extent > bounds().height() || (m_bounces && m_alwaysBounceVertical));
}

// Every content view gives way to a drag, including controls.
bool ScrollView::touchesShouldCancelInContentView(View*) const { return true; }

bool ScrollView::scrollToTop()
{
    if (!m_scrollsToTop)
        return false;
    auto protector = shared_from_this();
    // A missing delegate counts as consent.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->scrollViewShouldScrollToTop(*this))
        return false;
    // The top is the minimum offset, -inset.top; x is left unchanged.
    animateOffset({ contentOffset().x, -m_contentInset.top }, &ScrollViewDelegate::scrollViewDidScrollToTop);
    return true;
}

bool ScrollView::shouldBeginDragging(graphics::Point) const { return canScrollHorizontally() || canScrollVertically(); }

graphics::Point ScrollView::offsetForDrag(graphics::Point translation) const
{
    graphics::Point low = minimumContentOffset();
    graphics::Point high = maximumContentOffset();
    // Starts from the offset at touch-down, so a locked or unscrollable axis stays where the drag
    // began.
    graphics::Point offset = m_dragStartOffset;
    if (canScrollHorizontally() && m_lock != Lock::Vertical)
        offset.x = rubberBand(m_dragStartOffset.x - translation.x, low.x, high.x, m_bounces);
    if (canScrollVertically() && m_lock != Lock::Horizontal)
        offset.y = rubberBand(m_dragStartOffset.y - translation.y, low.y, high.y, m_bounces);
    return offset;
}

void ScrollView::beginDragging()
{
    m_dragging = true;
    m_decelerating = false;
    // Silences any pending settle or scroll animation that this drag supersedes.
    ++m_motionGeneration;
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewWillBeginDragging(*this);
}

void ScrollView::endDragging()
{
    m_dragging = false;
    graphics::Point target = restingOffset(contentOffset());
    // Content at rest inside the range, and not off a page boundary, needs no settle, so no
    // deceleration callbacks follow.
    bool willDecelerate = target != contentOffset();
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidEndDragging(*this, willDecelerate);
    if (!willDecelerate)
        return;
    // The delegate may have changed the insets (a pull-to-refresh header stays open), so aim again.
    target = restingOffset(contentOffset());
    m_decelerating = true;
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewWillBeginDecelerating(*this);
    // Deceleration ends only through this completion; a newer touch or motion bumps the generation
    // and takes over clearing the flags.
    unsigned generation = ++m_motionGeneration;
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(scrollAnimationDuration, [&] { setContentOffset(target); }, [weakSelf, generation](bool) {
        auto self = std::static_pointer_cast<ScrollView>(weakSelf.lock());
        if (!self || self->m_motionGeneration != generation)
            return;
        self->m_decelerating = false;
        if (auto delegate = self->m_delegate.lock())
            delegate->scrollViewDidEndDecelerating(*self);
    });
}

void ScrollView::touchesBegan(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    m_tracking = true;
    // Only the first touch of the set is followed.
    m_touchStart = touches.front()->locationInWindow;
    m_dragStartOffset = contentOffset();
    m_lock = Lock::None;
    if (m_decelerating) {
        // A finger stops the content where it is.
        m_decelerating = false;
        // The bump keeps the pending settle completion from reporting
        // scrollViewDidEndDecelerating.
        ++m_motionGeneration;
    }
}

void ScrollView::touchesMoved(const TouchSet& touches, const Event&)
{
    if (touches.empty())
        return;
    const Touch& touch = *touches.front();
    auto protector = shared_from_this();
    if (!m_tracking) {
        // The deliverer handed over a touch that began in a content view.
        m_tracking = true;
        // Using the previous location makes the translation include this move, which would
        // otherwise be lost.
        m_touchStart = touch.previousLocationInWindow;
        m_dragStartOffset = contentOffset();
        m_lock = Lock::None;
    }
    graphics::Point translation = touch.locationInWindow - m_touchStart;
    if (!m_dragging) {
        // Below 10 points no drag starts, and the content does not move.
        if (!m_scrollEnabled || std::hypot(translation.x, translation.y) < dragThreshold || !shouldBeginDragging(translation))
            return;
        if (m_directionalLockEnabled)
            m_lock = std::abs(translation.x) > std::abs(translation.y) ? Lock::Horizontal : Lock::Vertical;
        beginDragging();
        // Checked again because scrollViewWillBeginDragging runs delegate code that could end the
        // drag.
        if (!m_dragging)
            return;
    }
    setContentOffset(offsetForDrag(translation));
}

void ScrollView::touchesEnded(const TouchSet&, const Event&)
{
    auto protector = shared_from_this();
    m_tracking = false;
    if (m_dragging)
        endDragging();
}

void ScrollView::touchesCancelled(const TouchSet&, const Event&)
{
    auto protector = shared_from_this();
    m_tracking = false;
    if (m_dragging)
        endDragging();
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    graphics::Size size = bounds().size;
    auto delegate = m_delegate.lock();
    View* zoomView = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!zoomView)
        return;
    graphics::Point origin = zoomView->frame().origin;
    graphics::Point offset = contentOffset();
    graphics::Point anchorInBounds { size.width / 2, size.height / 2 };
    // Converts the visible centre into the zooming view's unscaled coordinates. Example: offset 0,
    // bounds 400×400, origin 0 and scale 2 give an anchor of (100,100).
    graphics::Point anchor { (offset.x + anchorInBounds.x - origin.x) / m_zoomScale,
        (offset.y + anchorInBounds.y - origin.y) / m_zoomScale };
    // std::clamp requires hi ≥ lo, so a maximum set below the minimum is raised to it.
    double target = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    if (!animated) {
        applyZoom(target, anchor, anchorInBounds);
        return;
    }
    unsigned generation = ++m_motionGeneration;
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(scrollAnimationDuration, [&] { applyZoom(target, anchor, anchorInBounds); },
        [weakSelf, generation](bool) {
            auto self = std::static_pointer_cast<ScrollView>(weakSelf.lock());
            if (!self || self->m_motionGeneration != generation)
                return;
            auto delegate = self->m_delegate.lock();
            if (!delegate)
                return;
            View* view = delegate->viewForZoomingInScrollView(*self);
            delegate->scrollViewDidEndZooming(*self, view, self->m_zoomScale);
        });
}

void ScrollView::zoomToRect(const graphics::Rect& rect, bool animated)
{
    graphics::Rect r = rect.standardized();
    graphics::Size size = bounds().size;
    if (r.isEmpty() || size.isEmpty())
        return;
    // The smaller ratio makes the whole rect fit. Example: bounds 400×300 with a 200×50 rect gives
    // min(2, 6) = 2.
    double scale = std::min(size.width / r.width(), size.height / r.height());
    double target = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    graphics::Point anchorInBounds { size.width / 2, size.height / 2 };
    auto delegate = m_delegate.lock();
    // Checked before animating so no animation is recorded without a zooming view.
    if (!delegate || !delegate->viewForZoomingInScrollView(*this))
        return;
    if (!animated) {
        applyZoom(target, r.center(), anchorInBounds);
        return;
    }
    unsigned generation = ++m_motionGeneration;
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(scrollAnimationDuration, [&] { applyZoom(target, r.center(), anchorInBounds); },
        [weakSelf, generation](bool) {
            auto self = std::static_pointer_cast<ScrollView>(weakSelf.lock());
            if (!self || self->m_motionGeneration != generation)
                return;
            if (auto delegate = self->m_delegate.lock())
                delegate->scrollViewDidEndZooming(*self, delegate->viewForZoomingInScrollView(*self), self->m_zoomScale);
        });
}

// Scales the zooming view about its top-left corner and scrolls so that `anchor` (a point of the zooming view's
// own coordinates) lands at `anchorInBounds` of the visible area, within the scrollable range.
void ScrollView::applyZoom(double scale, graphics::Point anchor, graphics::Point anchorInBounds)
{
    auto protector = shared_from_this();
    auto delegate = m_delegate.lock();
    View* zoomView = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!zoomView)
        return;
    graphics::Point origin = zoomView->frame().origin;
    graphics::Size unscaled = zoomView->bounds().size;
    graphics::Size scaled { unscaled.width * scale, unscaled.height * scale };
    // Setting the centre to half the scaled size from the old origin keeps the scaled frame's
    // top-left at that origin.
    zoomView->setTransform(graphics::AffineTransform::makeScale(scale, scale));
    zoomView->setCenter({ origin.x + scaled.width / 2, origin.y + scaled.height / 2 });
    m_zoomScale = scale;
    setContentSize(scaled);
    // Example: origin 0, anchor (100,100), scale 3 and anchorInBounds (200,200) give an offset of
    // (100,100), clamped to the new range.
    setContentOffset(clampedOffset({ origin.x + anchor.x * scale - anchorInBounds.x, origin.y + anchor.y * scale - anchorInBounds.y }));
    // The delegate is looked up again after the content changes.
    if (auto current = m_delegate.lock())
        current->scrollViewDidZoom(*this);
}

}
