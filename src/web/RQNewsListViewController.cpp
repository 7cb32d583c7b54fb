/*
 * Runs a news or product detail screen. viewDidLoad hides the navigation bar and builds the
 * header, a CoveredWebPage that owns the web view and its loading cover, the optional drag
 * recognizers and a popup parked above the screen; webViewInformation then opens the address with
 * the screen size added and fetches the page's picture list in the background. Web-view load
 * events go to m_page, a picture tap found by WebPageRules opens the photo browser, and
 * followLinkRule decides every navigation. The popup's actions store the row as a favourite under
 * the user's name or share it. Dragging moves the whole view sideways, after which it slides back
 * or slides out.
 */
#include "web/RQNewsListViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenSupport.h"
#include "navigation/HeaderBackButton.h"
#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kits/ProgressHud.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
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
using foundation::Dictionary;
using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {

constexpr int notLoggedInAlertTag = 8888;

// Only the exact stored text "yes" counts as logged in; a missing key or any other text counts as
// logged out.
bool loggedIn() { return foundation::UserDefaults::standard().stringForKey("loginSuccess") == std::optional<std::string>("yes"); }

// A missing user name becomes empty text, so its favourites are keyed under the empty name.
std::string userName() { return foundation::UserDefaults::standard().stringForKey("username").value_or(""); }

// The favourites store takes property-list values only: a JSON null is kept as the empty text.
Value storable(const Value& value)
{
    // Works recursively: null becomes "", arrays and dictionaries are rebuilt item by item, and
    // every other value passes through unchanged; for example {"id":5,"title":null} becomes
    // {"id":5,"title":""}.
    if (value.isNull())
        return Value("");
    if (const auto* list = value.array()) {
        foundation::Array copy;
        for (const auto& item : *list)
            copy.push_back(storable(item));
        return Value(std::move(copy));
    }
    if (const auto* dictionary = value.dictionary()) {
        Dictionary copy;
        for (const auto& [key, item] : *dictionary) {
            // Absent entries are dropped rather than stored.
            if (!item.isAbsent())
                copy.set(key, storable(item));
        }
        return Value(std::move(copy));
    }
    return value;
}

}

RQNewsListViewController::RQNewsListViewController(CreateKey key, std::string URLString, int style,
    Value conDic, std::string titile)
    : ViewController(key)
    , m_urlstring(std::move(URLString))
    , m_style(style)
    , m_contentDic(std::move(conDic))
    , m_titileLab(std::move(titile))
{
    setTitle(m_titileLab);
}

std::shared_ptr<RQNewsListViewController> RQNewsListViewController::create(std::string URLString, int style,
    Value conDic, std::string titile)
{
    return make<RQNewsListViewController>(std::move(URLString), style, std::move(conDic), std::move(titile));
}

std::string RQNewsListViewController::md5(const std::string& text) { return foundation::md5Hex(text); }

Value RQNewsListViewController::storedFavourites(const std::string& name)
{
    // A missing store or a missing user need not give a dictionary, so callers check dictionary()
    // before reading it.
    return foundation::UserDefaults::standard().objectForKey("collect")[name];
}

Rect RQNewsListViewController::restingFrame() const
{
    // The frame the whole view returns to after a drag: 20 points down on newer systems, and 535
    // high on four-inch screens or 447 otherwise.
    return { 0, ui::isNewIOS() ? 20.0 : 0.0, 320, ui::isFourInch() ? 535.0 : 447.0 };
}

void RQNewsListViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    kits::ProgressHud::showWithStatus("");
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    view()->setBackgroundColor(Color::white());

    bool newIOS = ui::isNewIOS();
    // The header is 20 points taller on newer systems, and the web page starts just under it.
    double headerHeight = newIOS ? 55 : 35;
    buildHeader(headerHeight);

    auto me = std::static_pointer_cast<RQNewsListViewController>(shared_from_this());
    bool fourInch = ui::isFourInch();
    // The cover's out-of-sight rectangle lies above the screen; on a newer-system four-inch device
    // its y is -480 - 88 = -568.
    m_page = CoveredWebPage::create({
        .frame = { 0, headerHeight, 320, fourInch ? 498.0 : 410.0 },
        .coverOutOfSight = Rect { 0, -(newIOS ? 480.0 : 460.0) - (fourInch ? 88.0 : 0.0), 320, fourInch ? 478.0 : 390.0 },
        .runsImageTapScript = true,
    });
    // The page must exist before webViewInformation runs, because that method opens its address
    // through m_page.
    auto webView = m_page->build(*view(), me);
    webViewInformation();
    auto cover = m_page->cover();

    std::weak_ptr<ViewController> weak = weak_from_this();
    // styletype is read only here, so it must be set before the view loads to turn off the
    // sideways drag.
    if (m_styletype != "yes") {
        auto drag = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
            if (auto page = app::self<RQNewsListViewController>(weak))
                page->OnDrag(recognizer);
        });
        drag->setMinimumNumberOfTouches(1);
        drag->setMaximumNumberOfTouches(2);
        drag->setDelegate(me);
        webView->addGestureRecognizer(drag);
        // Recognizers with no action on the first subview and on the cover take pans that start
        // there, so those pans do not move the page.
        if (!view()->subviews().empty())
            view()->subviews().front()->addGestureRecognizer(ui::PanGestureRecognizer::create());
        cover->addGestureRecognizer(ui::PanGestureRecognizer::create());
    }

    // The popup is added after the web page, so it sits above it.
    buildMoreView();

    auto idle = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto page = app::self<RQNewsListViewController>(weak))
            page->tap(recognizer);
    });
    idle->setDelegate(me);
    view()->addGestureRecognizer(idle);
}

