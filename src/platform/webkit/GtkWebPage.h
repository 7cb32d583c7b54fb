#pragma once

#include "platform/ui/WebEngine.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>

namespace webkit {

class GtkWebEngine;

// One WebKitWebView in an offscreen GTK window sized in view points, in the web process every page shares.
// Navigation decisions wait for the client's answer; load failures never show the engine's own error page, so a
// failed load leaves the page as it was. When its web process ends, a load under way fails, a page it showed is
// lost, and the next load, reload or back starts in a view of the next shared process.
class GtkWebPage final : public ui::WebPage {
public:
    GtkWebPage(GtkWebEngine& engine, ui::WebPageClient& client);
    ~GtkWebPage() override;

    void setSize(int width, int height) override;
    void setZoom(double zoom) override;
    void load(const std::string& url, double timeoutSeconds) override;
    void reload() override;
    void stop() override;
    void goBack() override;
    bool canGoBack() const override;
    bool isLoading() const override;
    std::string url() const override;
    std::string title() const override;
    void decide(std::uint64_t decision, bool allow) override;
    void answerDialog(std::uint64_t dialog, bool confirmed) override;
    bool waitsForDialog() const override;
    ui::WebScriptResult evaluate(std::string_view script, double timeoutSeconds) override;
    void evaluateInBackground(std::string_view script, std::function<void()> done) override;
    void click(double x, double y) override;
    void runAfter(double seconds, std::function<void()> fn) override;

private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    static gboolean onLoadTimedOut(gpointer);
    static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    struct DelayedCall;
    struct BackgroundEvaluation;
    static void onBackgroundEvaluated(GObject*, GAsyncResult*, gpointer);
    static gboolean onDelayedCall(gpointer);

    // A closed page's view when there is one, else a new one related to the kept view; sized and zoomed as asked.
    void takeView();
    // After its web process ended: the view gives way to one in the next shared process.
    void renewView();
    void closeDialogs();
    // The engine asks about a back/forward navigation with the list already at its target: true when that lies
    // at or behind where this page's history begins.
    bool targetBeyondFloor() const;
    void startTimeout(double seconds);
    void cancelTimeout();
    foundation::Error errorFor(const GError* error) const;
    void sendButton(GdkEventType type, double x, double y);
    // Waits (real time, bounded) until the page answered a script sent now; false when it did not in time.
    bool awaitPageAnswer(double seconds);
    // The item before the current one is where this page's history begins, in a view a closed page left.
    bool backIsFloor() const;
    void finishBackground(std::uint64_t id);
    // The document the background scripts ran in is gone: they end now.
    void finishAllBackground();

    GtkWebEngine& m_engine;
    ui::WebPageClient& m_client;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    // In a view a closed page left: what it showed when this page got it (history before it is not this page's),
    // and whether this page has asked for nothing yet (its address and title are then not this page's either).
    WebKitBackForwardListItem* m_historyFloor = nullptr;
    bool m_inherited = false;
    bool m_processEnded = false;
    // The address of the page of its own last committed in its view; empty before one.
    std::string m_shownUrl;
    int m_width = 320;
    int m_height = 480;
    double m_zoom = 1;
    // The engine's script dialogs waiting for the client's answer.
    std::map<std::uint64_t, WebKitScriptDialog*> m_dialogs;
    std::uint64_t m_nextDialog = 1;
    // The engine's decisions waiting for the client; nullptr for a window.open, which has none.
    std::map<std::uint64_t, WebKitPolicyDecision*> m_decisions;
    // Allowed new-window navigations, loaded again in this page: the engine asks once more, and is answered yes.
    std::map<std::uint64_t, std::string> m_newWindowLoads;
    std::string m_approvedUrl;
    // An empty page was asked for since the last commit; the engine also commits one in place of a load it refuses.
    bool m_blankAsked = false;
    std::uint64_t m_nextDecision = 1;
    guint m_timeoutSource = 0;
    std::map<guint, std::function<void()>> m_delayedCalls;
    bool m_timedOut = false;
    bool m_failed = false;
    // The engine put an empty page in place of the load under way.
    bool m_refused = false;
    // From a stop until the engine answered a script sent after it (or a moment passed), or the next load: the
    // engine's questions are about navigations it had begun. Each stop is counted, so that an earlier one's end
    // leaves a later one's alone.
    bool m_refusingStale = false;
    std::uint64_t m_stops = 0;
    // What to call when a background script ends, by evaluation; a script whose document went away never answers.
    std::map<std::uint64_t, std::function<void()>> m_backgroundDone;
    std::uint64_t m_nextBackground = 1;
    // Lent weakly to the engine's answers to background scripts, which may come after the page is gone.
    std::shared_ptr<GtkWebPage*> m_handle;
};

}
