#pragma once

#include "platform/ui/ScrollView.h"

namespace ui {

class WebView;

// A web view's scroll view: its offset moves the page, and a touch that ends on it without a drag clicks the page.
// A sideways drag on a page that cannot scroll sideways is left to the web view's gesture recognisers.
class WebScrollView : public ScrollView {
public:
    WebScrollView(CreateKey key, WebView& webView);
    static std::shared_ptr<WebScrollView> create(WebView& webView);

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetDidChange() override;
    bool shouldBeginDragging(graphics::Point translation) const override;

private:
    WebView& m_webView;
    bool m_dragged = false;
};

}
