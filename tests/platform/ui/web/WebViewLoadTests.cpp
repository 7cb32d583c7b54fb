#include "WebViewHarness.h"

#include "support/ClosedPort.h"

using support::Reply;

namespace {

using WebViewLoadTests = support::WebViewTest;
using Events = std::vector<std::string>;

TEST_F(WebViewLoadTests, AboutBlankLoadsWithoutTheNetwork)
{
    ASSERT_TRUE(load("about:blank"));
    EXPECT_EQ(delegate->events, (Events { "should about:blank other", "start", "finish" }));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->request().url, "about:blank");
}

TEST_F(WebViewLoadTests, RedirectAsksForEveryHopThenFinishes)
{
    server.reply("/first", Reply::redirect(server.url("/second")));
    server.reply("/second", Reply::redirect("/page"));
    server.reply("/page", Reply::html("<html><head><title>Done</title></head><body><p>Here</p></body></html>"));
    ASSERT_TRUE(load(server.url("/first")));
    EXPECT_EQ(delegate->events, (Events { "should " + server.url("/first") + " other", "start",
                                    "should " + server.url("/second") + " other",
                                    "should " + server.url("/page") + " other", "finish" }));
    EXPECT_EQ(webView->request().url, server.url("/page"));
    EXPECT_EQ(webView->pageTitle(), "Done");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Done");
}

}
