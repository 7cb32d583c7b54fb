#pragma once

#include "platform/foundation/PendingWork.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/ui/View.h"
#include "platform/ui/WebViewDelegate.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class AlertViewDelegate;
class ScrollView;
class WebElement;
class WebPage;
class WebEngine;
class WebScrollView;
struct WebNavigationAction;
struct WebScriptDialog;

// A web page with real HTML, CSS and JavaScript (the web engine in an offscreen page sized to the frame). The
// engine is started when the first web view is made (see prepareEngine); a web view made meanwhile gets its page
// once the engine has started, and its loads wait for it. The delegate (weak) hears every
// navigation first and then the load's start and end, always as posted calls. A navigation allowed to an address
// the engine does not show (other than http, https, about and file) starts no load, and a load asked for one
// fails; "tel:" and "sms:" go to the application's address opener when a person tapped a link (or a screen opened
// for that link loads it), and are refused and logged when the page asked. A page's alert() and confirm() show
// as alerts whose buttons answer it. A touch that ends on the page, and was not taken by a gesture recogniser or a
// scroll, reaches it as a click. scrollView() stands for the page's scrolling. The tree shows the address, the
// document title, whether it loads, and the page's visible elements as WebElement children. Main thread only.
class WebView : public View {
public:
    WebView(CreateKey key, const graphics::Rect& frame);
    ~WebView() override;
    static std::shared_ptr<WebView> create(const graphics::Rect& frame = {});

    // The phone's user agent for the device profile, the same for every web view of the process and what the
    // page reads as navigator.userAgent.
    static std::string defaultUserAgent();
    // Starts the engine in the background (display, engine module, GTK) so that the first web view is ready sooner.
    static void prepareEngine();
    // Why web views cannot run here ("no display for web views: …"); empty once the engine runs or before it
    // was needed.
    static std::string engineError();
    // Most seconds stringByEvaluatingJavaScriptFromString waits for a script.
    static constexpr double scriptTimeout = 10.0;

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadRequest(const foundation::UrlRequest& request);
    void reload();
    void stopLoading();
    void goBack();
    bool canGoBack() const;
    // True from a load's request until it finished or failed.
    bool isLoading() const;
    // The request of the page shown, or of the load asked for before any page was shown.
    const foundation::UrlRequest& request() const { return m_request; }
    // The page's address and document title as the engine has them now; empty without a page.
    std::string url() const;
    std::string pageTitle() const;

    // Runs `script` in the page and returns its value as text; the empty text for undefined, null, an exception
    // or a script that runs longer than scriptTimeout (which is stopped). Synchronous: only the engine's own
    // events run while it waits, never an application timer or delegate call.
    std::string stringByEvaluatingJavaScriptFromString(std::string_view script);

    // Pages without a viewport tag lay out 980 CSS pixels wide, shrunk to the view's width when this is on and at
    // natural size when it is off.
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales);

    // Stands for the page's scrolling: its content size is the document's, its offset the page's; views added to it
    // scroll with the page. Overscroll and content inset are its own.
    const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }

    // Reads the page again: its elements (the WebElement children), its scrolling and its zoom. The device
    // driver calls it for every web view on screen before it looks at the screen.
    void updateFromPage();
    // updateFromPage for every web view in `root` that shows.
    static void updateWebViewsIn(const View& root);

    void layoutSubviews() override;
    void describe(ViewDescription& description) const override;

private:
    friend class WebScrollView;
    class Client;
    struct PageGeometry;

    void decideNavigation(std::uint64_t decision, const WebNavigationAction& action);
    void loadStarted();
    void loadCommitted(const std::string& url);
    void loadFinished();
    void loadFailed(const foundation::Error& error);
    // A load the engine will not make: the delegate is asked as for any load, then hears it fail (unless it
    // refused it), so that what the screen shows for a load ends as for a failed one.
    enum class LoadOrigin { Application, PersonsTap };
    void askThenFail(const foundation::UrlRequest& request, LoadOrigin origin);
    // What a page's alert() or confirm() shows; its buttons answer the page.
    void showScriptDialog(std::uint64_t dialog, const WebScriptDialog& shown);
    // Makes the page once the engine has started, and asks it for the load asked for meanwhile.
    void engineStarted(WebEngine* engine);
    void scrollViewOffsetChanged();
    void deliverClick(graphics::Point pointInView);
    enum class NavigationSource { Click, Script };
    void awaitNavigation(NavigationSource source);
    void armGrace(double seconds);
    // Holds the load work for what was just asked of the engine, until the load ends or proves to be none.
    void awaitLoad();
    void confirmLoad();
    // For the look-again of ask `ask`: true when the engine has no load under way for it; looks again at one
    // under way but not started.
    bool lookAtLoad(std::uint64_t ask);
    // The load work ends with a load, unless another was asked for meanwhile.
    void endLoadWork();
    // Holds `work` until the page ran its due tasks `rounds` times over.
    void awaitPageTasks(int rounds, std::shared_ptr<foundation::PendingWork> work);
    // Reads the viewport tag and the title of a finished page and sets the zoom.
    void readPageSettings();
    void applyZoom();
    graphics::Point pageShift() const;

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<WebPage> m_page;
    std::shared_ptr<ScrollView> m_scrollView;
    std::vector<std::shared_ptr<WebElement>> m_elements;
    foundation::UrlRequest m_request;
    // Asked for before the engine had started: loaded as soon as there is a page.
    std::optional<foundation::UrlRequest> m_waitingLoad;
    bool m_waitingForEngine = false;
    // The engine navigates or loads: settle and runUntil wait for it.
    std::optional<foundation::PendingWork> m_loadWork;
    // Counts the checks whether a load is under way; only the latest may end the load work.
    std::uint64_t m_loadAsks = 0;
    // Held a moment after a click or a script, for the navigation it may start.
    std::optional<foundation::PendingWork> m_graceWork;
    std::chrono::steady_clock::time_point m_graceEnd;
    std::unique_ptr<PageGeometry> m_geometry;
    // What answers each dialog of the page on screen, by dialog.
    std::map<std::uint64_t, std::shared_ptr<AlertViewDelegate>> m_dialogAnswers;
    bool m_scalesPageToFit = false;
    bool m_pageStarted = false;
    bool m_updatingFromPage = false;
};

}
