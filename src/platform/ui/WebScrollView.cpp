#include "platform/ui/WebScrollView.h"

#include "platform/ui/Touch.h"
#include "platform/ui/WebView.h"

#include <cmath>

namespace ui {

WebScrollView::WebScrollView(CreateKey key, WebView& webView)
    : ScrollView(key, webView.bounds())
    , m_webView(webView)
{
    // The phone's page bounces vertically even when it is shorter than the view.
    setAlwaysBounceVertical(true);
}

std::shared_ptr<WebScrollView> WebScrollView::create(WebView& webView) { return make<WebScrollView>(webView); }

void WebScrollView::touchesBegan(const TouchSet& touches, const Event& event)
{
    m_dragged = false;
    ScrollView::touchesBegan(touches, event);
}

void WebScrollView::touchesEnded(const TouchSet& touches, const Event& event)
{
    bool dragged = m_dragged || isDragging();
    ScrollView::touchesEnded(touches, event);
    if (dragged || touches.empty())
        return;
    graphics::Point point = convertPointFromView(touches.front()->locationInWindow, nullptr);
    // In the scroll view's own coordinates the point includes the offset; the page wants the visible point.
    m_webView.deliverClick({ point.x - contentOffset().x, point.y - contentOffset().y });
}

void WebScrollView::contentOffsetDidChange()
{
    if (isDragging())
        m_dragged = true;
    m_webView.scrollViewOffsetChanged();
}

bool WebScrollView::shouldBeginDragging(graphics::Point translation) const
{
    bool sideways = std::fabs(translation.x) > std::fabs(translation.y);
    bool canScrollSideways = contentSize().width + contentInset().left + contentInset().right > bounds().width();
    if (sideways && !canScrollSideways)
        return false;
    return ScrollView::shouldBeginDragging(translation);
}

}
