/*
 * Exercises loads of the web view and checks the exact lines the recording delegate writes for
 * each. The loads cover the empty page, redirects, refused hops, network failures, restricted
 * ports, stops, reloads, history steps and addresses the engine does not show. Most tests note the
 * delegate's event count before acting and compare only eventsSince that mark, so earlier loads do
 * not disturb the expectation. Waits are bounded by waitCeiling; DeviceDriver::settle must return
 * true once any kind of load has ended. The last tests check how script values become text, and
 * that a script evaluation's wait runs no timer or delegate callback.
 */
#include "WebViewHarness.h"

#include "platform/foundation/Log.h"
#include "platform/driver/DeviceDriver.h"
#include "support/ClosedPort.h"
#include "support/WaitCeiling.h"

#include <functional>

using support::Reply;

namespace {

using WebViewLoadTests = support::WebViewTest;
using Events = std::vector<std::string>;

// Its title "Done" lets a test prove that a refused or failed load left this page in place, since
// pageTitle must still report it.
const char* const titledPage = "<html><head><title>Done</title></head><body><p>Here</p></body></html>";

TEST_F(WebViewLoadTests, AboutBlankLoadsWithoutTheNetwork)
{
    ASSERT_TRUE(load("about:blank"));
    // The empty page is asked for like any other navigation, of type other, and ends with finish.
    EXPECT_EQ(delegate->events, (Events { "should about:blank other", "start", "finish" }));
    // The server's log stays empty, so the empty page never touched the network.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->request().url, "about:blank");
}

TEST_F(WebViewLoadTests, RedirectAsksForEveryHopThenFinishes)
{
    // /first redirects by absolute URL and /second by a relative path. Each hop gets its own
    // should line, but there is only one start, because start belongs to the load and not to the
    // hop.
    server.reply("/first", Reply::redirect(server.url("/second")));
    server.reply("/second", Reply::redirect("/page"));
    server.reply("/page", Reply::html(titledPage));
    ASSERT_TRUE(load(server.url("/first")));
    EXPECT_EQ(delegate->events, (Events { "should " + server.url("/first") + " other", "start",
                                    "should " + server.url("/second") + " other",
                                    "should " + server.url("/page") + " other", "finish" }));
    // request() reports the final hop, not the address that was asked for.
    EXPECT_EQ(webView->request().url, server.url("/page"));
    EXPECT_EQ(webView->pageTitle(), "Done");
}

TEST_F(WebViewLoadTests, RefusedNavigationsEndWithoutLoading)
{
    server.reply("/page", Reply::html(titledPage));
    server.reply("/hop", Reply::redirect("/elsewhere"));
    server.reply("/elsewhere", Reply::html("<title>Elsewhere</title>"));
    ASSERT_TRUE(load(server.url("/page")));

    // A refused first hop: nothing starts, nothing is fetched, the page stays.
    delegate->refused = { server.url("/hop") };
    std::size_t before = delegate->events.size();
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/hop")));
    // A refused first hop never starts, so no finish or fail will come to wait for. settle is used
    // instead, and only the single should line may appear.
    simulator.settle();
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/hop") + " other" }));
    EXPECT_TRUE(server.requestsTo("/hop").empty());
    // url() still names the page loaded before, not the refused address.
    EXPECT_EQ(webView->url(), server.url("/page"));

    // A refused redirect ends the started load as interrupted, and the page stays.
    delegate->refused = { server.url("/elsewhere") };
    before = delegate->events.size();
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/hop")));
    // This time the first hop is allowed and starts, so refusing its redirect must end that
    // started load. The delegate hears fail 102, and /elsewhere is never fetched.
    ASSERT_TRUE(waitForEnd(before));
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/hop") + " other", "start",
                                       "should " + server.url("/elsewhere") + " other", "fail 102" }));
    EXPECT_TRUE(server.requestsTo("/elsewhere").empty());
    EXPECT_EQ(webView->pageTitle(), "Done");
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebViewLoadTests, FailuresCarryTheirCodeAndKeepThePage)
{
    server.reply("/page", Reply::html(titledPage));
    ASSERT_TRUE(load(server.url("/page")));
    // Gives a base URL for the case that is expected to end in CannotConnectToHost.
    support::ClosedPort closed;
    struct Case {
        std::string url;
        double timeout;
        foundation::UrlErrorCode code;
    };
    server.reply("/slow", Reply::html("<title>Slow</title>"));
    // /slow is held back by hungReplyDelay. With the 0.5 second timeout its case gives the
    // request, the load is expected to end in TimedOut rather than with a reply. The other cases
    // get 60 seconds, so their own failure ends them first.
    server.delay("/slow", support::hungReplyDelay);
    for (const Case& c : { Case { closed.baseUrl() + "/x", 60, foundation::UrlErrorCode::CannotConnectToHost },
             Case { "http://no-such-host.invalid/", 60, foundation::UrlErrorCode::CannotFindHost },
             Case { server.url("/slow"), 0.5, foundation::UrlErrorCode::TimedOut },
             // No secure connection can be made with a server that speaks plain HTTP.
             Case { "https://127.0.0.1:" + std::to_string(server.port()) + "/page", 60, foundation::UrlErrorCode::SecureConnectionFailed } }) {
        SCOPED_TRACE(c.url);
        std::size_t before = delegate->events.size();
        // Cleared for each case, so the size check below counts only this case's error.
        delegate->errors.clear();
        webView->loadRequest(foundation::UrlRequest::withUrl(c.url, c.timeout));
        ASSERT_TRUE(waitForEnd(before));
        // The fail line carries the integer value of the case's UrlErrorCode.
        EXPECT_EQ(eventsSince(before), (Events { "should " + c.url + " other", "start", "fail " + std::to_string(int(c.code)) }));
        ASSERT_EQ(delegate->errors.size(), 1u);
        // Every case here is expected in the URL error domain, unlike the port refusals in the
        // next test.
        EXPECT_EQ(delegate->errors[0].domain, foundation::urlErrorDomain);
        EXPECT_FALSE(delegate->errors[0].localizedDescription.empty());
        EXPECT_EQ(webView->pageTitle(), "Done");
    }
}

