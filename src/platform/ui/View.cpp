/*
 * Implements the view tree: geometry with an optional transform about the centre, the ordered
 * subview list with its move hooks, springs-and-struts autoresizing, top-down layout, hit testing
 * and coordinate conversion. A size change from setFrame or setBounds goes to resizeSubviews,
 * which marks the view for layout and autoresizes each subview against the old and new sizes.
 * Every insertion goes through insertSubviewAtIndex, which runs the superview and window hooks
 * around detaching from the old parent and linking here. Points convert by walking superview links
 * up to the root and back down, one toSuperview or fromSuperview step per level. Geometry setters,
 * insertion, removal and layout call assertMainThread, which checks only in builds without NDEBUG.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewDescription.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

namespace {

void assertMainThread()
{
#ifndef NDEBUG
    // The first thread to touch the run loop becomes the main thread, so views made first claim it too.
    if (!foundation::RunLoop::isMainThread()) {
        foundation::RunLoop::main();
        foundation::RunLoop::assertMainThread();
    }
#endif
}

}

View::View(CreateKey, const graphics::Rect& frame)
    : m_frame(frame)
{
}

// Subviews and recognisers can outlive this view through other shared_ptrs, so their back-pointers
// are cleared to stop them pointing at a destroyed view.
View::~View()
{
    for (auto& subview : m_subviews)
        subview->m_superview = nullptr;
    for (auto& recognizer : m_gestureRecognizers)
        recognizer->m_view = nullptr;
}

ViewPtr View::create(const graphics::Rect& frame) { return make<View>(frame); }

// With a transform, the untransformed box is centred on the origin, transformed, then moved to the
// centre. Example: a 100×50 view centred at (200,100) scaled by 2 reports {100,50,200,100}.
graphics::Rect View::frame() const
{
    if (m_transform.isIdentity())
        return m_frame;
    graphics::Rect local { -m_frame.width() / 2, -m_frame.height() / 2, m_frame.width(), m_frame.height() };
    graphics::Point c = center();
    return m_transform.apply(local).offsetBy(c.x, c.y);
}

void View::setFrame(const graphics::Rect& frame)
{
    assertMainThread();
    graphics::Size oldSize = m_frame.size;
    const graphics::AffineTransform& t = m_transform;
    // Only a pure scale (no rotation, shear or translation) is undone: the given box is divided by
    // |a| and |d| around its own centre. Example: frame {0,0,200,100} with a = d = 2 stores
    // {50,25,100,50}.
    if (!t.isIdentity() && t.b == 0 && t.c == 0 && t.tx == 0 && t.ty == 0 && t.a != 0 && t.d != 0) {
        // A scaled view (a zoomed picture) keeps its scale: the frame given is the scaled box.
        graphics::Size size { frame.width() / std::abs(t.a), frame.height() / std::abs(t.d) };
        graphics::Point c = frame.center();
        m_frame = { c.x - size.width / 2, c.y - size.height / 2, size.width, size.height };
    } else {
        // Identity, rotation, shear or translation: the given rect is stored directly as the
        // untransformed frame.
        m_frame = frame;
    }
    // A pure move leaves the subviews and the layout flag alone; only a size change propagates.
    if (oldSize != m_frame.size)
        resizeSubviews(oldSize);
}

// The bounds origin is stored on every call and offsets the content; only a size change rewrites
// the frame, around the current centre. Example: centre (100,100) and new size 40×20 give frame
// {80,90,40,20}.
void View::setBounds(const graphics::Rect& bounds)
{
    assertMainThread();
    graphics::Size oldSize = m_frame.size;
    m_boundsOrigin = bounds.origin;
    if (oldSize == bounds.size)
        return;
    graphics::Point c = center();
    m_frame = { c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height() };
    resizeSubviews(oldSize);
}

void View::setCenter(graphics::Point center)
{
    assertMainThread();
    // Moves the untransformed frame only; the size, the subviews and the layout flag are
    // untouched.
    m_frame.origin = { center.x - m_frame.width() / 2, center.y - m_frame.height() / 2 };
}

// Out-of-range values are clamped, so 1.5 stores 1 and -0.2 stores 0.
void View::setAlpha(double alpha) { m_alpha = std::clamp(alpha, 0.0, 1.0); }

void View::resizeSubviews(graphics::Size oldSize)
{
    // Marked even when autoresizing is off, so layoutSubviews still gets a chance to react to the
    // new size.
    setNeedsLayout();
    if (!m_autoresizesSubviews)
        return;
    for (std::size_t i = 0; i < m_subviews.size(); ++i)
        m_subviews[i]->autoresize(oldSize, m_frame.size);
}

// Springs and struts: along each axis the change of the superview's size is shared by the flexible parts
// (left margin, width, right margin) in proportion to their current lengths, or equally when those are all 0.
void View::autoresize(graphics::Size oldSuper, graphics::Size newSuper)
{
    if (m_autoresizingMask == AutoresizingMask::None)
        return;
    auto axis = [](double position, double length, double oldTotal, double newTotal, bool flexStart, bool flexLength,
                    bool flexEnd, double& outPosition, double& outLength) {
        // Example: superview width 300 to 400, x 50, width 100, flexible left margin and width.
        // start 50, end 150, sum 150, delta 100; x becomes 50 + 33.3 = 83.3 and width 100 + 66.7 =
        // 166.7, so the fixed right margin stays 150.
        double delta = newTotal - oldTotal;
        double start = position;
        double end = oldTotal - position - length;
        double flexibleSum = (flexStart ? start : 0) + (flexLength ? length : 0) + (flexEnd ? end : 0);
        int flexibleCount = int(flexStart) + int(flexLength) + int(flexEnd);
        outPosition = position;
        outLength = length;
        // Nothing flexible, or no change along this axis: position and length are kept.
        if (flexibleCount == 0 || delta == 0)
            return;
        auto share = [&](bool flexible, double partLength) {
            if (!flexible)
                return 0.0;
            // When every flexible part has zero length the delta is split equally, e.g. start 0
            // and width 0 both flexible with delta 10 give x 5 and width 5.
            return flexibleSum != 0 ? delta * partLength / flexibleSum : delta / flexibleCount;
        };
        outPosition = position + share(flexStart, start);
        // The end margin needs no output: it is whatever the new total leaves.
        outLength = length + share(flexLength, length);
    };
    using M = AutoresizingMask;
    // Works on the reported frame, the same kind of rect that setFrame takes.
    graphics::Rect f = frame();
    double x, width, y, height;
    axis(f.x(), f.width(), oldSuper.width, newSuper.width, hasAny(m_autoresizingMask, M::FlexibleLeftMargin),
        hasAny(m_autoresizingMask, M::FlexibleWidth), hasAny(m_autoresizingMask, M::FlexibleRightMargin), x, width);
    axis(f.y(), f.height(), oldSuper.height, newSuper.height, hasAny(m_autoresizingMask, M::FlexibleTopMargin),
        hasAny(m_autoresizingMask, M::FlexibleHeight), hasAny(m_autoresizingMask, M::FlexibleBottomMargin), y, height);
    // setFrame runs only on a real change; sizes are clamped at 0 because a shrinking superview
    // can make a share larger than the length.
    if (x != f.x() || y != f.y() || width != f.width() || height != f.height())
        setFrame({ x, y, std::max(0.0, width), std::max(0.0, height) });
}

void View::layoutIfNeeded()
{
    assertMainThread();
    // A layout hook may remove this view from its superview, which can hold the last reference.
    auto protector = shared_from_this();
    if (m_needsLayout) {
        // Cleared before layoutSubviews, so a layout that marks the view again leaves the flag set
        // for the next pass.
        m_needsLayout = false;
        // A controller's root view lets its controller take part, as the platform does from iOS 5.
        std::shared_ptr<ViewController> controller;
        // Only a delegate that is a ViewController takes part; holding its shared_ptr keeps it
        // alive across the three calls.
        if (auto* owner = dynamic_cast<ViewController*>(m_viewDelegate))
            controller = owner->shared_from_this();
        if (controller)
            controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller)
            controller->viewDidLayoutSubviews();
    }
    // By index: a layout may add or remove subviews.
    for (std::size_t i = 0; i < m_subviews.size(); ++i) {
        // Copied so the subview stays alive through its own layout even if it is removed from the
        // list meanwhile.
        ViewPtr subview = m_subviews[i];
        subview->layoutIfNeeded();
    }
}

graphics::Size View::sizeThatFits(graphics::Size) const { return m_frame.size; }

void View::sizeToFit()
{
    graphics::Size size = sizeThatFits(m_frame.size);
    setFrame({ m_frame.origin, size });
}

View* View::window() const
{
    // A detached subtree whose top is not a window gives nullptr.
    const View* top = root();
    return top->isWindow() ? const_cast<View*>(top) : nullptr;
}

const View* View::root() const
{
    const View* view = this;
    while (view->m_superview)
        view = view->m_superview;
    return view;
}

void View::addSubview(ViewPtr view) { insertSubviewAtIndex(std::move(view), m_subviews.size()); }

void View::insertSubview(ViewPtr view, std::size_t index) { insertSubviewAtIndex(std::move(view), index); }

void View::insertSubviewAbove(ViewPtr view, const View* sibling)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
    assert(it != m_subviews.end() && "sibling is not a subview");
    // Example: subviews [A,B,C], moving A above C gives index 3; A sits at 0, below 3, so index
    // becomes 2 and inserting into [B,C] yields [B,C,A].
    std::size_t index = static_cast<std::size_t>(it - m_subviews.begin()) + 1;
    if (view->m_superview == this && index > 0) {
        // Removing the view first shifts the siblings above it down by one.
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (static_cast<std::size_t>(own - m_subviews.begin()) < index)
            --index;
    }
    insertSubviewAtIndex(std::move(view), index);
}

void View::insertSubviewBelow(ViewPtr view, const View* sibling)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
    assert(it != m_subviews.end() && "sibling is not a subview");
    // Example: subviews [A,B,C], moving A below C gives index 2; A sits at 0, so index becomes 1
    // and inserting into [B,C] yields [B,A,C].
    std::size_t index = static_cast<std::size_t>(it - m_subviews.begin());
    if (view->m_superview == this) {
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (static_cast<std::size_t>(own - m_subviews.begin()) < index)
            --index;
    }
    insertSubviewAtIndex(std::move(view), index);
}

void View::replaceOwnedSubview(ViewPtr& slot, ViewPtr view, bool atBack)
{
    // The old occupant leaves the tree before the slot is overwritten; passing nullptr just
    // removes it and empties the slot.
    if (slot)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot && atBack)
        insertSubview(slot, 0);
    else if (slot)
        addSubview(slot);
}

void View::insertSubviewAtIndex(ViewPtr view, std::size_t index)
{
    assertMainThread();
    assert(view && view.get() != this && !isDescendantOf(view.get()) && "a view cannot contain itself");
    if (view->m_superview == this) {
        // Re-inserting only reorders; no hierarchy hooks run.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        m_subviews.erase(it);
        // The index is clamped after the erase, so any index past the end puts the view on top.
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
        return;
    }
    // Both windows are read before any link changes; the window hooks then run only when the view
    // really changes window, over its whole subtree.
    View* oldWindow = view->window();
    View* newWindow = window();
    // Order of hooks: willMoveToSuperview, willMoveToWindow down the subtree, the old parent's
    // willRemoveSubview, linking here, didMoveToWindow down the subtree, didMoveToSuperview, and
    // last this view's didAddSubview.
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        notifyWillMoveToWindow(*view, newWindow);
    // The local `view` pointer keeps the subview alive while its old parent drops its reference.
    if (view->m_superview)
        view->m_superview->detachSubview(*view, newWindow);
    view->m_superview = this;
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
    // The new parent is marked for layout here; detachSubview marks the old one.
    setNeedsLayout();
    if (oldWindow != newWindow)
        notifyDidMoveToWindow(*view);
    view->didMoveToSuperview();
    didAddSubview(*view);
}

void View::detachSubview(View& view, View*)
{
    // Runs while the view is still in the list and still linked; callers send the superview and
    // window hooks themselves.
    willRemoveSubview(view);
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const ViewPtr& v) { return v.get() == &view; });
    assert(it != m_subviews.end());
    view.m_superview = nullptr;
    m_subviews.erase(it);
    setNeedsLayout();
}

void View::removeFromSuperview()
{
    assertMainThread();
    if (!m_superview)
        return;
    // The superview holds what may be the last reference.
    auto protector = shared_from_this();
    // Read before unlinking, because once detached the view is its own root and window() would
    // give nullptr.
    View* oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow)
        notifyWillMoveToWindow(*this, nullptr);
    // A first responder at or below this view is forced out: endEditing(true) falls back to
    // abandonFirstResponder when resigning is refused.
    if (Responder::firstResponder())
        endEditing(true);
    m_superview->detachSubview(*this, nullptr);
    if (oldWindow)
        notifyDidMoveToWindow(*this);
    didMoveToSuperview();
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const ViewPtr& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // The rotation moves the view to the end, on top, keeping the others in order; a view not
    // found here is ignored, and no hooks run.
    std::rotate(it, it + 1, m_subviews.end());
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](const ViewPtr& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    // The rotation moves the view to index 0, keeping the others in order.
    std::rotate(m_subviews.begin(), it, it + 1);
}

void View::exchangeSubviews(std::size_t index1, std::size_t index2)
{
    assert(index1 < m_subviews.size() && index2 < m_subviews.size());
    // Only swaps positions: no hooks run and no view is marked for layout.
    std::swap(m_subviews[index1], m_subviews[index2]);
}

bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

View* View::viewWithTag(int tag) const
{
    // Tags start at 0, so viewWithTag(0) returns this view unless it was given another tag.
    if (m_tag == tag)
        return const_cast<View*>(this);
    for (const auto& subview : m_subviews) {
        if (View* found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

void View::willMoveToSuperview(View*) { }
void View::willMoveToWindow(View*) { }
void View::didAddSubview(View&) { }
void View::willRemoveSubview(View&) { }

void View::notifyWillMoveToWindow(View& view, View* newWindow)
{
    // Pre-order: each view hears before its subviews; walking by index keeps the loop valid if a
    // hook changes the list.
    view.willMoveToWindow(newWindow);
    for (std::size_t i = 0; i < view.m_subviews.size(); ++i)
        notifyWillMoveToWindow(*view.m_subviews[i], newWindow);
}

void View::notifyDidMoveToWindow(View& view)
{
    view.didMoveToWindow();
    for (std::size_t i = 0; i < view.m_subviews.size(); ++i)
        notifyDidMoveToWindow(*view.m_subviews[i]);
}

View* View::hitTest(graphics::Point point)
{
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01 || !pointInside(point))
        return nullptr;
    // Last subview first, since the end of the list is on top.
    for (std::size_t i = m_subviews.size(); i-- > 0;) {
        View* subview = m_subviews[i].get();
        // Each subview is asked with the point in its own coordinates.
        if (View* hit = subview->hitTest(subview->fromSuperview(point)))
            return hit;
    }
    // No subview claimed the point, so this view is the hit.
    return this;
}

bool View::pointInside(graphics::Point point) const { return bounds().contains(point); }

graphics::Point View::toSuperview(graphics::Point p) const
{
    if (m_transform.isIdentity())
        return { m_frame.x() + p.x - m_boundsOrigin.x, m_frame.y() + p.y - m_boundsOrigin.y };
    graphics::Point c = center();
    // The point is taken relative to the centre of the bounds, transformed, then placed at the
    // view's centre in the superview.
    graphics::Point fromCentre { p.x - m_boundsOrigin.x - m_frame.width() / 2, p.y - m_boundsOrigin.y - m_frame.height() / 2 };
    return m_transform.apply(fromCentre) + c;
}

graphics::Point View::fromSuperview(graphics::Point p) const
{
    if (m_transform.isIdentity())
        return { p.x - m_frame.x() + m_boundsOrigin.x, p.y - m_frame.y() + m_boundsOrigin.y };
    // The exact reverse of toSuperview: undo the centre, invert the transform, then add back the
    // half size and bounds origin.
    graphics::Point local = m_transform.inverted().apply(p - center());
    return { local.x + m_boundsOrigin.x + m_frame.width() / 2, local.y + m_boundsOrigin.y + m_frame.height() / 2 };
}

graphics::Point View::toRoot(graphics::Point p) const
{
    // Stops below the root, so the root's own step is never applied and root coordinates are
    // window coordinates.
    for (const View* v = this; v->m_superview; v = v->m_superview)
        p = v->toSuperview(p);
    return p;
}

graphics::Point View::fromRoot(graphics::Point p) const
{
    // Walk down from the root: collect the chain first (depth is small).
    const View* chain[64];
    std::size_t depth = 0;
    std::vector<const View*> deepChain;
    // The chain runs from this view upward; the 64 levels nearest this view fill the array and any
    // higher ancestors go to deepChain.
    for (const View* v = this; v->m_superview; v = v->m_superview) {
        if (depth < std::size(chain))
            chain[depth++] = v;
        else
            deepChain.push_back(v);
    }
    // Applied from the top down: the ancestors nearest the root, in deepChain, go first, then the
    // array in reverse.
    for (std::size_t i = deepChain.size(); i-- > 0;)
        p = deepChain[i]->fromSuperview(p);
    for (std::size_t i = depth; i-- > 0;)
        p = chain[i]->fromSuperview(p);
    return p;
}

graphics::Point View::convertPointToView(graphics::Point point, const View* view) const
{
    graphics::Point inRoot = toRoot(point);
    // The point is lifted to root coordinates, then lowered into `view`; with nullptr it stays in
    // root coordinates.
    return view ? view->fromRoot(inRoot) : inRoot;
}

graphics::Point View::convertPointFromView(graphics::Point point, const View* view) const
{
    graphics::Point inRoot = view ? view->toRoot(point) : point;
    return fromRoot(inRoot);
}

graphics::Rect View::convertRectToView(const graphics::Rect& rect, const View* view) const
{
    // Only two opposite corners are converted, so under a rotation the result is the box those two
    // corners span; the final standardized() turns a flipped box back to positive width and
    // height.
    graphics::Rect r = rect.standardized();
    graphics::Point a = convertPointToView(r.origin, view);
    graphics::Point b = convertPointToView({ r.maxX(), r.maxY() }, view);
    return graphics::Rect { a, graphics::Size { b.x - a.x, b.y - a.y } }.standardized();
}

graphics::Rect View::convertRectFromView(const graphics::Rect& rect, const View* view) const
{
    graphics::Rect r = rect.standardized();
    graphics::Point a = convertPointFromView(r.origin, view);
    graphics::Point b = convertPointFromView({ r.maxX(), r.maxY() }, view);
    return graphics::Rect { a, graphics::Size { b.x - a.x, b.y - a.y } }.standardized();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    assert(recognizer);
    // Adding a recogniser to its current view does nothing; otherwise it is first taken off its
    // old view, so it is listed on one view at a time.
    if (recognizer->m_view == this)
        return;
    if (recognizer->m_view)
        recognizer->m_view->removeGestureRecognizer(recognizer.get());
    recognizer->m_view = this;
    m_gestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(),
        [&](const auto& r) { return r.get() == recognizer; });
    if (it == m_gestureRecognizers.end())
        return;
    auto keep = *it; // the recogniser may be owned only by us
    // Its back-pointer is cleared before the erase, while `keep` still holds it.
    keep->m_view = nullptr;
    m_gestureRecognizers.erase(it);
}

Responder* View::nextResponder() const
{
    if (m_viewDelegate)
        return m_viewDelegate;
    return m_superview;
}

bool View::endEditing(bool force)
{
    // Returns true when there is nothing here to end (no first responder, not a View, or outside
    // this subtree) or it resigned; false only when it refused and force is false.
    Responder* first = Responder::firstResponder();
    auto* view = dynamic_cast<View*>(first);
    if (!view || !view->isDescendantOf(this))
        return true;
    if (view->resignFirstResponder())
        return true;
    if (!force)
        return false;
    abandonFirstResponder();
    return true;
}

void View::describe(ViewDescription& description) const
{
    if (m_viewDelegate)
        description.controller = m_viewDelegate->className();
    // The image is the source of the layer's contents, left unset when the layer has none.
    if (const auto& contents = m_layer.contents())
        description.image = contents->source();
}

void View::draw(DrawContext&) const { }

std::vector<DrawOperation> View::displayDrawing() const
{
    DrawContext context;
    draw(context);
    return context.takeOperations();
}

}