void RQNewsListViewController::buildHeader(double height)
{
    bool newIOS = ui::isNewIOS();
    auto header = WebPageHeader::bar("back.png", height);

    HeaderBackButton::add(*header, newIOS ? 20 : 0)
        ->addTarget(weak_from_this(), &RQNewsListViewController::goUpView, ui::ControlEvent::TouchUpInside);

    auto title = ui::Label::create({ 60, newIOS ? 10.0 : 0.0, 230, newIOS ? 55.0 : 35.0 });
    title->setText(m_titileLab);
    title->setFont(Font::named("Helvetica-Bold", 18));
    title->setTextColor(Color::white());
    title->setBackgroundColor(Color::clear());
    header->addSubview(title);

    auto more = ui::Button::create({ 280, newIOS ? 20.0 : 0.0, 40, 35 });
    more->setBackgroundImage(graphics::Image::named("fenxwu.png"), ui::ControlState::Normal);
    more->addTarget(weak_from_this(), &RQNewsListViewController::goMore, ui::ControlEvent::TouchUpInside);
    header->addSubview(more);

    view()->addSubview(header);
}

void RQNewsListViewController::buildMoreView()
{
    bool withCollect = false;
    if (auto delegate = AppDelegate::shared()) {
        for (const auto& entry : delegate->bartitle())
            withCollect |= entry["type"].textOr("") == "UserManage";
    }
    auto more = ui::View::create({ 245, -200, 70, 83 });
    more->setBackgroundColor(Color::white());
    // The lambda returns the button and label so that the collect row can be kept, weakly, for
    // goMore to grey out.
    auto item = [&](double y, const char* picture, const char* text, void (RQNewsListViewController::*action)()) {
        auto button = ui::Button::create({ 5, y, 65, 40 });
        button->setImage(graphics::Image::named(picture), ui::ControlState::Normal);
        button->addTarget(weak_from_this(), action, ui::ControlEvent::TouchUpInside);
        more->addSubview(button);
        auto label = ui::Label::create({ 25, y, 65, 40 });
        label->setText(text);
        label->setFont(Font::systemFont(14));
        label->setBackgroundColor(Color::clear());
        more->addSubview(label);
        return std::make_pair(button, label);
    };
    auto separator = ui::View::create({ 0, 41, 65, 1.4 });
    separator->setBackgroundColor(Color(220.0 / 256, 217.0 / 256, 217.0 / 256, 1));
    // The collect row appears only if some bar entry has type "UserManage"; it then takes y 0 and
    // share moves to y 43, while otherwise share alone sits at y 0. The separator is at y 41 in
    // both cases.
    if (withCollect) {
        auto [button, label] = item(0, "fenxyi.png", "收藏", &RQNewsListViewController::collect);
        m_collectBtn = button;
        m_collectLabel = label;
        more->addSubview(separator);
        item(43, "fenxer.png", "分享", &RQNewsListViewController::share);
    } else {
        item(0, "fenxer.png", "分享", &RQNewsListViewController::share);
        more->addSubview(separator);
    }
    // The popup's visibility depends on its frame, not on the hidden flag: it starts at y -200,
    // and m_IsShowMoreview = 1 means the next goMore shows it.
    more->setHidden(false);
    view()->addSubview(more);
    m_moreView = more;
    m_IsShowMoreview = 1;
}

