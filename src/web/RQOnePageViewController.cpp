#include "web/RQOnePageViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "navigation/FirstTabLayout.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "photos/KZPhoto.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Color.h"
#include "platform/kits/ProgressHud.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "web/ShareFlow.h"
#include "web/WebLoadingCover.h"
#include "web/WebPageHeader.h"
#include "web/WebPageRules.h"

using foundation::describe;
using graphics::Rect;

namespace {

constexpr int headerTag = 1000;
constexpr int webViewTag = 1001;

// Appearances of one-page screens, all of them, for the whole run.
int s_appearanceCount = 0;

bool isFourInch() { return ui::Device::current().screenMode() == ui::ScreenMode::Size640x1136; }

}

RQOnePageViewController::RQOnePageViewController(CreateKey key, std::string URLString, std::string planId, int otherId,
    std::string titile)
    : ViewController(key)
    , m_URLString(std::move(URLString))
    , m_webType(std::move(planId))
    , m_otherId(otherId)
    , m_titileLab(std::move(titile))
{
}

RQOnePageViewController::~RQOnePageViewController() { foundation::RunLoop::main().cancelPreviousPerformRequests(this); }

std::shared_ptr<RQOnePageViewController> RQOnePageViewController::create(std::string URLString, std::string planId,
    int otherId, std::string titile)
{
    return make<RQOnePageViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
}

void RQOnePageViewController::resetAppearanceCount() { s_appearanceCount = 0; }

void RQOnePageViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    kits::ProgressHud::showWithStatus("");
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    view()->setBackgroundColor(graphics::Color(0.94, 0.94, 0.94, 1));

    std::weak_ptr<ViewController> weak = weak_from_this();
    auto me = std::static_pointer_cast<RQOnePageViewController>(shared_from_this());
    double top = WebPageHeader::buttonTop();
    auto header = WebPageHeader::create("back.png", [weak] {
        if (auto page = self<RQOnePageViewController>(weak))
            page->goUpView();
    }, m_titileLab);
    header.view->setTag(headerTag);
    header.logo->setHidden(isBuilt());
    if (header.title)
        header.title->setHidden(!isBuilt());
    view()->addSubview(header.view);

    auto webView = ui::WebView::create({ 0, WebPageHeader::height(), 320, isFourInch() ? 478.0 : 390.0 });
    webView->setTag(webViewTag);
    m_webView = webView;
    webViewInformation();

    if (!isBuilt()) {
        header.addShareAndReload(top, top + 2, [weak] {
            if (auto page = self<RQOnePageViewController>(weak))
                page->shareBtn();
        }, [weak] {
            if (auto page = self<RQOnePageViewController>(weak))
                page->buyibanaN();
        });
        m_reloadButton = header.reload;
        m_indicator = header.indicator;
    }

    webView->setBackgroundColor(graphics::Color::clear());
    webView->scrollView()->setShowsVerticalScrollIndicator(true);
    webView->scrollView()->setShowsHorizontalScrollIndicator(false);
    webView->setDelegate(me);
    webView->setOpaque(false);
    for (const auto& subview : webView->subviews()) {
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(subview.get()))
            scroll->setBounces(false);
    }
    view()->addSubview(webView);

    if (isBuilt()) {
        WebLoadingCover::Layout layout;
        layout.frame = webView->frame();
        layout.spinnerY = isFourInch() ? 248 : 160;
        layout.reloadY = isFourInch() ? 228 : 140;
        layout.outOfSight = { 0, isFourInch() ? -568.0 : -480.0, 320, isFourInch() ? 478.0 : 390.0 };
        auto cover = WebLoadingCover::create(layout, [weak] {
            if (auto page = self<RQOnePageViewController>(weak))
                page->reloadAgain();
        });
        view()->addSubview(cover);
        m_cover = cover;
    }

    // Drags on this screen stay here instead of reaching the side-menu container.
    webView->addGestureRecognizer(ui::PanGestureRecognizer::create());
    header.view->addGestureRecognizer(ui::PanGestureRecognizer::create());
    auto idle = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto page = self<RQOnePageViewController>(weak))
            page->tap(recognizer);
    });
    idle->setDelegate(me);
    view()->addGestureRecognizer(idle);
}

void RQOnePageViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto delegate = AppDelegate::shared();
    if (!delegate || delegate->HomePageType() != "onepage")
        return;
    FirstTabLayout::place(view()->viewWithTag(headerTag), view()->viewWithTag(webViewTag), ++s_appearanceCount == 1);
}

void RQOnePageViewController::webViewInformation()
{
    auto webView = m_webView.lock();
    if (!webView)
        return;
    std::string address = m_URLString;
    if (isBuilt()) {
        bool small = ui::Device::current().screenMode() == ui::ScreenMode::Size640x960;
        address += small ? "&width=640&height=960" : "&width=320&height=480";
    } else {
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_urlclick = foundation::NotificationCenter::defaultCenter().addObserver("urlclick", nullptr,
            [weak](const foundation::Notification& notification) {
                if (auto page = self<RQOnePageViewController>(weak))
                    page->getUrl(notification);
            });
    }
    webView->setScalesPageToFit(true);
    m_request = foundation::UrlRequest::withUrl(address);
    webView->loadRequest(m_request);

    if (isBuilt()) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        foundation::Thread::detach([weak, address] {
            auto pictures = WebPictureList::fetch(address);
            foundation::RunLoop::main().post([weak, pictures = std::move(pictures)]() mutable {
                if (auto page = self<RQOnePageViewController>(weak))
                    page->m_pictures = std::move(pictures);
            });
        });
    }
}

