#include "platform/ui/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewDescription.h"
#include "platform/ui/WebElement.h"
#include "platform/ui/WebEngine.h"
#include "platform/ui/WebEngineLoader.h"
#include "platform/ui/WebPageReader.h"
#include "platform/ui/WebScrollView.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

namespace ui {

namespace {

// Real seconds within which the engine reports a navigation that a click or a script started.
constexpr double navigationGrace = 0.1;
// Real seconds between looks at a load the engine was asked for and has not started.
constexpr double loadLookAgain = 0.05;

std::string schemeOf(std::string_view url)
{
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    for (std::size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return foundation::asciiLowercased(url.substr(0, colon));
}

bool engineShows(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "file";
}

// The phone's web view dials and texts itself, but only for a person's tap on a link: a page cannot call or text
// by itself. True when the address went to the application's opener.
bool openForPerson(const std::string& url, bool personsTap)
{
    std::string scheme = schemeOf(url);
    if (scheme != "tel" && scheme != "sms")
        return false;
    if (!personsTap) {
        foundation::Log::log("web view: refused ", url, ", which no one tapped");
        return false;
    }
    Application::sharedApplication().openURL(url);
    return true;
}

// Set while a delegate hears of a link a person tapped: a load a screen starts then is that person's.
bool& personsTapHeard()
{
    static bool heard = false;
    return heard;
}

std::vector<WebView*>& liveWebViews()
{
    static foundation::NoDestructor<std::vector<WebView*>> views;
    return views.get();
}

}

struct WebView::PageGeometry {
    std::string title;
    std::optional<std::string> viewport;
    graphics::Size document;
    graphics::Point scroll;
    graphics::Point pushedScroll;
    double zoom = 1;
    graphics::Size pageSize;
};

class WebView::Client final : public WebPageClient {
public:
    explicit Client(std::weak_ptr<WebView> view)
        : m_view(std::move(view))
    {
    }

    void decideNavigation(std::uint64_t decision, const WebNavigationAction& action) override
    {
        post([decision, action, work = std::make_shared<foundation::PendingWork>()](WebView& view) {
            view.decideNavigation(decision, action);
        });
    }
    void loadStarted() override { post([](WebView& view) { view.loadStarted(); }); }
    void loadCommitted(const std::string& url) override { post([url](WebView& view) { view.loadCommitted(url); }); }
    void loadFinished() override { post([](WebView& view) { view.loadFinished(); }); }
    void loadFailed(const foundation::Error& error) override { post([error](WebView& view) { view.loadFailed(error); }); }
    // The screen's failure road, as for a failed load: its reload loads the page again.
    void pageLost(const foundation::Error& error) override { loadFailed(error); }
    void scriptDialog(std::uint64_t dialog, const WebScriptDialog& shown) override
    {
        post([dialog, shown](WebView& view) { view.showScriptDialog(dialog, shown); });
    }
    void scriptFailed(const std::string& message) override { foundation::Log::log("JavaScript error: ", message); }

private:
    template<typename Call>
    void post(Call call)
    {
        foundation::RunLoop::main().post([view = m_view, call = std::move(call)] {
            if (auto self = view.lock())
                call(*self);
        });
    }