void RQNewsListViewController::webViewInformation()
{
    // A 640x960 screen mode adds "&width=640&height=960"; every other mode adds 320 and 480.
    // m_urlstring already carries a query, so the extra parameters join with "&".
    bool small = ui::Device::current().screenMode() == ui::ScreenMode::Size640x960;
    int width = small ? 640 : 320;
    int height = small ? 960 : 480;
    std::string address = m_urlstring + "&width=" + std::to_string(width) + "&height=" + std::to_string(height);
    // Before viewDidLoad there is no page to open, but the picture list is fetched all the same.
    if (m_page)
        m_page->open(foundation::UrlRequest::withUrl(address));

    std::weak_ptr<ViewController> weak = weak_from_this();
    // The fetch can finish after the screen is gone, so the result is stored only while the
    // controller still lives; until then m_pictures keeps its default value.
    WebPictureList::fetchInBackground(address, [weak](WebPictureList pictures) {
        if (auto page = app::self<RQNewsListViewController>(weak))
            page->m_pictures = std::move(pictures);
    });
}

void RQNewsListViewController::goUpView()
{
    // Keeps the controller alive while popping drops the navigation stack's reference to it. This
    // screen pops at once, without walking the web history.
    auto protector = shared_from_this();
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
    kits::ProgressHud::dismiss();
}

void RQNewsListViewController::webViewDidStartLoad(ui::WebView& webView) { m_page->loadStarted(webView); }

void RQNewsListViewController::webViewDidFinishLoad(ui::WebView& webView) { m_page->loadFinished(webView); }

std::shared_ptr<ui::WebView> RQNewsListViewController::aWebView() const { return m_page ? m_page->webView() : nullptr; }

const foundation::UrlRequest& RQNewsListViewController::newsRequest() const
{
    static const foundation::UrlRequest none;
    return m_page ? m_page->request() : none;
}

std::uint8_t RQNewsListViewController::isReload() const { return m_page ? m_page->isReload() : 0; }

std::shared_ptr<WebLoadingCover> RQNewsListViewController::aCurrentView() const { return m_page ? m_page->cover() : nullptr; }

bool RQNewsListViewController::shouldStartLoadWithRequest(ui::WebView&, const foundation::UrlRequest& request,
    ui::WebViewNavigationType type)
{
    auto protector = shared_from_this();
    // A picture tap opens the browser with this controller as its data source, but the request's
    // fate is still left to followLinkRule.
    if (auto tapped = WebPageRules::tappedPicture(request.url)) {
        m_pictures.openBrowser(*tapped, m_numId, m_imagePhoto,
            std::static_pointer_cast<RQNewsListViewController>(shared_from_this()), navigationController());
    }
    return WebPageRules::followLinkRule(request, type, navigationController());
}

unsigned RQNewsListViewController::numberOfPhotosInPhotoBrowser(KZPhotoBrowser&)
{
    return static_cast<unsigned>(m_imagePhoto.size());
}

std::shared_ptr<KZPhotoProtocol> RQNewsListViewController::photoAtIndex(KZPhotoBrowser&, unsigned index)
{
    // An index out of range gives nullptr instead of reading past the vector.
    return index < m_imagePhoto.size() ? m_imagePhoto[index] : nullptr;
}

void RQNewsListViewController::goMore()
{
    auto more = m_moreView.lock();
    if (!more)
        return;
    // The row id as text, the same key that collect stores under.
    auto rowId = describe(m_contentDic["id"]);
    // If the row is already a favourite of the logged-in user, the collect row is greyed out and
    // disabled; nothing here enables it again.
    if (loggedIn() && storedFavourites(userName()).dictionary() && storedFavourites(userName()).dictionary()->contains(rowId)) {
        if (auto label = m_collectLabel.lock()) {
            label->setText("已收藏");
            label->setTextColor(Color(141.0 / 256, 141.0 / 256, 141.0 / 256, 1));
        }
        if (auto button = m_collectBtn.lock()) {
            button->setImage(graphics::Image::named("fenxyib@2x.png"), ui::ControlState::Normal);
            button->setEnabled(false);
        }
    }
    bool newIOS = ui::isNewIOS();
    // 1 means parked above the screen: the popup moves just under the header (y 55 or 35) and the
    // flag flips; otherwise it goes back to y -200.
    if (m_IsShowMoreview == 1) {
        more->setFrame({ 245, newIOS ? 55.0 : 35.0, 70, 83 });
        m_IsShowMoreview = 0;
    } else {
        more->setFrame({ 245, -200, 70, 83 });
        m_IsShowMoreview = 1;
    }
}

