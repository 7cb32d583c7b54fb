#pragma once

#include "photos/KZPhotoBrowserDelegate.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/kits/PullToRefreshHeaderDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CoveredWebPage;
class KZPhoto;
class KZPhotoBrowser;
class WebLoadingCover;
namespace kits {
class PullToRefreshHeader;
}
namespace ui {
class GestureRecognizer;
class WebView;
}

// The exchange-centre page of a "commcenter" entry: the forum page in a bouncing web view with a pull-down
// refresh header inside it, a loading cover with its watchdog, "protocol://" photo lists into the photo browser
// laid over the window, and the forum's add and reply links into the post composer. Every reload loads the
// address the screen was made with. Main thread.
class RQExchangeViewController : public ui::ViewController,
                                 public ui::WebViewDelegate,
                                 public KZPhotoBrowserDelegate,
                                 public ui::ScrollViewDelegate,
                                 public kits::PullToRefreshHeaderDelegate,
                                 public ui::GestureRecognizerDelegate {
public:
    RQExchangeViewController(CreateKey key, std::string URLString, int otherId, std::string bid);
    // initWithString:otherId:bid:
    static std::shared_ptr<RQExchangeViewController> create(std::string URLString, int otherId, std::string bid);

    const std::string& URLString() const { return m_URLString; }
    void setURLString(std::string URLString) { m_URLString = std::move(URLString); }
    int otherId() const { return m_otherId; }
    void setOtherId(int otherId) { m_otherId = otherId; }
    const std::string& bId() const { return m_bId; }
    void setBId(std::string bId) { m_bId = std::move(bId); }
    const std::vector<std::string>& imgConArray() const { return m_imgConArray; }
    const std::vector<std::shared_ptr<KZPhoto>>& imagePhoto() const { return m_imagePhoto; }

    std::shared_ptr<ui::WebView> webView() const;
    std::shared_ptr<kits::PullToRefreshHeader> refreshHeader() const { return m_refreshHeader.lock(); }
    std::shared_ptr<WebLoadingCover> loadingCover() const;
    // The browser laid over the window, until its back button closes it.
    const std::shared_ptr<KZPhotoBrowser>& photoBrowser() const { return m_photoBrowser; }
    int numId() const { return m_numId; }
    bool isLoading() const { return m_loading; }

    // The reply id of a "Replay.aspx" address: the second "="-piece of its query; none without a query or "=".
    static std::optional<std::string> replyId(const std::string& address);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void goUpView();
    void tap(ui::GestureRecognizer& recognizer);

    bool shouldStartLoadWithRequest(ui::WebView& webView, const foundation::UrlRequest& request,
        ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    void didTriggerRefresh(kits::PullToRefreshHeader& header) override;
    bool dataSourceIsLoading(kits::PullToRefreshHeader& header) override;
    std::optional<foundation::Date> dataSourceLastUpdated(kits::PullToRefreshHeader& header) override;

    unsigned numberOfPhotosInPhotoBrowser(KZPhotoBrowser& browser) override;
    std::shared_ptr<KZPhotoProtocol> photoAtIndex(KZPhotoBrowser& browser, unsigned index) override;

private:
    void buildHeader(double height);
    void loadPage();
    void openPhotoList(const std::string& address);
    void openComposer(const std::string& type, const std::string& replyId);

    std::string m_URLString;
    int m_otherId = 0;
    std::string m_bId;
    std::vector<std::string> m_imgConArray;
    std::vector<std::shared_ptr<KZPhoto>> m_imagePhoto;

    std::shared_ptr<CoveredWebPage> m_page;
    std::weak_ptr<kits::PullToRefreshHeader> m_refreshHeader;
    std::shared_ptr<KZPhotoBrowser> m_photoBrowser;
    bool m_loading = false;
    int m_numId = 0;
};
