#pragma once

#include "platform/ui/WebEngine.h"
#include "platform/webkit/LoadTracker.h"
#include "platform/webkit/ScriptRunner.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>

namespace webkit {

class GtkWebEngine;

// One WebKitWebView in an offscreen GTK window sized in view points, in the web process every page shares.
// Navigation decisions wait for the client's answer; load failures never show the engine's own error page, so a
// failed load leaves the page as it was. When its web process ends, a load under way fails, a page it showed is
// lost, and the next load, reload or back starts in a view of the next shared process. Its loads are followed by
// its LoadTracker and its scripts run by its ScriptRunner; the page wires them to the engine's view.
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
    static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    struct DelayedCall;
    static gboolean onDelayedCall(gpointer);

    // A closed page's view when there is one, else a new one related to the kept view; sized and zoomed as asked.
    void takeView();
    // After its web process ended: the view gives way to one in the next shared process.
    void renewView();
    void closeDialogs();
    void sendButton(GdkEventType type, double x, double y);

    GtkWebEngine& m_engine;
    ui::WebPageClient& m_client;
    LoadTracker m_loads;
    ScriptRunner m_scripts;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    bool m_processEnded = false;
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
    std::uint64_t m_nextDecision = 1;
    std::map<guint, std::function<void()>> m_delayedCalls;
};

}
