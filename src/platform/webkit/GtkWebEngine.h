#pragma once

#include "platform/ui/WebEngine.h"
#include "platform/webkit/ScriptRunner.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

namespace webkit {

// The engine behind ui::WebView: GTK on the given X display, one WebKit context (one network process) for every
// page, one web process that every page shares, and the GLib main context driven by the platform's run loop.
// Lives as long as the process. Main thread.
class GtkWebEngine final : public ui::WebEngine, public ScriptRunner::Host {
public:
    static GtkWebEngine* create(const ui::WebEngineConfiguration& configuration, std::string* error);
    explicit GtkWebEngine(const ui::WebEngineConfiguration& configuration);

    std::unique_ptr<ui::WebPage> createPage(ui::WebPageClient& client) override;
    bool prewarm() override;
    void shutdown() override;

    bool dispatchReady() override;
    void waitAndDispatch(double seconds) override;
    void wake() override;

    // Runs only GLib's events until `done` holds or `seconds` of real time pass; false on time-out.
    bool runUntil(const std::function<bool()>& done, double seconds) override;

    WebKitWebContext* context();
    WebKitSettings* settings();
    // The blank view whose web process every page shares: pages are made related to it. When that process has
    // ended, the next one starts here.
    WebKitWebView* keptView();
    // A window whose view a closed page left, showing a blank page that has finished; nullptr when none is.
    GtkWidget* takeIdleWindow();
    // Takes a closed page's window (its view the window's child), to serve a later page.
    void giveBackWindow(GtkWidget* window);
    // Script dialogs that wait for an answer; the web process runs no script of any page meanwhile.
    void dialogOpened() { ++m_openDialogs; }
    void dialogClosed() { --m_openDialogs; }
    bool waitsForDialog() const override { return m_openDialogs > 0; }

private:
    ~GtkWebEngine() override;

    // WebKit's own start: the context and the pages' settings.
    void startWebKit();
    static void onKeptProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);

    ui::WebEngineConfiguration m_configuration;
    WebKitWebContext* m_context = nullptr;
    WebKitSettings* m_settings = nullptr;
    // Shows nothing but a blank page, for as long as the engine lives, so that its web process keeps running.
    GtkWidget* m_keptWindow = nullptr;
    WebKitWebView* m_keptView = nullptr;
    bool m_keptProcessEnded = false;
    int m_openDialogs = 0;
    // The engine keeps part of every view it made after the view is gone: closed pages' views are used again.
    std::vector<GtkWidget*> m_idleWindows;
};

}
