#pragma once

#include "platform/kits/ShareViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"

#include <memory>
#include <string>

class CoveredWebPage;
namespace ui {
class WebView;
}

// The secondary web page that a clicked link of the other web pages opens: the link's address under the logo,
// with share and reload buttons; links inside it navigate in place and the back button walks the page's history
// before it leaves. Main thread.
class DFOnepageViewController : public ui::ViewController,
                                public ui::WebViewDelegate,
                                public kits::ShareViewDelegate {
public:
    DFOnepageViewController(CreateKey key, std::string title, std::string webViewURL);
    // initWithTitle:webViewURL:
    static std::shared_ptr<DFOnepageViewController> create(std::string title, std::string webViewURL);

    // The title it was created with; never shown.
    const std::string& pageTitle() const { return m_title; }
    const std::string& webViewURL() const { return m_webViewURL; }
    std::shared_ptr<ui::WebView> webView() const;
    // "document.title" of the last finished load; empty before one.
    const std::string& webTitle() const;

    void viewDidLoad() override;

    void goUpView();
    void shareBtn();
    void buyibanaN();

    bool shouldStartLoadWithRequest(ui::WebView& webView, const foundation::UrlRequest& request,
        ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    kits::ShareContent willPublishContent(kits::ShareContent content, kits::ShareType type) override;

private:
    std::string m_title;
    std::string m_webViewURL;
    std::shared_ptr<CoveredWebPage> m_page;
};
