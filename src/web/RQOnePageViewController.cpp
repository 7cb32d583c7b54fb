/*
 * Shows a one-page screen in two modes chosen by isBuilt(). The built mode shows the title instead
 * of the logo, adds the screen size to the address, parks the loading cover above the screen and
 * opens tapped pictures in the photo browser. The other mode puts share and reload in the header,
 * hands both to the page, and listens for "urlclick" notifications that open a new address. A
 * CoveredWebPage owns the web view and receives each load event. When the home page type is
 * "onepage", viewWillAppear places the header and the web view through FirstTabLayout, using a
 * file-wide appearance count.
 */
#include "web/RQOnePageViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "navigation/FirstTabLayout.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "photos/KZPhoto.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/kits/ProgressHud.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/WebView.h"
#include "web/CoveredWebPage.h"
#include "web/ShareFlow.h"
#include "web/WebLoadingCover.h"
#include "web/WebPageHeader.h"
#include "web/WebPageRules.h"

using foundation::describe;
using graphics::Rect;

namespace {

// viewWillAppear finds the header and the web view by these tags.
constexpr int headerTag = 1000;
constexpr int webViewTag = 1001;

// Appearances of one-page screens, all of them, for the whole run.
int s_appearanceCount = 0;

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

std::shared_ptr<RQOnePageViewController> RQOnePageViewController::create(std::string URLString, std::string planId,
    int otherId, std::string titile)
{
    return make<RQOnePageViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
}

// Once the count is cleared, the next appearance of any one-page screen counts as the first again.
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
        if (auto page = app::self<RQOnePageViewController>(weak))
            page->goUpView();
    }, m_titileLab);
    header.view->setTag(headerTag);
    // Built screens hide the logo and show the title; the title view may be missing, hence the
    // check.
    header.logo->setHidden(isBuilt());
    if (header.title)
        header.title->setHidden(!isBuilt());
    view()->addSubview(header.view);

    if (!isBuilt()) {
        header.addShareAndReload(top, top + 2, [weak] {
            if (auto page = app::self<RQOnePageViewController>(weak))
                page->shareBtn();
        }, [weak] {
            if (auto page = app::self<RQOnePageViewController>(weak))
                page->buyibanaN();
        });
    }

    bool fourInch = ui::isFourInch();
    CoveredWebPage::Configuration configuration {
        .frame = { 0, WebPageHeader::height(), 320, fourInch ? 478.0 : 390.0 },
        .runsImageTapScript = true,
        .keepsTitle = true,
    };
    // Built screens park the cover above the screen (y -568 on four-inch, -480 otherwise). Other
    // screens instead pass the header's reload button and indicator to the page.
    if (isBuilt()) {
        configuration.coverOutOfSight = Rect { 0, fourInch ? -568.0 : -480.0, 320, fourInch ? 478.0 : 390.0 };
    } else {
        configuration.naturalSizeFromIOS7 = false;
        configuration.reloadButton = header.reload;
        configuration.indicator = header.indicator;
    }
    m_page = CoveredWebPage::create(std::move(configuration));
    auto webView = m_page->build(*view(), me);
    // The tag must be set here, because viewWillAppear runs after viewDidLoad and looks the web
    // view up by it.
    webView->setTag(webViewTag);
    // Runs after build, since it opens the address through m_page.
    webViewInformation();

    // Drags on this screen stay here instead of reaching the side-menu container.
    webView->addGestureRecognizer(ui::PanGestureRecognizer::create());
    // The header also gets an action-less pan recognizer, so drags that start there stay on this
    // screen as well.
    header.view->addGestureRecognizer(ui::PanGestureRecognizer::create());
    auto idle = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto page = app::self<RQOnePageViewController>(weak))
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
    // ++s_appearanceCount == 1 is true only for the first appearance of any one-page screen since
    // launch or since the last reset.
    FirstTabLayout::place(view()->viewWithTag(headerTag), view()->viewWithTag(webViewTag), ++s_appearanceCount == 1);
}

