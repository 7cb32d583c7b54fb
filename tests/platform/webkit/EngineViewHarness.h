#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/WebEngine.h"

#include "../ui/web/WebViewHarness.h"

#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace support {

// Writes down what a page tells its client, one line each ("start", "commit URL", "finish", "fail CODE",
// "lost", "script-failed MESSAGE").
class RecordingPageClient : public ui::WebPageClient {
public:
    std::vector<std::string> events;
    std::vector<foundation::Error> errors;

    void decideNavigation(std::uint64_t, const ui::WebNavigationAction&) override { events.push_back("decide"); }
    void loadStarted() override { events.push_back("start"); }
    void loadCommitted(const std::string& url) override { events.push_back("commit " + url); }
    void loadFinished() override { events.push_back("finish"); }
    void loadFailed(const foundation::Error& error) override
    {
        errors.push_back(error);
        events.push_back("fail " + std::to_string(error.code));
    }
    void pageLost(const foundation::Error& error) override
    {
        errors.push_back(error);
        events.push_back("lost");
    }
    void scriptDialog(std::uint64_t, const ui::WebScriptDialog&) override { events.push_back("dialog"); }
    void scriptFailed(const std::string& message) override { events.push_back("script-failed " + message); }

    bool ended() const
    {
        return !events.empty() && (events.back() == "finish" || events.back().rfind("fail", 0) == 0);
    }
};

inline std::string uriOf(WebKitWebView* view)
{
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

// The web view test's engine (started by its web view) and one engine view of the tests' own, in the process
// every page shares, in an offscreen window.
class EngineViewTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The engine starts with the web view's first load.
        server.reply("/engine", Reply::html("<title>Engine</title>"));
        ASSERT_TRUE(load(server.url("/engine")));
        WebKitWebView* shared = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item && !shared; item = item->next) {
            GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
            if (child && WEBKIT_IS_WEB_VIEW(child))
                shared = WEBKIT_WEB_VIEW(child);
        }
        g_list_free(windows);
        ASSERT_NE(shared, nullptr);
        window = gtk_offscreen_window_new();
        view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(shared));
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        gtk_widget_set_size_request(GTK_WIDGET(view), 320, 480);
        gtk_widget_show_all(window);
    }

    void TearDown() override
    {
        if (window)
            gtk_widget_destroy(window);
        WebViewTest::TearDown();
    }

    // In real time: the engine's work is no work the run loop waits for.
    bool runUntil(const std::function<bool()>& done, double seconds = 20) { return waitReal(done, seconds); }

    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
};

}