    std::weak_ptr<WebView> m_view;
};

WebView::WebView(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
    , m_geometry(std::make_unique<PageGeometry>())
{
    liveWebViews().push_back(this);
}

WebView::~WebView()
{
    auto& views = liveWebViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    m_page.reset();
}

std::shared_ptr<WebView> WebView::create(const graphics::Rect& frame)
{
    auto view = make<WebView>(frame);
    auto scrollView = WebScrollView::create(*view);
    scrollView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    view->m_scrollView = scrollView;
    view->addSubview(scrollView);
    view->m_client = std::make_unique<Client>(std::weak_ptr<WebView>(view));
    // A screen that makes a web view while the engine starts shows at once; only its page waits.
    view->m_waitingForEngine = true;
    WebEngineLoader::whenStarted([weakView = std::weak_ptr<WebView>(view)](WebEngine* engine) {
        if (auto self = weakView.lock())
            self->engineStarted(engine);
    });
    return view;
}

void WebView::engineStarted(WebEngine* engine)
{
    m_waitingForEngine = false;
    auto load = std::exchange(m_waitingLoad, std::nullopt);
    if (engine) {
        m_page = engine->createPage(*m_client);
        layoutSubviews();
    }
    if (!load)
        return;
    m_loadWork.reset();
    loadRequest(*load);
}

std::string WebView::defaultUserAgent()
{
    std::string version = Device::current().systemVersion();
    std::replace(version.begin(), version.end(), '.', '_');
    return "Mozilla/5.0 (iPhone; CPU iPhone OS " + version
        + " like Mac OS X) AppleWebKit/537.51.1 (KHTML, like Gecko) Mobile/11A465";
}

void WebView::prepareEngine() { WebEngineLoader::startInBackground(); }

std::string WebView::engineError() { return WebEngineLoader::error(); }

void WebView::layoutSubviews()
{
    graphics::Size size = bounds().size;
    m_scrollView->setFrame({ 0, 0, size.width, size.height });
    if (m_page && size != m_geometry->pageSize) {
        m_geometry->pageSize = size;
        m_page->setSize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
        applyZoom();
    }
}

void WebView::loadRequest(const foundation::UrlRequest& request)
{
    auto protector = shared_from_this();
    std::string scheme = schemeOf(request.url);
    if (url().empty() || engineShows(scheme))
        m_request = request;
    if (!engineShows(scheme)) {
        // No web address, or one the engine does not show: nothing is loaded and the page stays as it was.
        askThenFail(request, personsTapHeard() ? LoadOrigin::PersonsTap : LoadOrigin::Application);
        return;
    }
    if (!m_page && m_waitingForEngine) {
        m_waitingLoad = request;
        m_loadWork.emplace();
        return;
    }
    if (!m_page) {
        askThenFail(request, LoadOrigin::Application);
        return;
    }
    layoutSubviews();
    m_page->load(request.url, request.timeoutInterval);
    awaitLoad();
}

void WebView::askThenFail(const foundation::UrlRequest& request, LoadOrigin origin)
{
    std::weak_ptr<View> weakSelf = weak_from_this();
    foundation::RunLoop::main().post([weakSelf, request, origin] {
        auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
        if (!self)
            return;
        auto delegate = self->delegate();
        if (delegate && !delegate->shouldStartLoadWithRequest(*self, request, WebViewNavigationType::Other))
            return;
        std::string scheme = schemeOf(request.url);
        foundation::Error failure = foundation::urlError(foundation::UrlErrorCode::UnsupportedUrl, "unsupported URL: " + request.url);
        if (engineShows(scheme)) {
            failure = foundation::urlError(foundation::UrlErrorCode::Unknown, WebEngineLoader::error());
        } else if (openForPerson(request.url, origin == LoadOrigin::PersonsTap)) {
            // A screen opened for the link a person tapped loads that link: the person asked for it.
            failure = { foundation::webKitErrorDomain,
                static_cast<int>(foundation::WebKitErrorCode::FrameLoadInterruptedByPolicyChange), "Frame load interrupted" };
        }
        if ((delegate = self->delegate()))
            delegate->didFailLoadWithError(*self, failure);
    });
}

void WebView::reload()
{
    if (!m_page || m_page->url().empty())
        return;
    m_page->reload();
    awaitLoad();
}

void WebView::stopLoading()
{
    if (m_waitingLoad) {
        m_waitingLoad.reset();
        m_loadWork.reset();
    }
    if (!m_page)
        return;
    m_page->stop();
}

void WebView::goBack()
{
    if (!m_page || !m_page->canGoBack())
        return;
    m_page->goBack();
    awaitLoad();
}

bool WebView::canGoBack() const { return m_page && m_page->canGoBack(); }

bool WebView::isLoading() const { return m_loadWork.has_value() || (m_page && m_page->isLoading()); }

std::string WebView::url() const { return m_page ? m_page->url() : std::string(); }

std::string WebView::pageTitle() const
{
    if (!m_page)
        return {};
    // The engine learns a new title a moment after the load ended; the page itself knows it at once.
    std::string title = m_page->title();
    return title.empty() ? m_geometry->title : title;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script)
{
    // Synchronous: the script waits for the engine.
    if (m_waitingForEngine)
        WebEngineLoader::engine();
    if (!m_page) {
        foundation::Log::log("script not run: ", WebEngineLoader::error());
        return {};
    }
    WebScriptResult result = m_page->evaluate(script, scriptTimeout);
    if (result.timedOut)
        awaitLoad();
    awaitNavigation(NavigationSource::Script);
    // The value goes to whoever asked for it; only a script that failed is logged.
    if (!result.ok)
        foundation::Log::log("script gave no value: ", result.message);
    return result.ok ? result.text : std::string();
}

void WebView::setScalesPageToFit(bool scales)
{
    if (m_scalesPageToFit == scales)
        return;
    m_scalesPageToFit = scales;
    applyZoom();
}

void WebView::decideNavigation(std::uint64_t decision, const WebNavigationAction& action)
{
    if (!m_page)
        return;
    auto protector = shared_from_this();
    foundation::UrlRequest request;
    request.url = action.url;
    request.httpMethod = action.httpMethod;
    bool allowed = true;
    if (auto delegate = this->delegate()) {
        bool tapped = action.type == WebViewNavigationType::LinkClicked;
        bool heard = std::exchange(personsTapHeard(), tapped || personsTapHeard());
        allowed = delegate->shouldStartLoadWithRequest(*this, request, action.type);
        personsTapHeard() = heard;
    }
    std::string scheme = schemeOf(action.url);
    if (allowed && !engineShows(scheme)) {
        // Other schemes it cannot show start nothing.
        openForPerson(action.url, action.type == WebViewNavigationType::LinkClicked);
        allowed = false;
    }
    m_page->decide(decision, allowed);
    if (allowed)
        awaitLoad();
    else
        endLoadWork();
}

void WebView::awaitLoad()
{
    m_loadWork.emplace();
    confirmLoad();
}

void WebView::confirmLoad()
{
    // The engine reports no end for what starts no load (a step within the page, a navigation stopped before it
    // began): a moment after the ask, a load the engine does not have under way is over once the page answered a
    // script sent then (a busy web process may start an allowed load well after the moment, but never after
    // answering what was sent behind the answer), and one it has but has not started is looked at again.
    std::uint64_t ask = ++m_loadAsks;
    std::weak_ptr<View> weakSelf = weak_from_this();
    m_page->runAfter(loadLookAgain, [weakSelf, ask] {
        // Called from inside the engine's events: go on from the run loop, after the load events before it.
        foundation::RunLoop::main().post([weakSelf, ask] {
            auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
            if (!self || !self->lookAtLoad(ask))
                return;
            self->m_page->evaluateInBackground("", [weakSelf, ask] {
                foundation::RunLoop::main().post([weakSelf, ask] {
                    auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
                    if (self && self->lookAtLoad(ask) && !self->m_page->isLoading())
                        self->m_loadWork.reset();
                });
            });
        });
    });
}

bool WebView::lookAtLoad(std::uint64_t ask)
{
    if (!m_page || ask != m_loadAsks || !m_loadWork)
        return false;
    if (!m_page->isLoading())
        return true;
    if (!m_pageStarted)
        confirmLoad();
    return false;
}

void WebView::endLoadWork()
{
    if (m_pageStarted)
        return;
    // A load asked for after the one that ended may not have started yet.
    if (m_page && m_page->isLoading())
        confirmLoad();
    else
        m_loadWork.reset();
}

void WebView::loadStarted()
{
    auto protector = shared_from_this();
    m_pageStarted = true;
    if (!m_loadWork)
        m_loadWork.emplace();
    if (auto delegate = this->delegate())
        delegate->webViewDidStartLoad(*this);
}

void WebView::loadCommitted(const std::string& url)
{
    foundation::UrlRequest request = m_request;
    request.url = url;
    m_request = request;
    m_geometry->title.clear();
    m_geometry->viewport.reset();
    m_geometry->scroll = {};
    m_geometry->pushedScroll = {};
}

void WebView::loadFinished()
{
    auto protector = shared_from_this();
    m_pageStarted = false;
    readPageSettings();
    if (auto delegate = this->delegate())
        delegate->webViewDidFinishLoad(*this);
    endLoadWork();
}

void WebView::loadFailed(const foundation::Error& error)
{
    auto protector = shared_from_this();
    bool started = std::exchange(m_pageStarted, false);
    // A navigation refused before it started has ended already.
    bool refused = error.domain == foundation::webKitErrorDomain
        && error.code == static_cast<int>(foundation::WebKitErrorCode::FrameLoadInterruptedByPolicyChange);
    if (!(refused && !started)) {
        if (auto delegate = this->delegate())
            delegate->didFailLoadWithError(*this, error);
    }
    endLoadWork();
}

void WebView::applyZoom()
{
    double width = bounds().width();
    if (!m_page || width <= 0)
        return;
    double zoom = WebPageReader::zoomFor(m_geometry->viewport, m_scalesPageToFit, width);
    if (std::fabs(zoom - m_geometry->zoom) < 1e-6)
        return;
    m_geometry->zoom = zoom;
    m_page->setZoom(zoom);
}

graphics::Point WebView::pageShift() const
{
    graphics::Point offset = m_scrollView->contentOffset();
    return { offset.x - m_geometry->scroll.x * m_geometry->zoom, offset.y - m_geometry->scroll.y * m_geometry->zoom };
}

void WebView::updateFromPage()
{
    // While a dialog waits the page runs no script: it shows what it showed.
    if (!m_page || m_updatingFromPage || m_page->waitsForDialog())
        return;
    auto protector = shared_from_this();
    m_updatingFromPage = true;
    layoutSubviews();
    std::optional<WebPageState> state;
    for (int attempt = 0; attempt < 2; ++attempt) {
        state = WebPageReader::read(*m_page, WebPageReader::Detail::Everything, scriptTimeout);
        if (!state)
            break;
        m_geometry->viewport = state->viewport;
        double zoom = m_geometry->zoom;
        applyZoom();
        // A new zoom lays the page out again: read it once more.
        if (std::fabs(zoom - m_geometry->zoom) < 1e-6)
            break;
    }
    if (!state) {
        for (auto& element : m_elements)
            element->removeFromSuperview();
        m_elements.clear();
        m_updatingFromPage = false;
        return;
    }
    double zoom = m_geometry->zoom;
    m_geometry->document = state->document;
    m_geometry->title = state->title;
    m_scrollView->setContentSize({ state->document.width * zoom, state->document.height * zoom });
    // The page scrolled by itself (a script, an anchor): the scroll view follows unless a finger holds it.
    if (state->scroll != m_geometry->pushedScroll && !m_scrollView->isTracking() && !m_scrollView->isDecelerating()) {
        m_geometry->pushedScroll = state->scroll;
        m_scrollView->setContentOffset({ state->scroll.x * zoom, state->scroll.y * zoom });
    }
    m_geometry->scroll = state->scroll;
    graphics::Point shift = pageShift();
    std::size_t count = state->elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        const WebPageElement& item = state->elements[i];
        if (i >= m_elements.size()) {
            auto element = WebElement::create();
            m_elements.push_back(element);
            addSubview(element);
        }
        auto& element = m_elements[i];
        element->setFrame({ item.rect.x() * zoom - shift.x, item.rect.y() * zoom - shift.y, item.rect.width() * zoom,
            item.rect.height() * zoom });
        element->setContent(item.tagName, item.text, item.source, item.href, item.placeholder);
    }
    while (m_elements.size() > count) {
        m_elements.back()->removeFromSuperview();
        m_elements.pop_back();
    }
    m_updatingFromPage = false;
}

void WebView::readPageSettings()
{
    if (!m_page)
        return;
    auto state = WebPageReader::read(*m_page, WebPageReader::Detail::Layout, scriptTimeout);
    if (!state)
        return;
    m_geometry->viewport = state->viewport;
    m_geometry->title = state->title;
    double zoom = m_geometry->zoom;
    applyZoom();
    // A new zoom lays the page out again; read all of it then.
    if (std::fabs(zoom - m_geometry->zoom) >= 1e-6) {
        updateFromPage();
        return;
    }
    m_geometry->document = state->document;
    m_scrollView->setContentSize({ state->document.width * zoom, state->document.height * zoom });
}

void WebView::updateWebViewsIn(const View& root)
{
    // By copy: an update may end a web view's life.
    auto views = liveWebViews();
    for (WebView* view : views) {
        auto& live = liveWebViews();
        if (std::find(live.begin(), live.end(), view) == live.end())
            continue;
        if (view->isDescendantOf(&root))
            view->updateFromPage();
    }
}

void WebView::scrollViewOffsetChanged()
{
    if (!m_page || m_updatingFromPage)
        return;
    double zoom = m_geometry->zoom;
    graphics::Point offset = m_scrollView->contentOffset();
    double maxX = std::max(0.0, m_geometry->document.width - bounds().width() / zoom);
    double maxY = std::max(0.0, m_geometry->document.height - bounds().height() / zoom);
    graphics::Point target { std::clamp(offset.x / zoom, 0.0, maxX), std::clamp(offset.y / zoom, 0.0, maxY) };
    if (target == m_geometry->pushedScroll)
        return;
    m_geometry->pushedScroll = target;
    m_geometry->scroll = target;
    m_page->evaluateInBackground(
        "window.scrollTo(" + std::to_string(target.x) + ", " + std::to_string(target.y) + ");", {});
}

void WebView::deliverClick(graphics::Point pointInView)
{
    if (!m_page)
        return;
    layoutSubviews();
    graphics::Point shift = pageShift();
    m_page->click(pointInView.x + shift.x, pointInView.y + shift.y);
    awaitNavigation(NavigationSource::Click);
}

void WebView::awaitNavigation(NavigationSource source)
{
    // A navigation that a click or a script starts reaches this side some milliseconds after the page ran its
    // handlers and its due timers: hold the work until a moment has passed (and, after a click, the page
    // answered twice).
    if (!m_page)
        return;
    if (source == NavigationSource::Click)
        awaitPageTasks(2, std::make_shared<foundation::PendingWork>());
    m_graceEnd = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(navigationGrace));
    if (m_graceWork)
        return;
    m_graceWork.emplace();
    armGrace(navigationGrace);
}

void WebView::armGrace(double seconds)
{
    std::weak_ptr<View> weakSelf = weak_from_this();
    m_page->runAfter(seconds, [weakSelf] {
        auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
        if (!self)
            return;
        double left = std::chrono::duration<double>(self->m_graceEnd - std::chrono::steady_clock::now()).count();
        if (left > 0)
            self->armGrace(left);
        else
            self->m_graceWork.reset();
    });
}

void WebView::awaitPageTasks(int rounds, std::shared_ptr<foundation::PendingWork> work)
{
    if (!m_page || rounds <= 0)
        return;
    std::weak_ptr<View> weakSelf = weak_from_this();
    m_page->evaluateInBackground("await new Promise(function (done) { setTimeout(done, 0); });", [weakSelf, rounds, work] {
        // Called from inside the engine's events: go on from the run loop.
        foundation::RunLoop::main().post([weakSelf, rounds, work] {
            if (auto self = std::static_pointer_cast<WebView>(weakSelf.lock()))
                self->awaitPageTasks(rounds - 1, work);
        });
    });
}

namespace {

// Answers a page's dialog with the button tapped.
class ScriptDialogAnswer final : public AlertViewDelegate {
public:
    ScriptDialogAnswer(std::function<void(bool)> answer)
        : m_answer(std::move(answer))
    {
    }

