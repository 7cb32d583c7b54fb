#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/ui/WebViewNavigationType.h"

namespace ui {

class WebView;

// What a web view tells its delegate, always as calls posted to the main run loop (never from inside another
// call of the web view). Every method is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Before every navigation of the page (the first load, each redirect hop, links, forms, back, reload, a
    // location set by script); false refuses it quietly. The default allows.
    virtual bool shouldStartLoadWithRequest(WebView&, const foundation::UrlRequest&, WebViewNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) { }
    virtual void webViewDidFinishLoad(WebView&) { }
    virtual void didFailLoadWithError(WebView&, const foundation::Error&) { }
};

}
