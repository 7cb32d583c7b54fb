#include "WebViewHarness.h"

using support::Reply;

namespace {

// Runs in a process of its own: web views are made while the engine is still starting, as a tap soon after a
// launch makes one.
TEST(WebViewStartingEngineTests, WebViewsMadeWhileTheEngineStartsGetTheirPagesWhenItHasStarted)
{
    support::Simulator simulator;
    support::ContentServer server;
    ASSERT_TRUE(server.start());
    server.reply("/one", Reply::html("<title>One</title>"));
    server.reply("/two", Reply::html("<title>Two</title>"));
    ui::WebView::prepareEngine();

    auto first = ui::WebView::create({ 0, 0, 320, 480 });
    auto firstDelegate = std::make_shared<support::RecordingWebDelegate>();
    first->setDelegate(firstDelegate);
    first->setScalesPageToFit(true);
    first->loadRequest(foundation::UrlRequest::withUrl(server.url("/one")));
    EXPECT_TRUE(first->isLoading());

    // Given up before the engine had started: nothing is asked or loaded, and nothing is left waiting.
    auto stopped = ui::WebView::create({ 0, 0, 320, 480 });
    auto stoppedDelegate = std::make_shared<support::RecordingWebDelegate>();
    stopped->setDelegate(stoppedDelegate);
    stopped->loadRequest(foundation::UrlRequest::withUrl(server.url("/two")));
    stopped->stopLoading();
    EXPECT_FALSE(stopped->isLoading());

    // A script cannot wait for the start: it finishes the start now.
    auto scripted = ui::WebView::create({ 0, 0, 320, 480 });
    EXPECT_EQ(scripted->stringByEvaluatingJavaScriptFromString("1 + 1"), "2");

    simulator.settle();
    EXPECT_EQ(firstDelegate->events, (std::vector<std::string> { "should " + server.url("/one") + " other", "start", "finish" }));
    EXPECT_EQ(first->pageTitle(), "One");
    EXPECT_EQ(first->stringByEvaluatingJavaScriptFromString("innerWidth"), "980");
    EXPECT_TRUE(stoppedDelegate->events.empty());
    EXPECT_TRUE(server.requestsTo("/two").empty());
    server.stop();
}

}