void RQOnePageViewController::getUrl(const foundation::Notification& notification)
{
    auto webView = m_webView.lock();
    if (!webView)
        return;
    webView->loadRequest(foundation::UrlRequest::withUrl("about:blank"));
    m_request = foundation::UrlRequest::withUrl(describe(notification.object));
    webView->loadRequest(m_request);
}

void RQOnePageViewController::goUpView()
{
    auto protector = shared_from_this();
    auto webView = m_webView.lock();
    if (webView && webView->canGoBack()) {
        webView->goBack();
    } else {
        if (auto* navigation = navigationController())
            navigation->popViewControllerAnimated(true);
        if (auto tabs = varexTabBarController(*this))
            tabs->setSelectedIndex(0);
    }
    kits::ProgressHud::dismiss();
}

void RQOnePageViewController::shareBtn()
{
    ShareFlow::sharePage(m_webTitle, "onepagedownloadaddress", *view(),
        std::static_pointer_cast<RQOnePageViewController>(shared_from_this()));
}

kits::ShareContent RQOnePageViewController::willPublishContent(kits::ShareContent content, kits::ShareType)
{
    return ShareFlow::withSiteAddress(std::move(content), "");
}

void RQOnePageViewController::buyibanaN()
{
    if (auto webView = m_webView.lock())
        webView->reload();
}

void RQOnePageViewController::webViewDidStartLoad(ui::WebView& webView)
{
    webView.setUserInteractionEnabled(false);
    if (!isBuilt()) {
        webView.setScalesPageToFit(true);
        WebPageHeader::showLoading(m_reloadButton, m_indicator, true);
        return;
    }
    if (ui::isNewIOS())
        webView.setScalesPageToFit(false);
    if (auto cover = m_cover.lock())
        cover->loadStarted(m_webView);
}

void RQOnePageViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    auto protector = shared_from_this();
    webView.setUserInteractionEnabled(true);
    m_webTitle = webView.stringByEvaluatingJavaScriptFromString("document.title");
    if (isBuilt()) {
        if (auto cover = m_cover.lock())
            cover->loadFinished();
    } else {
        if (auto indicator = m_indicator.lock())
            indicator->stopAnimating();
        WebPageHeader::showLoading(m_reloadButton, m_indicator, false);
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    foundation::RunLoop::main().performAfterDelay(this, 1.0, [weak] {
        if (auto page = self<RQOnePageViewController>(weak))
            page->show();
    });
    webView.stringByEvaluatingJavaScriptFromString(WebPageRules::createJavaScript());
}

void RQOnePageViewController::didFailLoadWithError(ui::WebView&, const foundation::Error&)
{
    // A configured page that failed offers its reload button again, as the secondary page does; the built kind
    // has its watchdog instead.
    if (!isBuilt())
        WebPageHeader::showLoading(m_reloadButton, m_indicator, false);
}

std::uint8_t RQOnePageViewController::isReload() const
{
    auto cover = m_cover.lock();
    return cover ? cover->isReload() : 0;
}

void RQOnePageViewController::reloadWeb()
{
    if (auto cover = m_cover.lock())
        cover->reloadWeb(m_webView.lock().get());
}

void RQOnePageViewController::reloadAgain()
{
    if (auto cover = m_cover.lock())
        cover->showSpinner();
    if (auto webView = m_webView.lock())
        webView->loadRequest(m_request);
}

void RQOnePageViewController::show()
{
    kits::ProgressHud::dismiss();
    if (auto cover = m_cover.lock())
        cover->moveOutOfSight();
}

bool RQOnePageViewController::shouldStartLoadWithRequest(ui::WebView&, const foundation::UrlRequest& request,
    ui::WebViewNavigationType type)
{
    auto protector = shared_from_this();
    if (isBuilt()) {
        if (auto tapped = WebPageRules::tappedPicture(request.url)) {
            m_pictures.openBrowser(*tapped, m_numId, m_imagePhoto,
                std::static_pointer_cast<RQOnePageViewController>(shared_from_this()), navigationController());
        }
    }
    return WebPageRules::followLinkRule(request, type, navigationController());
}

unsigned RQOnePageViewController::numberOfPhotosInPhotoBrowser(KZPhotoBrowser&)
{
    return static_cast<unsigned>(m_imagePhoto.size());
}

std::shared_ptr<KZPhotoProtocol> RQOnePageViewController::photoAtIndex(KZPhotoBrowser&, unsigned index)
{
    return index < m_imagePhoto.size() ? m_imagePhoto[index] : nullptr;
}

void RQOnePageViewController::tap(ui::GestureRecognizer&) { foundation::Log::write("tap:"); }
