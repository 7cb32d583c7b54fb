#include "WebViewHarness.h"

#include "platform/foundation/Log.h"
#include "platform/driver/DeviceDriver.h"
#include "platform/ui/ScrollView.h"
#include "support/WaitCeiling.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <map>
#include <unistd.h>
#include <vector>
#include <webkit2/webkit2.h>

using support::Reply;
using support::webProcesses;

namespace {

using WebViewEngineTests = support::WebViewTest;

// First in the suite, which CTest runs in a process of its own.
TEST_F(WebViewEngineTests, CachesAndStorageStayInTheHome)
{
    server.reply("/store", Reply::html("<title>Store</title><script>localStorage.setItem('k', 'v')</script>"));
    ASSERT_TRUE(load(server.url("/store")));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("localStorage.getItem('k')"), "v");
    // The engine started with the process's first test, in its home.
    simulator.settle();
    if (firstInProcess) {
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_directory(simulator.home() / "Library" / "Caches" / "WebKit", error));
        EXPECT_TRUE(std::filesystem::is_directory(simulator.home() / "Library" / "WebKit", error));
    }
    // A page from the network cannot read local files.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(
                  "var x = new XMLHttpRequest(); try { x.open('GET', 'file:///etc/hostname', false); x.send(); x.responseText } catch (e) { 'refused' }"),
        "refused");
}

TEST_F(WebViewEngineTests, RunawayScriptGivesTheEmptyTextAndThePageRecovers)
{
    server.reply("/page", Reply::html("<title>Page</title><p>Still here</p>"));
    ASSERT_TRUE(load(server.url("/page")));
    foundation::LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("while (true) {} 1"), "");
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, ui::WebView::scriptTimeout - 0.5);
    EXPECT_LT(waited, ui::WebView::scriptTimeout + 5);
    EXPECT_TRUE(log.contains("did not finish"));
    simulator.settle();
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("1 + 1"), "2");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Page");
}

TEST_F(WebViewEngineTests, PagesWithoutViewportLayOutAt980AndShrinkWhenScaledToFit)
{
    server.reply("/wide", Reply::html("<html><body style='margin:0'><p style='margin:0;width:980px;height:98px'>Wide</p></body></html>"));
    server.reply("/narrow", Reply::html("<html><head><meta name='viewport' content='width=device-width'></head>"
                                         "<body style='margin:0'><p style='margin:0;height:50px'>Narrow</p></body></html>"));
    webView->setScalesPageToFit(true);
    ASSERT_TRUE(load(server.url("/wide")));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.documentElement.clientWidth"), "980");
    auto wide = driver::DeviceDriver::visibleRect(*simulator.findView("Wide"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, (graphics::Rect { 0, 20, 320, 32 }));
    EXPECT_EQ(webView->scrollView()->contentSize().width, 320);

    // Off: natural size.
    webView->setScalesPageToFit(false);
    wide = driver::DeviceDriver::visibleRect(*simulator.findView("Wide"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->height(), 98);

    // A viewport tag decides the width whatever the setting.
    webView->setScalesPageToFit(true);
    ASSERT_TRUE(load(server.url("/narrow")));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.documentElement.clientWidth"), "320");
    auto narrow = driver::DeviceDriver::visibleRect(*simulator.findView("Narrow"));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(*narrow, (graphics::Rect { 0, 20, 320, 50 }));
}

TEST_F(WebViewEngineTests, PagesShareOneWebProcess)
{
    server.reply("/page", Reply::html("<title>Page</title>"));
    ASSERT_TRUE(load(server.url("/page")));
    std::vector<std::shared_ptr<ui::WebView>> others;
    std::vector<std::shared_ptr<support::RecordingWebDelegate>> delegates;
    for (int i = 0; i < 3; ++i) {
        others.push_back(ui::WebView::create({ 0, 20, 320, 548 }));
        delegates.push_back(std::make_shared<support::RecordingWebDelegate>());
        others.back()->setDelegate(delegates.back());
        others.back()->loadRequest(foundation::UrlRequest::withUrl(server.url("/page?view=" + std::to_string(i))));
    }
    for (const auto& other : delegates) {
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return other->ended(); }, support::waitCeiling));
        EXPECT_EQ(other->events.back(), "finish");
    }
    EXPECT_EQ(webProcesses().size(), 1u);
}

void noteGone(gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }

// The engine's views in this process's windows, by the address each shows.
std::map<WebKitWebView*, std::string> engineViews()
{
    std::map<WebKitWebView*, std::string> views;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
        if (child && WEBKIT_IS_WEB_VIEW(child)) {
            const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(child));
            views.emplace(WEBKIT_WEB_VIEW(child), uri ? uri : "");
        }
    }
    g_list_free(windows);
    return views;
}