    void clickedButtonAtIndex(AlertView& alert, int index) override
    {
        if (m_answer)
            std::exchange(m_answer, {})(index != alert.cancelButtonIndex());
    }

private:
    std::function<void(bool)> m_answer;
};

}

void WebView::showScriptDialog(std::uint64_t dialog, const WebScriptDialog& shown)
{
    bool confirm = shown.kind == WebScriptDialog::Kind::Confirm;
    auto answer = std::make_shared<ScriptDialogAnswer>([weakSelf = weak_from_this(), dialog](bool confirmed) {
        auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
        if (!self || !self->m_page)
            return;
        self->m_page->answerDialog(dialog, confirmed);
        // What waited for the page goes on.
        if (self->m_page->isLoading())
            self->awaitLoad();
        self->m_dialogAnswers.erase(dialog);
    });
    auto alert = AlertView::create(shown.host, shown.message, answer, confirm ? "取消" : "确定",
        confirm ? std::vector<std::string> { "确定" } : std::vector<std::string> {});
    // The alert holds its delegate weakly.
    m_dialogAnswers.emplace(dialog, answer);
    // The page waits for a person now, not for the engine: nothing waits for its load meanwhile.
    m_loadWork.reset();
    m_graceWork.reset();
    alert->show();
}

void WebView::describe(ViewDescription& description) const
{
    View::describe(description);
    std::string address = url();
    if (address.empty())
        address = m_request.url;
    if (!address.empty())
        description.url = address;
    std::string title = pageTitle();
    if (!title.empty())
        description.title = title;
    if (isLoading())
        description.loading = true;
}

}
