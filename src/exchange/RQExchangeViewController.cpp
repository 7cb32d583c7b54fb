/*
 * Shows the exchange-centre web page below a logo header with pull-to-refresh, and decides each
 * navigation itself. Photo-list addresses open a KZPhotoBrowser sliding over the window, the
 * centre page loads, and the add and reply pages open the composer instead. Addresses are matched
 * against the server base from the app delegate after both are brought to the engine's normal
 * form. The load callbacks keep m_loading in step for the refresh header, and the photo browser
 * reads its pictures back from m_imagePhoto through the data-source methods.
 */
#include "exchange/RQExchangeViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "exchange/ECCenterViewController.h"
#include "exchange/ExchangePhotoList.h"
#include "navigation/HeaderBackButton.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kits/PullToRefreshHeader.h"
#include "platform/kits/RefreshDateFormatter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "web/CoveredWebPage.h"
#include "web/WebPageHeader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

using foundation::describe;
using foundation::Value;
using graphics::Color;
using graphics::Rect;

namespace {

// With no app delegate this is whatever describe gives for an empty Value, and the page addresses
// are built on that text.
std::string pageBase()
{
    auto delegate = AppDelegate::shared();
    return describe(delegate ? delegate->XMLDict()["phoneipaddress"] : Value());
}

std::optional<int> portOrDefault(const foundation::Url& url)
{
    if (url.port())
        return url.port();
    if (foundation::equalIgnoringAsciiCase(url.scheme(), "http"))
        return 80;
    if (foundation::equalIgnoringAsciiCase(url.scheme(), "https"))
        return 443;
    return std::nullopt;
}

// An address as the engine loads it: what is not allowed in a URL escaped, and its "." and ".." segments resolved.
std::optional<foundation::Url> asTheEngineReadsIt(const std::string& address)
{
    // Escaping first lets create accept addresses with spaces or other disallowed characters.
    // Resolving the address against itself is what drops the dot segments, and an address create
    // rejects gives nothing.
    std::string escaped = foundation::percentEscapeUrl(address);
    auto url = foundation::Url::create(escaped);
    return url ? foundation::Url::resolve(*url, escaped) : std::nullopt;
}

// Whether `address` is the page `page` below `base`, whatever its query. The engine hands addresses over in its
// normal form (lower-case scheme and host, no default port, escaped, no dot segments), so the page's address is
// brought to that form and compared part by part.
bool isPageBelow(const std::string& address, const std::string& base, std::string_view page)
{
    auto url = asTheEngineReadsIt(address);
    auto wanted = asTheEngineReadsIt(base + std::string(page));
    return url && wanted && foundation::equalIgnoringAsciiCase(url->scheme(), wanted->scheme())
        && foundation::equalIgnoringAsciiCase(url->host(), wanted->host()) && portOrDefault(*url) == portOrDefault(*wanted)
        && url->user() == wanted->user() && url->percentEncodedPath() == wanted->percentEncodedPath();
}

// The text after the first "?" up to the next "?" or the end; none without a "?".
std::optional<std::string> queryOf(const std::string& address)
{
    // For example, "p?x=1?y=2" gives "x=1", and "p?" gives an empty text, which still counts as a
    // query.
    auto mark = address.find('?');
    if (mark == std::string::npos)
        return std::nullopt;
    auto end = address.find('?', mark + 1);
    return address.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
}

}

RQExchangeViewController::RQExchangeViewController(CreateKey key, std::string URLString, int otherId, std::string bid)
    : ViewController(key)
    , m_URLString(std::move(URLString))
    , m_otherId(otherId)
    , m_bId(std::move(bid))
{
}

std::shared_ptr<RQExchangeViewController> RQExchangeViewController::create(std::string URLString, int otherId,
    std::string bid)
{
    return make<RQExchangeViewController>(std::move(URLString), otherId, std::move(bid));
}

