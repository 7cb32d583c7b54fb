#include "web/DFOnepageViewController.h"

#include "app/ScreenSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/graphics/Color.h"
#include "platform/kits/ProgressHud.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "web/ShareFlow.h"
#include "web/WebPageHeader.h"

namespace {

constexpr int backButtonTag = 10086;

bool isFourInch() { return ui::Device::current().screenMode() == ui::ScreenMode::Size640x1136; }

}

DFOnepageViewController::DFOnepageViewController(CreateKey key, std::string title, std::string webViewURL)
    : ViewController(key)
    , m_title(std::move(title))
    , m_webViewURL(std::move(webViewURL))
{
}

DFOnepageViewController::~DFOnepageViewController() { foundation::RunLoop::main().cancelPreviousPerformRequests(this); }

std::shared_ptr<DFOnepageViewController> DFOnepageViewController::create(std::string title, std::string webViewURL)
{
    return make<DFOnepageViewController>(std::move(title), std::move(webViewURL));
}

void DFOnepageViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::white());
    kits::ProgressHud::showWithStatus("");

    std::weak_ptr<ViewController> weak = weak_from_this();
    auto header = WebPageHeader::create("bj.png", [weak] {
        if (auto page = self<DFOnepageViewController>(weak))
            page->goUpView();
    });
    header.back->setTag(backButtonTag);
    view()->addSubview(header.view);

    auto webView = ui::WebView::create({ 0, WebPageHeader::height(), 320, isFourInch() ? 513.0 : 425.0 });
    webView->setBackgroundColor(graphics::Color::clear());
    webView->scrollView()->setShowsVerticalScrollIndicator(true);
    webView->scrollView()->setShowsHorizontalScrollIndicator(false);
    webView->setDelegate(std::static_pointer_cast<DFOnepageViewController>(shared_from_this()));
    webView->setOpaque(false);
    view()->addSubview(webView);
    m_webView = webView;
    webView->loadRequest(foundation::UrlRequest::withUrl(m_webViewURL));

    double top = WebPageHeader::buttonTop();
    header.addShareAndReload(top + 2, top + 2, [weak] {
        if (auto page = self<DFOnepageViewController>(weak))
            page->shareBtn();
    }, [weak] {
        if (auto page = self<DFOnepageViewController>(weak))
            page->buyibanaN();
    });
    m_reloadButton = header.reload;
    m_indicator = header.indicator;
}

void DFOnepageViewController::goUpView()
{
    auto protector = shared_from_this();
    auto webView = m_webView.lock();
    if (webView && webView->canGoBack())
        webView->goBack();
    else if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    kits::ProgressHud::dismiss();
}

void DFOnepageViewController::shareBtn()
{
    ShareFlow::sharePage(m_webTitle, "secondarydownloadaddress", *view(),
        std::static_pointer_cast<DFOnepageViewController>(shared_from_this()));
}

kits::ShareContent DFOnepageViewController::willPublishContent(kits::ShareContent content, kits::ShareType)
{
    return ShareFlow::withSiteAddress(std::move(content), "");
}

void DFOnepageViewController::buyibanaN()
{
    if (auto webView = m_webView.lock())
        webView->reload();
}

void DFOnepageViewController::show() { kits::ProgressHud::dismiss(); }

bool DFOnepageViewController::shouldStartLoadWithRequest(ui::WebView&, const foundation::UrlRequest&,
    ui::WebViewNavigationType)
{
    return true;
}

void DFOnepageViewController::webViewDidStartLoad(ui::WebView& webView)
{
    if (ui::isNewIOS())
        webView.setScalesPageToFit(false);
    webView.setUserInteractionEnabled(false);
    WebPageHeader::showLoading(m_reloadButton, m_indicator, true);
}

void DFOnepageViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    webView.setUserInteractionEnabled(true);
    m_webTitle = webView.stringByEvaluatingJavaScriptFromString("document.title");
    WebPageHeader::showLoading(m_reloadButton, m_indicator, false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    foundation::RunLoop::main().performAfterDelay(this, 1.0, [weak] {
        if (auto page = self<DFOnepageViewController>(weak))
            page->show();
    });
}

void DFOnepageViewController::didFailLoadWithError(ui::WebView&, const foundation::Error&)
{
    WebPageHeader::showLoading(m_reloadButton, m_indicator, false);
}