TEST_F(WebViewLoadTests, PortsTheEngineRefusesFailTheLoad)
{
    // Port 1 is asked for directly, and port 7 is reached only through this redirect.
    server.reply("/hop", Reply::redirect("http://127.0.0.1:7/"));
    for (const std::string& url : { std::string("http://127.0.0.1:1/"), server.url("/hop") }) {
        SCOPED_TRACE(url);
        std::size_t before = delegate->events.size();
        delegate->errors.clear();
        webView->loadRequest(foundation::UrlRequest::withUrl(url));
        ASSERT_TRUE(waitForEnd(before));
        // Even for the redirect, the expected lines hold no should line for its target: the load
        // fails with 103 right after start.
        EXPECT_EQ(eventsSince(before), (Events { "should " + url + " other", "start", "fail 103" }));
        ASSERT_EQ(delegate->errors.size(), 1u);
        EXPECT_EQ(delegate->errors[0].domain, foundation::webKitErrorDomain);
        EXPECT_EQ(delegate->errors[0].localizedDescription, "Not allowed to use restricted network port");
        EXPECT_FALSE(webView->isLoading());
    }
}

TEST_F(WebViewLoadTests, AnEmptyPageAskedForJustBeforeAnotherLoadIsNoRefusal)
{
    server.reply("/page", Reply::html(titledPage));
    webView->loadRequest(foundation::UrlRequest::withUrl("about:blank"));
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/page")));
    // About:blank is at once replaced by /page. The wait goes by the view's state rather than by
    // delegate lines, so the replaced empty page's load may send whatever it sends. What follows
    // checks that it was not reported as an error.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return webView->url() == server.url("/page") && !webView->isLoading(); }, support::waitCeiling));
    EXPECT_TRUE(delegate->errors.empty());
    ASSERT_FALSE(delegate->events.empty());
    EXPECT_EQ(delegate->events.back(), "finish");
}

TEST_F(WebViewLoadTests, StopLoadingCancels)
{
    server.reply("/slow", Reply::html("<title>Slow</title>"));
    server.delay("/slow", support::hungReplyDelay);
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/slow")));
    // Waiting for start makes stopLoading cancel a load already under way. /slow's delay keeps
    // that load from finishing first.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !delegate->events.empty() && delegate->events.back() == "start"; }, support::waitCeiling));
    EXPECT_TRUE(webView->isLoading());
    webView->stopLoading();
    ASSERT_TRUE(waitForEnd());
    // A stopped load ends with the Cancelled code, not a finish.
    EXPECT_EQ(delegate->events.back(), "fail " + std::to_string(int(foundation::UrlErrorCode::Cancelled)));
    EXPECT_FALSE(webView->isLoading());
}