// Takes the value after the query's first "=": "Replay.aspx?id=42" gives "42". "?id=" gives an
// empty id, which still opens the composer, while a query with no "=" gives nothing.
std::optional<std::string> RQExchangeViewController::replyId(const std::string& address)
{
    auto query = queryOf(address);
    if (!query)
        return std::nullopt;
    auto first = query->find('=');
    if (first == std::string::npos)
        return std::nullopt;
    auto second = query->find('=', first + 1);
    return query->substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

void RQExchangeViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The page draws its own header, so the navigation bar stays hidden.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    view()->setBackgroundColor(Color(0.94, 0.94, 0.94, 1));

    // The 20-point taller header on newer systems matches the 20 and 10 point offsets buildHeader
    // gives the back button and the logo.
    double headerHeight = ui::isNewIOS() ? 55 : 35;
    buildHeader(headerHeight);

    auto me = std::static_pointer_cast<RQExchangeViewController>(shared_from_this());
    bool fourInch = ui::isFourInch();
    // The cover sits one screen height (568 or 480) above the top, so it starts out of sight.
    m_page = CoveredWebPage::create({
        .frame = { 0, headerHeight, 320, fourInch ? 498.0 : 410.0 },
        .bounces = true,
        .coverOutOfSight = fourInch ? Rect { 0, -568, 320, 478 } : Rect { 0, -480, 320, 390 },
        .dismissesHud = false,
    });
    auto webView = m_page->build(*view(), me);
    // Scroll events come here so they can be passed on to the refresh header.
    webView->scrollView()->setDelegate(me);
    m_page->open(foundation::UrlRequest::withUrl(m_URLString));

    // m_refreshHeader is weak and the scroll view owns the header, so one is added only when none
    // is alive.
    if (!m_refreshHeader.lock()) {
        auto& scroll = *webView->scrollView();
        double height = scroll.bounds().height();
        // Placed one scroll-view height above the content, where a downward pull brings it into
        // view.
        auto header = kits::PullToRefreshHeader::create({ 0, -height, scroll.frame().width(), height });
        header->setDelegate(me);
        scroll.addSubview(header);
        header->refreshLastUpdatedDate();
        m_refreshHeader = header;
    }

    std::weak_ptr<ViewController> weak = weak_from_this();
    // Drags on the page and the header stay here instead of reaching the side-menu container.
    webView->addGestureRecognizer(ui::PanGestureRecognizer::create());
    // The front subview is the header bar, which buildHeader added before the page was built.
    if (!view()->subviews().empty())
        view()->subviews().front()->addGestureRecognizer(ui::PanGestureRecognizer::create());
    // Covers the whole view and reaches the controller only through a weak pointer; tap just logs.
    auto idle = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto page = app::self<RQExchangeViewController>(weak))
            page->tap(recognizer);
    });
    idle->setDelegate(me);
    view()->addGestureRecognizer(idle);
}

void RQExchangeViewController::buildHeader(double height)
{
    bool newIOS = ui::isNewIOS();
    auto header = WebPageHeader::bar("back.png", height);

    // Only otherId 1 gets a back button, and it pops this page.
    if (m_otherId == 1) {
        HeaderBackButton::add(*header, newIOS ? 20 : 0)
            ->addTarget(weak_from_this(), &RQExchangeViewController::goUpView, ui::ControlEvent::TouchUpInside);
    }

    auto logo = ui::ImageView::create(graphics::Image::named("logo.png"));
    logo->setCenter({ header->center().x, header->center().y + (newIOS ? 10 : 0) });
    header->addSubview(logo);
    view()->addSubview(header);
}

void RQExchangeViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto delegate = AppDelegate::shared();
    // Comparing as optionals means a missing backType never reloads; only exactly "yes" does.
    if (delegate && delegate->backType() == std::optional<std::string>("yes"))
        loadPage();
}

void RQExchangeViewController::loadPage()
{
    // Before viewDidLoad there is no page, and nothing happens.
    if (m_page)
        m_page->reopen();
}

void RQExchangeViewController::goUpView()
{
    // Holds this controller alive while popping drops the navigation stack's reference to it.
    auto protector = shared_from_this();
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void RQExchangeViewController::webViewDidStartLoad(ui::WebView& webView)
{
    m_page->loadStarted(webView);
    m_loading = true;
}

void RQExchangeViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    // The same guard keeps the controller alive through callbacks that may release it.
    auto protector = shared_from_this();
    m_page->loadFinished(webView);
    m_loading = false;
    // Both finish and failure tell the header that loading is over, so a pull-to-refresh ends
    // either way.
    if (auto header = m_refreshHeader.lock())
        header->dataSourceDidFinishLoading(*webView.scrollView());
}

void RQExchangeViewController::didFailLoadWithError(ui::WebView& webView, const foundation::Error& error)
{
    auto protector = shared_from_this();
    foundation::Log::log("exchange page failed: ", error.localizedDescription);
    m_page->loadFailed();
    m_loading = false;
    if (auto header = m_refreshHeader.lock())
        header->dataSourceDidFinishLoading(*webView.scrollView());
}

// Both give null until viewDidLoad has built the page.
std::shared_ptr<ui::WebView> RQExchangeViewController::webView() const { return m_page ? m_page->webView() : nullptr; }

std::shared_ptr<WebLoadingCover> RQExchangeViewController::loadingCover() const { return m_page ? m_page->cover() : nullptr; }

void RQExchangeViewController::tap(ui::GestureRecognizer&) { foundation::Log::write("exchange page: pan"); }

