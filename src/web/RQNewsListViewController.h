#pragma once

#include "photos/KZPhotoBrowserDelegate.h"
#include "platform/graphics/Geometry.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/foundation/Value.h"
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
class Button;
class GestureRecognizer;
class Label;
class WebView;
}

// The detail page of a news or product item: the content server's page in a web view under the header bar, a
// loading cover with an 8-second watchdog, taps on the page's pictures into the photo browser, links into the
// secondary page, a popup to store the item as a favourite (user-defaults "collect") or share it, and, unless
// `styletype` is "yes", a sideways drag of the whole page. Main thread, but the picture-list fetch.
class RQNewsListViewController : public ui::ViewController,
                                 public ui::WebViewDelegate,
                                 public KZPhotoBrowserDelegate,
                                 public ui::GestureRecognizerDelegate,
                                 public kits::ShareViewDelegate {
public:
    RQNewsListViewController(CreateKey key, std::string URLString, int style, foundation::Value conDic, std::string titile);
    // initWithString:style:conDic:titile: — the page address (with its query), the style, the row and the title.
    static std::shared_ptr<RQNewsListViewController> create(std::string URLString, int style, foundation::Value conDic,
        std::string titile);

    const std::string& URLString() const { return m_urlstring; }
    int style() const { return m_style; }
    const foundation::Value& conDic() const { return m_contentDic; }
    const std::string& titile() const { return m_titileLab; }
    const std::string& styletype() const { return m_styletype; }
    void setStyletype(std::string styletype) { m_styletype = std::move(styletype); }

    std::shared_ptr<ui::WebView> aWebView() const;
    const foundation::UrlRequest& newsRequest() const;
    const std::vector<std::string>& imgConArray() const { return m_pictures.imgConArray; }
    const std::vector<std::string>& titleArray() const { return m_pictures.titleArray; }
    int numId() const { return m_numId; }
    std::uint8_t isReload() const;
    std::shared_ptr<WebLoadingCover> aCurrentView() const;
    std::shared_ptr<ui::View> moreView() const { return m_moreView.lock(); }
    std::uint8_t IsShowMoreview() const { return m_IsShowMoreview; }

    // The favourites of `userName` in the store, by row id text.
    static foundation::Value storedFavourites(const std::string& userName);
    // MD5 of the text's UTF-8 bytes as 32 lower-case hex digits.
    static std::string md5(const std::string& text);

    void viewDidLoad() override;

    void webViewInformation();
    void goUpView();
    void goMore();
    void collect();
    void share();
    void OnDrag(ui::GestureRecognizer& recognizer);
    void less();
    void greater();
    void tap(ui::GestureRecognizer& recognizer);

    bool shouldStartLoadWithRequest(ui::WebView& webView, const foundation::UrlRequest& request,
        ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    unsigned numberOfPhotosInPhotoBrowser(KZPhotoBrowser& browser) override;
    std::shared_ptr<KZPhotoProtocol> photoAtIndex(KZPhotoBrowser& browser, unsigned index) override;

    kits::ShareContent willPublishContent(kits::ShareContent content, kits::ShareType type) override;

private:
    void buildHeader(double height);
    void buildMoreView();
    graphics::Rect restingFrame() const;

    std::string m_urlstring;
    int m_style = 0;
    foundation::Value m_contentDic;
    std::string m_titileLab;
    std::string m_styletype;

    std::shared_ptr<CoveredWebPage> m_page;
    WebPictureList m_pictures;
    std::vector<std::shared_ptr<KZPhoto>> m_imagePhoto;
    int m_numId = 0;
    std::weak_ptr<ui::View> m_moreView;
    std::weak_ptr<ui::Button> m_collectBtn;
    std::weak_ptr<ui::Label> m_collectLabel;
    std::uint8_t m_IsShowMoreview = 1;
    graphics::Point m_beginPoint;
};