void RQOnePageViewController::webViewInformation()
{
    // Before viewDidLoad there is no page: nothing opens and no observer is added.
    if (!m_page)
        return;
    std::string address = m_URLString;
    if (isBuilt()) {
        bool small = ui::Device::current().screenMode() == ui::ScreenMode::Size640x960;
        // On a 640x960 screen mode the address gains "&width=640&height=960"; otherwise it gains
        // 320 and 480.
        address += small ? "&width=640&height=960" : "&width=320&height=480";
    } else {
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The observer's token is kept in m_urlclick, and its closure holds only a weak pointer,
        // so a notification after the controller is gone does nothing.
        m_urlclick = foundation::NotificationCenter::defaultCenter().addObserver("urlclick", nullptr,
            [weak](const foundation::Notification& notification) {
                if (auto page = app::self<RQOnePageViewController>(weak))
                    page->getUrl(notification);
            });
    }
    m_page->open(foundation::UrlRequest::withUrl(address));

    if (isBuilt()) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The picture list is fetched only in built mode, which is also the only mode in which
        // shouldStartLoadWithRequest looks for picture taps.
        WebPictureList::fetchInBackground(address, [weak](WebPictureList pictures) {
            if (auto page = app::self<RQOnePageViewController>(weak))
                page->m_pictures = std::move(pictures);
        });
    }
}

void RQOnePageViewController::getUrl(const foundation::Notification& notification)
{
    auto webView = this->webView();
    if (!webView)
        return;
    // The current page gives way to a blank one before the address taken from the notification
    // object (through describe) opens through the page.
    webView->loadRequest(foundation::UrlRequest::withUrl("about:blank"));
    m_page->open(foundation::UrlRequest::withUrl(describe(notification.object)));
}

void RQOnePageViewController::goUpView()
{
    auto protector = shared_from_this();
    auto webView = this->webView();
    // Back walks the web history first. Only when none is left does it pop the screen and, if
    // there is a tab bar controller, select its first tab.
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
    ShareFlow::sharePage(webTitle(), "onepagedownloadaddress", *view(),
        std::static_pointer_cast<RQOnePageViewController>(shared_from_this()));
}

kits::ShareContent RQOnePageViewController::willPublishContent(kits::ShareContent content, kits::ShareType)
{
    return ShareFlow::withSiteAddress(std::move(content), "");
}

void RQOnePageViewController::buyibanaN()
{
    if (m_page)
        m_page->headerReloadTapped();
}

void RQOnePageViewController::webViewDidStartLoad(ui::WebView& webView) { m_page->loadStarted(webView); }

void RQOnePageViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    // Keeps the controller alive through loadFinished, even if something it triggers drops the
    // last other reference.
    auto protector = shared_from_this();
    m_page->loadFinished(webView);
}

void RQOnePageViewController::didFailLoadWithError(ui::WebView&, const foundation::Error&) { m_page->loadFailed(); }

std::shared_ptr<ui::WebView> RQOnePageViewController::webView() const { return m_page ? m_page->webView() : nullptr; }

const foundation::UrlRequest& RQOnePageViewController::currentRequest() const
{
    // A static empty request lets the method return a reference even when there is no page yet.
    static const foundation::UrlRequest none;
    return m_page ? m_page->request() : none;
}

std::shared_ptr<WebLoadingCover> RQOnePageViewController::loadingCover() const { return m_page ? m_page->cover() : nullptr; }

std::uint8_t RQOnePageViewController::isReload() const { return m_page ? m_page->isReload() : 0; }

const std::string& RQOnePageViewController::webTitle() const
{
    static const std::string none;
    return m_page ? m_page->title() : none;
}

bool RQOnePageViewController::shouldStartLoadWithRequest(ui::WebView&, const foundation::UrlRequest& request,
    ui::WebViewNavigationType type)
{
    auto protector = shared_from_this();
    // Picture taps open the browser only on built screens; every request is then left to
    // followLinkRule.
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
    // An index out of range gives nullptr instead of reading past the vector.
    return index < m_imagePhoto.size() ? m_imagePhoto[index] : nullptr;
}

void RQOnePageViewController::tap(ui::GestureRecognizer&) { foundation::Log::write("tap:"); }