void RQNewsListViewController::collect()
{
    // The popup closes whatever happens next.
    if (auto more = m_moreView.lock())
        more->setFrame({ 245, -200, 70, 83 });
    m_IsShowMoreview = 1;
    if (!loggedIn()) {
        auto alert = ui::AlertView::create("温馨提示", "您尚未登录，请先登录再订餐", {}, "确定");
        alert->setTag(notLoggedInAlertTag);
        alert->show();
        return;
    }
    auto& defaults = foundation::UserDefaults::standard();
    auto name = userName();
    // Reads, changes and writes back the whole store shaped as {user: {rowId: row}}; for example,
    // user "u1" saving row 12 sets collect["u1"]["12"]. Saving the same id again overwrites it,
    // and a store that is not a dictionary starts over empty.
    Value store = defaults.objectForKey("collect");
    Dictionary all = store.dictionary() ? *store.dictionary() : Dictionary();
    Dictionary mine = all[name].dictionary() ? *all[name].dictionary() : Dictionary();
    mine.set(describe(m_contentDic["id"]), storable(m_contentDic));
    all.set(name, Value(std::move(mine)));
    defaults.setObject(Value(std::move(all)), "collect");
}

void RQNewsListViewController::share()
{
    Value config = app::settings();
    auto appsid = app::shownText(config["appsid"]);
    auto id = app::shownText(m_contentDic["id"]);
    // Without the site the link would lead nowhere: it is left out. The id is a query value: escaped, so that it can
    // add no parameter of its own to the link.
    auto site = app::shownText(config["sharesiteaddress"]);
    auto base = site.empty() ? std::string()
                             : site + "/NewsView.aspx?appid=" + appsid + "&id=" + foundation::percentEscapeFormValue(id);
    std::string link = base;
    // A logged-out user sees the toast but still shares the link, without a key. A logged-in user
    // with appsid "7" and name "u1" gets key md5("7u1").
    if (!loggedIn())
        ShareFlow::showNotLoggedInToast(*view());
    else if (!base.empty())
        link = base + "&key=" + md5(appsid + userName());
    // A page opened from a push message knows only the item's id: the page's own title stands in for the row's, and
    // without one the text is the application's name alone.
    auto documentTitle = [this] {
        auto webView = aWebView();
        return webView ? webView->stringByEvaluatingJavaScriptFromString("document.title") : std::string();
    };
    std::string title = m_contentDic["title"].isNullOrAbsent() ? documentTitle() : describe(m_contentDic["title"]);
    auto appName = app::shownText(config["appname"]);
    auto abstract = app::shownText(m_contentDic["abstract"]);
    // Title "A" and app name "B" give "A-B"; if either is empty the two are simply joined, with no
    // dash.
    auto text = title.empty() || appName.empty() ? title + appName : title + "-" + appName;
    auto content = ShareFlow::content(text, title, link, abstract,
        m_contentDic["imageurl"].textOr(""), kits::ShareMediaType::News, title);
    ShareFlow::share(std::move(content), std::static_pointer_cast<RQNewsListViewController>(shared_from_this()));
}

kits::ShareContent RQNewsListViewController::willPublishContent(kits::ShareContent content, kits::ShareType)
{
    return ShareFlow::withSiteAddress(std::move(content), " ");
}

void RQNewsListViewController::OnDrag(ui::GestureRecognizer& recognizer)
{
    auto webView = aWebView();
    if (!webView)
        return;
    // The start point is recorded on Began; each later event moves the view's centre by the
    // horizontal distance from that point, measured in the web view, which moves along with the
    // view.
    graphics::Point location = recognizer.locationInView(webView.get());
    if (recognizer.state() == ui::GestureRecognizerState::Began)
        m_beginPoint = location;
    auto& page = *view();
    page.setCenter({ page.center().x + location.x - m_beginPoint.x, page.center().y });
    // The resting centre is x 160, so a centre further left snaps back to the resting frame: the
    // page cannot be dragged left.
    if (page.center().x < 160)
        page.setFrame(restingFrame());
    // On release, a centre up to 300 slides back in 0.3 s; beyond that, for example at 310, the
    // view slides out to the right in 0.5 s.
    if (recognizer.state() == ui::GestureRecognizerState::Ended) {
        if (page.center().x <= 300)
            less();
        else
            greater();
    }
}

void RQNewsListViewController::less()
{
    // The animation holds the view weakly, so it does nothing if the view is already gone.
    std::weak_ptr<ui::View> page = view();
    Rect frame = restingFrame();
    ui::View::animate(0.3, [page, frame] {
        if (auto view = page.lock())
            view->setFrame(frame);
    });
}

void RQNewsListViewController::greater()
{
    std::weak_ptr<ui::View> page = view();
    Rect frame = restingFrame();
    // x 320 is the full screen width, which puts the view just off the right edge.
    frame.origin.x = 320;
    ui::View::animate(0.5, [page, frame] {
        if (auto view = page.lock())
            view->setFrame(frame);
    });
}

void RQNewsListViewController::tap(ui::GestureRecognizer&) { }