// A load asked for an address the engine does not show ends as a failed one, so that what its screen shows for a
// load ends too; the page stays as it was.
TEST_F(WebViewLoadTests, AddressesTheEngineDoesNotShowFailTheLoad)
{
    server.reply("/page", Reply::html(titledPage));
    ASSERT_TRUE(load(server.url("/page")));
    for (const std::string url : { "(null)", "13800138000", "mailto:a@b.test", "sms:10086" }) {
        SCOPED_TRACE(url);
        std::size_t before = delegate->events.size();
        delegate->errors.clear();
        // load returns once a fail line arrives. The expected lines have no start, so the failure
        // follows the should line directly.
        ASSERT_TRUE(load(url));
        EXPECT_EQ(eventsSince(before), (Events { "should " + url + " other", "fail -1002" }));
        EXPECT_FALSE(webView->isLoading());
        EXPECT_EQ(webView->pageTitle(), "Done");
        EXPECT_EQ(webView->request().url, server.url("/page"));
    }
    // No one tapped a link to it.
    EXPECT_TRUE(simulator.openedURLs().empty());
}

TEST_F(WebViewLoadTests, SettleWaitsForTheLoad)
{
    server.reply("/slow", Reply::html(titledPage));
    server.delay("/slow", 0.5);
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/slow")));
    // settle alone must outlast the 0.5 second delayed reply, so finish is already the last event
    // when it returns.
    simulator.settle();
    ASSERT_FALSE(delegate->events.empty());
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_EQ(webView->pageTitle(), "Done");
}

TEST_F(WebViewLoadTests, EveryWayALoadEndsLetsSettleGo)
{
    server.reply("/page", Reply::html(titledPage));
    server.reply("/other", Reply::html("<title>Other</title>"));
    server.reply("/slow", Reply::html("<title>Slow</title>"));
    server.delay("/slow", support::hungReplyDelay);
    support::ClosedPort closed;
    auto request = [&](const std::string& path) { webView->loadRequest(foundation::UrlRequest::withUrl(server.url(path))); };
    // Waits until start is the last event, so the step after it acts on a load that has begun, not
    // merely one that was asked for.
    auto started = [&] {
        return foundation::RunLoop::main().runUntil([&] { return !delegate->events.empty() && delegate->events.back() == "start"; }, support::waitCeiling);
    };
    struct Case {
        const char* way;
        std::function<void()> act;
    };
    // Each case leaves a load ending another way. From the /page then /other history, "reload
    // stopped at once" reloads /other, and goBack steps to /page.
    const Case cases[] = {
        { "finish", [&] { request("/other"); } },
        { "failure", [&] { webView->loadRequest(foundation::UrlRequest::withUrl(closed.baseUrl() + "/x")); } },
        { "stopLoading before the load began", [&] { request("/slow"); webView->stopLoading(); } },
        { "stopLoading of a started load", [&] { request("/slow"); ASSERT_TRUE(started()); webView->stopLoading(); } },
        { "reload stopped at once", [&] { webView->reload(); webView->stopLoading(); } },
        { "a new load at once", [&] { request("/slow"); request("/other"); } },
        { "a new load over a started one", [&] { request("/slow"); ASSERT_TRUE(started()); request("/other"); } },
        { "a history step at once", [&] { request("/slow"); webView->goBack(); } },
        { "a history step over a started load", [&] { request("/slow"); ASSERT_TRUE(started()); webView->goBack(); } },
        { "a step within the page", [&] { request("/other#part"); } },
        { "a history step within the page", [&] {
             // Changing the hash by script and settling adds an in-page history entry, so goBack
             // then steps back within the same page.
             webView->stringByEvaluatingJavaScriptFromString("location.hash = 'part'");
             simulator.settle();
             webView->goBack();
         } },
        { "a navigation refused", [&] { delegate->refused = { server.url("/page") }; request("/page"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Cleared first, because the last case leaves /page refused and the next round's load of
        // /page must succeed.
        delegate->refused.clear();
        ASSERT_TRUE(load(server.url("/page")));
        ASSERT_TRUE(load(server.url("/other")));
        // Emptied so that each case starts with a delegate log of only its own lines.
        delegate->events.clear();
        c.act();
        // Fails if the driver still counts any load as busy after waitCeiling.
        EXPECT_TRUE(driver::DeviceDriver::settle(support::waitCeiling));
        EXPECT_FALSE(webView->isLoading());
    }
}

TEST_F(WebViewLoadTests, ADestroyedViewsLoadLetsSettleGo)
{
    server.reply("/slow", Reply::html("<title>Slow</title>"));
    server.delay("/slow", support::hungReplyDelay);
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/slow")));
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !delegate->events.empty() && delegate->events.back() == "start"; }, support::waitCeiling));
    webView->removeFromSuperview();
    // The view is removed from its superview before the test's reference is dropped. settle must
    // still return true even though the view's load never reported an end.
    webView.reset();
    EXPECT_TRUE(driver::DeviceDriver::settle(support::waitCeiling));
}

