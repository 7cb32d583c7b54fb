/*
 * Shows one web address under a header with back, share and reload buttons, and hands every
 * web-view load event to a CoveredWebPage that owns the web view. viewDidLoad builds the header
 * first and then the page, so that the header's reload button and indicator can go into the page's
 * configuration. The page is then built into this view with this controller as its delegate and
 * opened on the stored address. Back walks the web view's history first and pops the navigation
 * stack only when no history is left.
 */
#include "web/DFOnepageViewController.h"

#include "app/ScreenSupport.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/graphics/Color.h"
#include "platform/kits/ProgressHud.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "web/CoveredWebPage.h"
#include "web/ShareFlow.h"
#include "web/WebPageHeader.h"

namespace {

constexpr int backButtonTag = 10086;

}

DFOnepageViewController::DFOnepageViewController(CreateKey key, std::string title, std::string webViewURL)
    : ViewController(key)
    , m_title(std::move(title))
    , m_webViewURL(std::move(webViewURL))
{
}

std::shared_ptr<DFOnepageViewController> DFOnepageViewController::create(std::string title, std::string webViewURL)
{
    return make<DFOnepageViewController>(std::move(title), std::move(webViewURL));
}

void DFOnepageViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::white());
    // The empty-status HUD stays up until something dismisses it; goUpView does so when it leaves.
    kits::ProgressHud::showWithStatus("");

    // The header's callbacks live in views that this controller's view owns, so they hold only a
    // weak pointer: a strong one would keep the controller alive through its own subviews, and a
    // tap after it is gone does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto header = WebPageHeader::create("bj.png", [weak] {
        if (auto page = app::self<DFOnepageViewController>(weak))
            page->goUpView();
    });
    header.back->setTag(backButtonTag);
    view()->addSubview(header.view);

    // Both buttons sit two points below the header's standard button top.
    double top = WebPageHeader::buttonTop();
    header.addShareAndReload(top + 2, top + 2, [weak] {
        if (auto page = app::self<DFOnepageViewController>(weak))
            page->shareBtn();
    }, [weak] {
        if (auto page = app::self<DFOnepageViewController>(weak))
            page->buyibanaN();
    });

    // The page starts under the header and is 513 high on a four-inch screen, 425 otherwise;
    // webTitle, which sharing uses, reads the page's title.
    m_page = CoveredWebPage::create({
        .frame = { 0, WebPageHeader::height(), 320, ui::isFourInch() ? 513.0 : 425.0 },
        .bounces = true,
        .scalesPageToFit = false,
        .keepsTitle = true,
        .reloadButton = header.reload,
        .indicator = header.indicator,
    });
    // m_page is assigned before build hands this controller to the web view, which matters because
    // the load callbacks below dereference m_page without a check.
    m_page->build(*view(), std::static_pointer_cast<DFOnepageViewController>(shared_from_this()));
    m_page->open(foundation::UrlRequest::withUrl(m_webViewURL));
}

void DFOnepageViewController::goUpView()
{
    // Popping can drop the navigation stack's reference to this controller during the call; the
    // local shared pointer keeps it alive until the method returns.
    auto protector = shared_from_this();
    auto webView = this->webView();
    if (webView && webView->canGoBack())
        webView->goBack();
    else if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    // The HUD is dismissed whether the page went back in its history or the screen was popped.
    kits::ProgressHud::dismiss();
}

void DFOnepageViewController::shareBtn()
{
    // This controller goes along as the ShareViewDelegate, so willPublishContent is asked for the
    // final content.
    ShareFlow::sharePage(webTitle(), "secondarydownloadaddress", *view(),
        std::static_pointer_cast<DFOnepageViewController>(shared_from_this()));
}

kits::ShareContent DFOnepageViewController::willPublishContent(kits::ShareContent content, kits::ShareType)
{
    return ShareFlow::withSiteAddress(std::move(content), "");
}

void DFOnepageViewController::buyibanaN() { m_page->headerReloadTapped(); }

bool DFOnepageViewController::shouldStartLoadWithRequest(ui::WebView&, const foundation::UrlRequest&,
    ui::WebViewNavigationType)
{
    // Every request is allowed, so links open in place in this web view.
    return true;
}

void DFOnepageViewController::webViewDidStartLoad(ui::WebView& webView) { m_page->loadStarted(webView); }

void DFOnepageViewController::webViewDidFinishLoad(ui::WebView& webView) { m_page->loadFinished(webView); }

void DFOnepageViewController::didFailLoadWithError(ui::WebView&, const foundation::Error&) { m_page->loadFailed(); }

// Before viewDidLoad there is no page and no web view, so this gives nullptr.
std::shared_ptr<ui::WebView> DFOnepageViewController::webView() const { return m_page ? m_page->webView() : nullptr; }

const std::string& DFOnepageViewController::webTitle() const
{
    // A static empty string lets the method return a reference even when there is no page yet.
    static const std::string none;
    return m_page ? m_page->title() : none;
}
