#pragma once

#include "platform/ui/Forward.h"

namespace ui {

class ScrollView;

// What a scroll view tells its delegate; every method is optional. Called on the main thread, after the
// scroll view's own state changed.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset, whatever caused it.
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    // willDecelerate: the content moves on by itself (a bounce back or a page snap) after the finger lifted.
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    // After an animated setContentOffset or scrollRectToVisible, once its animation ran.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
    // The subview that zooming scales; nullptr (the default) turns zooming off.
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) { }
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) { }
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) { }
};

}
