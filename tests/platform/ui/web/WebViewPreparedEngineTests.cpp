/*
 * Checks that a web view made after the engine was started ahead begins with an empty back list,
 * so the engine's own blank page never becomes a history entry. The engine is prepared and given
 * time to start, in virtual and then real time, before any view exists. The test then loads two
 * pages, steps back, and finds that a second step back has nowhere to go.
 */
#include "WebViewHarness.h"

using support::Reply;

namespace {

// Runs in a process of its own: the engine is started ahead, as a launch does, before the first web view.
TEST(WebViewPreparedEngineTests, FirstWebViewAfterThePreparedEngineStartsWithoutHistory)
{
    support::Simulator simulator;
    support::ContentServer server;
    ASSERT_TRUE(server.start());
    server.reply("/one", Reply::html("<title>One</title>"));
    server.reply("/two", Reply::html("<title>Two</title>"));
    ui::WebView::prepareEngine();
    simulator.settle();
    // Wait for the engine's own blank page too.
    simulator.wait(1);
    // Half a second of real time lets the engine finish starting work that a virtual-clock settle
    // does not wait for; the clock goes back to virtual so later settles behave as usual.
    foundation::RunLoop::main().setClockMode(foundation::ClockMode::Real);
    foundation::RunLoop::main().runFor(0.5);
    foundation::RunLoop::main().setClockMode(foundation::ClockMode::Virtual);

    auto webView = ui::WebView::create({ 0, 0, 320, 480 });
    auto delegate = std::make_shared<support::RecordingWebDelegate>();
    webView->setDelegate(delegate);
    EXPECT_TRUE(webView->url().empty() || webView->url() == "about:blank");
    EXPECT_FALSE(webView->canGoBack());
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/one")));
    simulator.settle();
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "should " + server.url("/one") + " other", "start", "finish" }));
    EXPECT_FALSE(webView->canGoBack());
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/two")));
    simulator.settle();
    ASSERT_TRUE(webView->canGoBack());
    webView->goBack();
    simulator.settle();
    EXPECT_EQ(webView->pageTitle(), "One");
    EXPECT_FALSE(webView->canGoBack());
    // A step back from the first loaded page leaves the title at "One", so no blank page sits
    // behind it.
    webView->goBack();
    simulator.settle();
    EXPECT_EQ(webView->pageTitle(), "One");
    server.stop();
}

}
