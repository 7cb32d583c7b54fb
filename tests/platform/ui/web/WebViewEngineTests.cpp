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

namespace {

using WebViewEngineTests = support::WebViewTest;

// The engine's web processes that this process started.
std::vector<pid_t> webProcesses()
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (name) state ppid …; the name may hold spaces.
        auto close = line.rfind(')');
        auto open = line.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        std::string name = line.substr(open + 1, close - open - 1);
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2)
            continue;
        if (parent == ::getpid() && state != 'Z' && name.rfind("WebKitWebProces", 0) == 0)
            found.push_back(static_cast<pid_t>(std::stol(line)));
    }
    return found;
}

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
    // A page that loaded nothing then has nothing to hear.
    EXPECT_EQ(delegate->events.size(), shown);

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