// The engine keeps part of each view it made after the view is gone, so opening and closing pages would grow the
// program for ever: a web view made after another closed shows its page in a view the engine already had.
TEST_F(WebViewEngineTests, AWebViewAfterAClosedOneMakesNoNewEngineView)
{
    server.reply("/page", Reply::html("<title>Page</title><p>One</p>"));
    auto open = [&](const std::string& url) {
        auto view = ui::WebView::create({ 0, 20, 320, 548 });
        auto flag = std::make_shared<support::RecordingWebDelegate>();
        view->setDelegate(flag);
        view->loadRequest(foundation::UrlRequest::withUrl(url));
        EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return flag->ended(); }, support::waitCeiling));
        return view;
    };
    auto first = open(server.url("/page?view=first"));
    auto before = engineViews();
    // Watched while they live, so that a new view at a freed one's address does not pass for it.
    std::map<WebKitWebView*, bool> gone;
    for (auto& [view, url] : before) {
        gone[view] = false;
        g_object_weak_ref(G_OBJECT(view), noteGone, &gone[view]);
    }
    WebKitWebView* firstView = nullptr;
    for (auto& [view, url] : before) {
        if (url == server.url("/page?view=first"))
            firstView = view;
    }
    ASSERT_NE(firstView, nullptr);

    first.reset();
    simulator.settle();
    // The engine's own events, in real time: what it does with the closed page's view is no work of ours.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(support::waitCeiling);
    while (!gone[firstView] && webkit_web_view_is_loading(firstView) && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    auto second = open(server.url("/page?view=second"));
    WebKitWebView* secondView = nullptr;
    for (auto& [view, url] : engineViews()) {
        if (url == server.url("/page?view=second"))
            secondView = view;
    }
    ASSERT_NE(secondView, nullptr);
    EXPECT_TRUE(gone.count(secondView) && !gone[secondView]);
    // What the first page was is not the second's: no way back, no address before its own.
    EXPECT_FALSE(second->canGoBack());
    for (auto& [view, flag] : gone) {
        if (!flag)
            g_object_weak_unref(G_OBJECT(view), noteGone, &flag);
    }
}

// A closed page's engine view serves the next page: nothing of the closed page may be reached from it, by the
// page's own history calls or by the view's.
TEST_F(WebViewEngineTests, AReusedViewReachesNothingOfTheClosedPage)
{
    server.reply("/a", Reply::html("<title>A</title><input id='field'><p style='height:2000px'>A</p>"));
    server.reply("/b", Reply::html("<title>B</title><p>B</p>"));
    // Views closed before are taken, so that the next page gets the view of the page closed here.
    ASSERT_TRUE(support::waitReal(support::noEngineViewLoads, 10));
    std::vector<std::shared_ptr<ui::WebView>> holders;
    for (int i = 0; i < 3; ++i)
        holders.push_back(ui::WebView::create({ 0, 20, 320, 548 }));
    ASSERT_TRUE(load(server.url("/a")));
    ASSERT_TRUE(load(server.url("/a?second")));
    webView->stringByEvaluatingJavaScriptFromString(
        "document.getElementById('field').value = 'typed in A'; window.scrollTo(0, 500); 1");
    WebKitWebView* closedView = nullptr;
    for (auto& [view, url] : engineViews()) {
        if (url == server.url("/a?second"))
            closedView = view;
    }
    ASSERT_NE(closedView, nullptr);
    webView->removeFromSuperview();
    webView.reset();
    simulator.settle();
    ASSERT_TRUE(support::waitReal([&] { return !webkit_web_view_is_loading(closedView); }, 10));

    webView = ui::WebView::create({ 0, 20, 320, 548 });
    webView->setDelegate(delegate);
    ASSERT_TRUE(load(server.url("/b")));
    ASSERT_EQ(engineViews().count(closedView), 1u);
    ASSERT_EQ(engineViews().at(closedView), server.url("/b"));
    const char* const scripts[] = { "history.back(); 1", "history.go(-1); 1", "history.go(-2); 1", "history.go(-3); 1" };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        webView->stringByEvaluatingJavaScriptFromString(script);
        simulator.settle();
        EXPECT_EQ(webView->url(), server.url("/b"));
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "B");
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("String(document.getElementById('field'))"), "null");
        EXPECT_FALSE(webView->canGoBack());
    }
    webView->goBack();
    simulator.settle();
    EXPECT_EQ(webView->url(), server.url("/b"));
}

