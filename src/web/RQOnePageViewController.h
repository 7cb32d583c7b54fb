#pragma once

#include "photos/KZPhotoBrowserDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/kits/ShareViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"
#include "web/WebPictureList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CoveredWebPage;
class KZPhoto;
class WebLoadingCover;
namespace ui {
class GestureRecognizer;
class WebView;
}

// The web page of a "onepage" entry, in one of two kinds. "yes": the content server's page of the entry's block
// under a title, with the loading cover and its watchdog and taps on pictures into the photo browser. "no": the
// entry's own address under the logo, with share and reload buttons, following the address of every tab the
// container selects ("urlclick"). Both open clicked links in the secondary page. Main thread, but the picture-list
// fetch.
class RQOnePageViewController : public ui::ViewController,
                                public ui::WebViewDelegate,
                                public KZPhotoBrowserDelegate,
                                public ui::GestureRecognizerDelegate,
                                public kits::ShareViewDelegate {
public:
    RQOnePageViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile);
    // initWithString:planId:otherId:titile: — the page address, the kind ("yes" or "no"), the back-button flag and
    // the title.
    static std::shared_ptr<RQOnePageViewController> create(std::string URLString, std::string planId, int otherId, std::string titile);

    const std::string& URLString() const { return m_URLString; }
    void setURLString(std::string URLString) { m_URLString = std::move(URLString); }
    const std::string& webType() const { return m_webType; }
    void setWebType(std::string webType) { m_webType = std::move(webType); }
    int otherId() const { return m_otherId; }
    void setOtherId(int otherId) { m_otherId = otherId; }
    const std::string& titileLab() const { return m_titileLab; }
    void setTitileLab(std::string titileLab) { m_titileLab = std::move(titileLab); }

    std::shared_ptr<ui::WebView> webView() const;
    const foundation::UrlRequest& currentRequest() const;
    std::shared_ptr<WebLoadingCover> loadingCover() const;
    const std::vector<std::string>& imgConArray() const { return m_pictures.imgConArray; }
    const std::vector<std::string>& titleArray() const { return m_pictures.titleArray; }
    const std::vector<std::shared_ptr<KZPhoto>>& imagePhoto() const { return m_imagePhoto; }
    std::uint8_t isReload() const;
    // "document.title" of the last finished load; empty before one.
    const std::string& webTitle() const;

    // The appearances of one-page screens while the first entry is a one-page entry; tests start each run at 0.
    static void resetAppearanceCount();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void webViewInformation();
    void goUpView();
    void shareBtn();
    void buyibanaN();
    void getUrl(const foundation::Notification& notification);
    void tap(ui::GestureRecognizer& recognizer);

    bool shouldStartLoadWithRequest(ui::WebView& webView, const foundation::UrlRequest& request,
        ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const foundation::Error& error) override;

    unsigned numberOfPhotosInPhotoBrowser(KZPhotoBrowser& browser) override;
    std::shared_ptr<KZPhotoProtocol> photoAtIndex(KZPhotoBrowser& browser, unsigned index) override;

    kits::ShareContent willPublishContent(kits::ShareContent content, kits::ShareType type) override;

private:
    bool isBuilt() const { return m_webType == "yes"; }

    std::string m_URLString;
    std::string m_webType;
    int m_otherId = 0;
    std::string m_titileLab;

    std::shared_ptr<CoveredWebPage> m_page;
    WebPictureList m_pictures;
    std::vector<std::shared_ptr<KZPhoto>> m_imagePhoto;
    int m_numId = 0;
    foundation::Observation m_urlclick;
};