bool RQExchangeViewController::shouldStartLoadWithRequest(ui::WebView&, const foundation::UrlRequest& request,
    ui::WebViewNavigationType)
{
    auto protector = shared_from_this();
    const std::string& address = request.url;
    // Photo-list addresses never load; they open the browser instead.
    if (ExchangePhotoList::isPhotoList(address)) {
        openPhotoList(address);
        return false;
    }
    std::string base = pageBase();
    if (isPageBelow(address, base, "/ExchangeCenter.aspx"))
        return true;
    if (isPageBelow(address, base, "/Add.aspx")) {
        openComposer("add", "");
    } else if (isPageBelow(address, base, "/Replay.aspx")) {
        // A reply needs the id of the post it answers; a link without one opens nothing.
        if (auto id = replyId(address))
            openComposer("replay", *id);
    }
    // Every address that is not the centre page stays unloaded, including add, reply and unknown
    // links.
    return false;
}

void RQExchangeViewController::openPhotoList(const std::string& address)
{
    // The browser still over the window goes first, or its view would stay there with nothing behind it.
    if (auto shown = m_photoBrowser)
        shown->goHome();
    m_photoBrowser = nullptr;

    // A malformed address gives an empty list, and the browser then opens with no photos.
    const auto list = ExchangePhotoList::read(address);
    m_imgConArray = list.pictures.imgConArray;
    m_imagePhoto = list.pictures.photos();
    // Without a match the start index stays as the previous list left it.
    if (list.startIndex)
        m_numId = *list.startIndex;

    auto browser = KZPhotoBrowser::create(std::static_pointer_cast<RQExchangeViewController>(shared_from_this()));
    browser->setNumID(m_numId);
    browser->setDisplayActionButton(true);
    auto delegate = AppDelegate::shared();
    auto window = delegate ? delegate->window() : nullptr;
    // Without a window nothing is shown: m_photoBrowser stays null and the new browser is released
    // on return.
    if (!window)
        return;
    double height = ui::isFourInch() ? 568 : 480;
    // The browser starts one screen width (320) to the right and slides to x 0 over 0.3 seconds.
    browser->view()->setFrame({ 320, 0, 320, height });
    browser->layOver(*window);
    std::weak_ptr<ui::View> shown = browser->view();
    ui::View::animate(0.3, [shown, height] {
        if (auto view = shown.lock())
            view->setFrame({ 0, 0, 320, height });
    });
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<KZPhotoBrowser> weakBrowser = browser;
    // Clears the member only if it still holds this browser, so a replaced browser closing late
    // leaves the newer one in place.
    browser->onClosed = [weak, weakBrowser] {
        auto page = app::self<RQExchangeViewController>(weak);
        if (page && page->m_photoBrowser == weakBrowser.lock())
            page->m_photoBrowser = nullptr;
    };
    m_photoBrowser = std::move(browser);
}

void RQExchangeViewController::openComposer(const std::string& type, const std::string& replyId)
{
    // All three values are set before presenting; an add passes an empty reply id.
    auto composer = ECCenterViewController::create();
    composer->setSelftype(type);
    composer->setSelfid(replyId);
    composer->setBid(m_bId);
    presentViewController(composer, true);
    // Hides the tab bar with animation when a tab bar controller is found.
    if (auto tabs = varexTabBarController(*this))
        tabs->hidesTabBar(true, true);
}

void RQExchangeViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (auto header = m_refreshHeader.lock())
        header->scrollViewDidScroll(scrollView);
}

void RQExchangeViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    if (auto header = m_refreshHeader.lock())
        header->scrollViewDidEndDragging(scrollView);
}

// The end of a scrolling animation is passed on as the end of a drag.
void RQExchangeViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    if (auto header = m_refreshHeader.lock())
        header->scrollViewDidEndDragging(scrollView);
}

void RQExchangeViewController::didTriggerRefresh(kits::PullToRefreshHeader&) { loadPage(); }

// Set when a load starts and cleared when it finishes or fails.
bool RQExchangeViewController::dataSourceIsLoading(kits::PullToRefreshHeader&) { return m_loading; }

std::optional<foundation::Date> RQExchangeViewController::dataSourceLastUpdated(kits::PullToRefreshHeader&)
{
    // The last update is always reported as now.
    return kits::RefreshDateFormatter::now();
}

unsigned RQExchangeViewController::numberOfPhotosInPhotoBrowser(KZPhotoBrowser&)
{
    return static_cast<unsigned>(m_imagePhoto.size());
}

std::shared_ptr<KZPhotoProtocol> RQExchangeViewController::photoAtIndex(KZPhotoBrowser&, unsigned index)
{
    // An index past the list gives null.
    return index < m_imagePhoto.size() ? m_imagePhoto[index] : nullptr;
}