// A closed page's session ends with it: a page on the same origin in the view it left starts a session of its own,
// whether the closed page stayed on that origin or went on to another.
TEST_F(WebViewEngineTests, APageAfterAClosedOneReadsNoneOfItsSessionStorage)
{
    server.reply("/a", Reply::html("<title>A</title><script>sessionStorage.setItem('left', 'by A')</script>"));
    server.reply("/b", Reply::html("<title>B</title>"));
    std::string elsewhere = server.url("/a?elsewhere");
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    struct Case {
        std::vector<std::string> closedPageLoads;
        // The closed page's view serves the next page (its session cleared), or goes with what it cannot reach.
        bool viewServesAgain;
    };
    for (const Case& c : { Case { { server.url("/a") }, true }, Case { { server.url("/a"), elsewhere }, false } }) {
        const std::vector<std::string>& closedPageLoads = c.closedPageLoads;
        SCOPED_TRACE(closedPageLoads.back());
        // Views closed before are taken, so that the next page gets the view of the page closed here if any.
        ASSERT_TRUE(support::waitReal(support::noEngineViewLoads, 10));
        std::vector<std::shared_ptr<ui::WebView>> holders;
        for (int i = 0; i < 3; ++i)
            holders.push_back(ui::WebView::create({ 0, 20, 320, 548 }));
        webView = ui::WebView::create({ 0, 20, 320, 548 });
        webView->setDelegate(delegate);
        for (const std::string& url : closedPageLoads) {
            ASSERT_TRUE(load(url));
            ASSERT_EQ(webView->stringByEvaluatingJavaScriptFromString("sessionStorage.getItem('left')"), "by A");
        }
        WebKitWebView* closedView = nullptr;
        for (auto& [view, url] : engineViews()) {
            if (url == closedPageLoads.back())
                closedView = view;
        }
        ASSERT_NE(closedView, nullptr);
        // Watched, so that a new view at a freed one's address does not pass for it.
        bool gone = false;
        g_object_weak_ref(G_OBJECT(closedView), noteGone, &gone);
        webView.reset();
        simulator.settle();
        ASSERT_TRUE(support::waitReal(support::noEngineViewLoads, 10));

        webView = ui::WebView::create({ 0, 20, 320, 548 });
        webView->setDelegate(delegate);
        ASSERT_TRUE(load(server.url("/b")));
        EXPECT_EQ(!gone && engineViews().count(closedView) && engineViews().at(closedView) == server.url("/b"), c.viewServesAgain);
        if (!gone)
            g_object_weak_unref(G_OBJECT(closedView), noteGone, &gone);
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("String(sessionStorage.getItem('left'))"), "null");
        webView.reset();
    }
}

TEST_F(WebViewEngineTests, AnEndedWebProcessFailsTheLoadsItServed)
{
    server.reply("/page", Reply::html("<title>Page</title>"));
    server.reply("/slow", Reply::html("<title>Slow</title>"));
    server.delay("/slow", support::hungReplyDelay);
    ASSERT_TRUE(load(server.url("/page")));
    std::size_t shown = delegate->events.size();

    auto other = ui::WebView::create({ 0, 20, 320, 548 });
    auto otherDelegate = std::make_shared<support::RecordingWebDelegate>();
    other->setDelegate(otherDelegate);
    other->loadRequest(foundation::UrlRequest::withUrl(server.url("/slow")));
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !server.requestsTo("/slow").empty(); }, support::waitCeiling));
    auto processes = webProcesses();
    ASSERT_FALSE(processes.empty());
    for (pid_t process : processes)
        ASSERT_EQ(::kill(process, SIGKILL), 0);

    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return otherDelegate->ended(); }, support::waitCeiling));
    EXPECT_EQ(otherDelegate->events.back(), "fail " + std::to_string(static_cast<int>(foundation::UrlErrorCode::Unknown)));
    EXPECT_FALSE(other->isLoading());
    // A page it showed is lost: its screen hears a failure too.
    ASSERT_TRUE(support::waitReal([&] { return delegate->events.size() > shown; }, 10));
    EXPECT_EQ(eventsSince(shown), std::vector<std::string> { otherDelegate->events.back() });

    // Both pages load again afterwards.
    server.delay("/slow", 0);
    std::size_t before = otherDelegate->events.size();
    other->loadRequest(foundation::UrlRequest::withUrl(server.url("/page?again")));
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] {
        return otherDelegate->events.size() > before && otherDelegate->ended();
    }, support::waitCeiling));
    EXPECT_EQ(otherDelegate->events.back(), "finish");
    ASSERT_TRUE(load(server.url("/page?again")));
    EXPECT_EQ(delegate->events.back(), "finish");
}

// Run by CTest with DISPLAY unset and no Xvfb on the PATH; skipped otherwise.
TEST(WebViewNoDisplayTests, LoadsFailWithTheReason)
{
    if (!std::getenv("PORTAL_EXPECT_NO_DISPLAY"))
        GTEST_SKIP() << "needs a run without a display";
    support::Simulator simulator;
    auto webView = ui::WebView::create({ 0, 0, 320, 480 });
    auto delegate = std::make_shared<support::RecordingWebDelegate>();
    webView->setDelegate(delegate);
    webView->loadRequest(foundation::UrlRequest::withUrl("about:blank"));
    simulator.settle();
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].localizedDescription.rfind("no display for web views: ", 0), 0u)
        << delegate->errors[0].localizedDescription;
    EXPECT_EQ(ui::WebView::engineError(), delegate->errors[0].localizedDescription);
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("1 + 1"), "");
}

}
