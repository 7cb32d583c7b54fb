#include "WebViewHarness.h"

#include "platform/foundation/Log.h"
#include "platform/driver/DeviceDriver.h"
#include "platform/ui/ScrollView.h"

#include <chrono>
#include <filesystem>
#include <cstdlib>

using support::Reply;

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
