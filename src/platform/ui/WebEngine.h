#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/ui/WebViewNavigationType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The seam between ui::WebView and the web engine. The engine lives in a module that is loaded only when the first
// web view is made, since loading it costs more than a whole launch; only the types of this header cross the seam,
// and the module calls nothing else of the platform.
namespace ui {

struct WebEngineConfiguration {
    // The X display the engine opens.
    std::string displayName;
    std::string userAgent;
    // Where the engine keeps its caches and its stored data (local storage, cookies).
    std::string cacheDirectory;
    std::string dataDirectory;
    // Seconds of processor time a page's script may run at a stretch before the web process stops it.
    double scriptTimeLimit = 10;
};

// A page's alert() or confirm(), which waits for its answer.
struct WebScriptDialog {
    enum class Kind { Alert, Confirm };
    Kind kind = Kind::Alert;
    // The host of the page that asks.
    std::string host;
    std::string message;
};

// A navigation the engine is about to make.
struct WebNavigationAction {
    std::string url;
    std::string httpMethod;
    WebViewNavigationType type = WebViewNavigationType::Other;
    bool isRedirect = false;
    // Asked for a new window (a target="_blank" link, window.open); allowed, it loads in the same page.
    bool newWindow = false;
};

struct WebScriptResult {
    // False for an exception, a time-out or no page; text is then empty.
    bool ok = false;
    // The value as text; empty for undefined and null.
    std::string text;
    // Why it failed, or "undefined" / "null", for the log.
    std::string message;
    // The script gave no answer in time: its engine process was ended and the page is being loaded again.
    bool timedOut = false;
};

// Hears one page's events on the main thread, possibly while a script evaluation waits for the engine:
// implementations record and post, and never call back into the page.
class WebPageClient {
public:
    virtual ~WebPageClient() = default;

    // Answered later, exactly once, with WebPage::decide(decision, allow).
    virtual void decideNavigation(std::uint64_t decision, const WebNavigationAction& action) = 0;
    virtual void loadStarted() = 0;
    virtual void loadCommitted(const std::string& url) = 0;
    virtual void loadFinished() = 0;
    virtual void loadFailed(const foundation::Error& error) = 0;
    // The web process of a page that was shown ended: the page shows nothing any more.
    virtual void pageLost(const foundation::Error& error) = 0;
    // Answered later with WebPage::answerDialog(dialog, confirmed); every page of the web process waits meanwhile.
    virtual void scriptDialog(std::uint64_t dialog, const WebScriptDialog& shown) = 0;
    // A script run with evaluateInBackground threw: its error as the page's console shows it.
    virtual void scriptFailed(const std::string& message) = 0;
};

// One page of the engine, in its own offscreen window. Main thread only.
class WebPage {
public:
    virtual ~WebPage() = default;

    // The page's size in view points, and its zoom (layout width = width / zoom).
    virtual void setSize(int width, int height) = 0;
    virtual void setZoom(double zoom) = 0;

    // Loads an address the engine shows; fails with UrlErrorCode::TimedOut when not finished within
    // `timeoutSeconds` of real time.
    virtual void load(const std::string& url, double timeoutSeconds) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void goBack() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool isLoading() const = 0;
    virtual std::string url() const = 0;
    virtual std::string title() const = 0;
    virtual void decide(std::uint64_t decision, bool allow) = 0;
    // Answers a dialog the page showed; a dialog the page no longer waits for is ignored.
    virtual void answerDialog(std::uint64_t dialog, bool confirmed) = 0;
    // A dialog of this page or of another in the same web process waits for its answer: no script runs meanwhile.
    virtual bool waitsForDialog() const = 0;

    // Runs `script` in the main frame and waits for its value, running only the engine's own events meanwhile. The
    // web process stops a script at its time limit; one that still gave no answer a moment after `timeoutSeconds`
    // (real time) has its web process ended.
    virtual WebScriptResult evaluate(std::string_view script, double timeoutSeconds) = 0;
    // Runs `body` as the body of an async function without waiting; `done` (may be empty) runs on the main thread
    // once the function's promise settled, or once the document it ran in went away (another one committed, the
    // web process ended). It is dropped uncalled when the page goes.
    virtual void evaluateInBackground(std::string_view body, std::function<void()> done) = 0;
    // A click with the primary button at a point of the page, in view points.
    virtual void click(double x, double y) = 0;
    // Calls `fn` on the main thread after `seconds` of real time, from the engine's events, unless the page is gone.
    virtual void runAfter(double seconds, std::function<void()> fn) = 0;
};

// The engine of the process; it is also the run loop's source for the engine's events.
class WebEngine : public foundation::RunLoopSource {
public:
    virtual std::unique_ptr<WebPage> createPage(WebPageClient& client) = 0;
    // Starts the next part of the engine ahead of the first page (its context, then its web process), each a few
    // tens of milliseconds on the main thread; false once every part has started. A page made earlier starts the
    // parts it needs itself.
    virtual bool prewarm() = 0;
    // Any thread, as the process ends: ends the engine processes that draw pages, also one still starting, so
    // that none is left on the display when it goes.
    virtual void shutdown() = 0;
};

// The module's one entry point, called once on the main thread: the engine, or nullptr with `error` set.
using CreateWebEngineFunction = WebEngine* (*)(const WebEngineConfiguration& configuration, std::string* error);
inline constexpr const char* createWebEngineSymbol = "portal_create_web_engine";

}