TEST_F(WebViewLoadTests, ReloadAndBackAreNavigationsOfTheirType)
{
    server.reply("/one", Reply::html("<title>One</title>"));
    server.reply("/two", Reply::html("<title>Two</title>"));
    ASSERT_TRUE(load(server.url("/one")));
    // The fresh view has no history before /one, so it cannot go back yet.
    EXPECT_FALSE(webView->canGoBack());
    ASSERT_TRUE(load(server.url("/two")));
    ASSERT_TRUE(webView->canGoBack());

    std::size_t before = delegate->events.size();
    webView->reload();
    ASSERT_TRUE(waitForEnd(before));
    // Reload asks again for the current page, /two, with the reload type.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/two") + " reload", "start", "finish" }));

    before = delegate->events.size();
    webView->goBack();
    ASSERT_TRUE(waitForEnd(before));
    // Going back asks for /one with the back-forward type.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/one") + " back-forward", "start", "finish" }));
    EXPECT_EQ(webView->pageTitle(), "One");
    EXPECT_EQ(webView->request().url, server.url("/one"));
}

TEST_F(WebViewLoadTests, ChineseTitleWithTheServedCharset)
{
    // The charset is given only in the Content-Type header. Both the script's document.title and
    // pageTitle must match the expected text, so the header's charset has to be honoured.
    server.reply("/gbk", Reply::bytes(std::string("<html><head><title>\xd0\xc2\xce\xc5</title></head></html>"), "text/html; charset=gbk"));
    ASSERT_TRUE(load(server.url("/gbk")));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "新闻");
    EXPECT_EQ(webView->pageTitle(), "新闻");
}

TEST_F(WebViewLoadTests, UserAgentIsThePhonesInThePageAndOnTheWire)
{
    const std::string expected = "Mozilla/5.0 (iPhone; CPU iPhone OS 7_0 like Mac OS X) AppleWebKit/537.51.1 (KHTML, like Gecko) Mobile/11A465";
    // The default holds before any load, and it is then checked both inside the page and in the
    // request's header.
    EXPECT_EQ(ui::WebView::defaultUserAgent(), expected);
    server.reply("/page", Reply::html(titledPage));
    ASSERT_TRUE(load(server.url("/page")));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), expected);
    auto requests = server.requestsTo("/page");
    ASSERT_EQ(requests.size(), 1u);
    // value_or("") makes a missing header a failed comparison rather than an empty optional.
    EXPECT_EQ(requests[0].headers.value("User-Agent").value_or(""), expected);
}

TEST_F(WebViewLoadTests, ScriptValuesAsText)
{
    ASSERT_TRUE(load("about:blank"));
    // The capture starts before the evaluations, so it sees what each of them logs.
    foundation::LogCapture log;
    struct Case {
        const char* script;
        const char* expected;
    };
    // Undefined, null and a thrown error all come back as an empty string. A side effect followed
    // by 7 yields the value of the last expression.
    for (const Case& c : { Case { "1 + 1", "2" }, Case { "'a' + 'b'", "ab" }, Case { "true", "true" },
             Case { "undefined", "" }, Case { "null", "" }, Case { "throw new Error('boom')", "" },
             Case { "document.body.innerHTML = '<p>x</p>'; 7", "7" } }) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(c.script), c.expected);
    }
    // The thrown message reaches the log, but no line containing "script value" does.
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_FALSE(log.contains("script value"));
}

TEST_F(WebViewLoadTests, ScriptWaitRunsNoApplicationCallback)
{
    server.reply("/page", Reply::html(titledPage));
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/page")));
    bool timerRan = false;
    // The timer is due at once, so any loop turn during the evaluation would run it.
    foundation::RunLoop::main().performAfterDelay(this, 0, [&] { timerRan = true; });
    // Waits long enough in real time for the load to make progress inside the evaluation.
    delegate->evaluating = true;
    // The script busy-waits for 300 ms inside the page while the load of /page is in flight.
    webView->stringByEvaluatingJavaScriptFromString("var end = Date.now() + 300; while (Date.now() < end) {} 1");
    delegate->evaluating = false;
    EXPECT_FALSE(timerRan);
    // Neither the timer nor any delegate call ran during the evaluation.
    EXPECT_TRUE(delegate->events.empty());
    ASSERT_TRUE(waitForEnd());
    // Any call made while evaluating was set would carry the nested prefix. None may, and the load
    // still ends normally afterwards.
    for (const auto& event : delegate->events)
        EXPECT_EQ(event.rfind("nested", 0), std::string::npos) << event;
    EXPECT_TRUE(timerRan);
}

}
