/*
 * Tests how a web view's scroll view and its page's scrolling follow each other. The fixture loads
 * a 2000-point-tall page in SetUp. The tests then drive it with finger drags, set offsets, page
 * scripts, pull-downs under a refresh header, and pan recognisers with and without an action.
 * RecordingScrollDelegate records the scroll view's callbacks as a short event list and keeps the
 * lowest vertical offset it saw. Other tests check that a second web view loads on its own, and
 * that a page's script error reaches the log exactly once.
 */
#include "WebViewHarness.h"

#include "platform/foundation/Log.h"
#include "platform/kits/PullToRefreshHeader.h"
#include "platform/driver/DeviceDriver.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "support/WaitCeiling.h"

#include <algorithm>

using support::Reply;

namespace {

using Events = std::vector<std::string>;

// The content is 100 + 1800 + 100 = 2000 points tall, which is the content size the first test
// expects; "Bottom" starts at page y 1900.
const char* const longPage = R"HTML(<!DOCTYPE html>
<html><head><meta name="viewport" content="width=device-width"><title>Long</title>
<style>body { margin: 0; } p { height: 100px; margin: 0; }</style></head>
<body><p>Top</p><div style="height: 1800px"></div><p>Bottom</p></body></html>)HTML";

// A run of consecutive scroll callbacks is stored as one "scroll" entry, so event order can be
// compared without counting frames. lowestOffset starts at 0, so only a pull past the top lowers
// it.
class RecordingScrollDelegate : public ui::ScrollViewDelegate {
public:
    std::vector<std::string> events;
    double lowestOffset = 0;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override
    {
        lowestOffset = std::min(lowestOffset, scrollView.contentOffset().y);
        if (events.empty() || events.back() != "scroll")
            events.push_back("scroll");
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool) override { events.push_back("end-drag"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { events.push_back("end-animation"); }
};

class WebViewScrollTests : public support::WebViewTest {
protected:
    void SetUp() override
    {
        support::WebViewTest::SetUp();
        server.reply("/long", Reply::html(longPage));
        ASSERT_TRUE(load(server.url("/long")));
    }

    // The leading "0" makes an empty result parse as 0 instead of making std::stod throw; "1400"
    // becomes "01400", which still reads as 1400.
    double pageScrollY() { return std::stod("0" + webView->stringByEvaluatingJavaScriptFromString("window.scrollY")); }
};

TEST_F(WebViewScrollTests, ScrollViewStandsForThePagesScrolling)
{
    const auto& scrollView = webView->scrollView();
    ASSERT_EQ(webView->subviews().front(), scrollView);
    EXPECT_EQ(scrollView->frame(), (graphics::Rect { 0, 0, 320, 548 }));
    EXPECT_EQ(scrollView->contentSize(), (graphics::Size { 320, 2000 }));

    // A finger scrolls the page.
    ASSERT_TRUE(simulator.drag({ 160, 500 }, { 160, 200 }));
    simulator.settle();
    double offset = scrollView->contentOffset().y;
    // The finger moves 300 points up, from y 500 to y 200, and the content must follow by more
    // than 250 of them.
    EXPECT_GT(offset, 250);
    EXPECT_DOUBLE_EQ(pageScrollY(), offset);
    EXPECT_EQ(driver::DeviceDriver::findView("Top"), nullptr);

    // The application's offset moves the page, and the page's own scrolling moves the offset.
    scrollView->setContentOffset({ 0, 1400 });
    simulator.settle();
    EXPECT_DOUBLE_EQ(pageScrollY(), 1400);
    ASSERT_NE(simulator.findView("Bottom"), nullptr);
    auto bottom = driver::DeviceDriver::visibleRect(*simulator.findView("Bottom"));
    ASSERT_TRUE(bottom);
    // The web view's top is at 20 on screen, so "Bottom" at page y 1900, scrolled by 1400, shows
    // at 20 + 1900 - 1400 = 520.
    EXPECT_EQ(bottom->y(), 20 + 1900 - 1400);
    webView->stringByEvaluatingJavaScriptFromString("window.scrollTo(0, 0)");
    ASSERT_NE(simulator.findView("Top"), nullptr);
    // No settle comes between the page's scrollTo and this check: the offset has already followed
    // the page.
    EXPECT_EQ(scrollView->contentOffset().y, 0);
}

TEST_F(WebViewScrollTests, PullDownInsideTheScrollView)
{
    const auto& scrollView = webView->scrollView();
    auto scrollDelegate = std::make_shared<RecordingScrollDelegate>();
    scrollView->setDelegate(scrollDelegate);
    // The header sits just above the content, as tall as the scroll view, so it shows only while
    // the content is pulled below the top.
    auto header = kits::PullToRefreshHeader::create({ 0, -548, 320, 548 });
    scrollView->addSubview(header);
    // Screens put gesture recognisers without an action on the web view; they do not stop the page's scrolling.
    webView->addGestureRecognizer(ui::PanGestureRecognizer::create());

    EXPECT_NE(simulator.tree().find("\"class\":\"PullToRefreshHeader\""), std::string::npos);
    ASSERT_TRUE(simulator.drag({ 160, 200 }, { 160, 400 }));
    // A 200-point downward drag pulls past the top. The events are the scroll run while dragging,
    // the drag's end, then the scroll back to the top.
    EXPECT_LT(scrollDelegate->lowestOffset, -80);
    EXPECT_EQ(scrollDelegate->events, (Events { "scroll", "end-drag", "scroll" }));
    simulator.settle();
    // The page did not move, and the scroll view came back to the top.
    EXPECT_EQ(pageScrollY(), 0);
    EXPECT_EQ(scrollView->contentOffset().y, 0);
}

TEST_F(WebViewScrollTests, ShellPullDownDragsTheScrollViewWithARefreshHeader)
{
    const auto& scrollView = webView->scrollView();
    auto scrollDelegate = std::make_shared<RecordingScrollDelegate>();
    scrollView->setDelegate(scrollDelegate);
    scrollView->addSubview(kits::PullToRefreshHeader::create({ 0, -548, 320, 548 }));
    ASSERT_TRUE(driver::DeviceDriver::pullDown());
    // The shell's pull-down must pull beyond the header's own trigger distance and end as a drag.
    EXPECT_LT(scrollDelegate->lowestOffset, -kits::PullToRefreshHeader::triggerDistance);
    EXPECT_NE(std::find(scrollDelegate->events.begin(), scrollDelegate->events.end(), "end-drag"), scrollDelegate->events.end());
}

TEST_F(WebViewScrollTests, TwoWebViewsInOneProcess)
{
    auto second = ui::WebView::create({ 0, 300, 320, 200 });
    auto secondDelegate = std::make_shared<support::RecordingWebDelegate>();
    second->setDelegate(secondDelegate);
    // The second view goes into the first view's superview, below it at y 300.
    webView->superview()->addSubview(second);
    server.reply("/other", Reply::html("<title>Other</title><p>Second view</p>"));
    second->loadRequest(foundation::UrlRequest::withUrl(server.url("/other")));
    simulator.settle();
    EXPECT_EQ(secondDelegate->events, (Events { "should " + server.url("/other") + " other", "start", "finish" }));
    EXPECT_EQ(second->pageTitle(), "Other");
    EXPECT_EQ(webView->pageTitle(), "Long");
    // Both views report the same user agent.
    EXPECT_EQ(second->stringByEvaluatingJavaScriptFromString("navigator.userAgent"),
        webView->stringByEvaluatingJavaScriptFromString("navigator.userAgent"));
    // The first view's delegate still holds only its three load events: the second view's load
    // reaches only its own delegate.
    EXPECT_EQ(delegate->events.size(), 3u);
}

}

namespace {

TEST_F(WebViewScrollTests, APanWithAnActionTakesSidewaysDragsAndTapsStillClick)
{
    int sideways = 0;
    // Each call of the action counts as one sideways step.
    auto pan = ui::PanGestureRecognizer::create([&](ui::GestureRecognizer&) { ++sideways; });
    webView->addGestureRecognizer(pan);
    ASSERT_TRUE(simulator.drag({ 60, 300 }, { 200, 300 }));
    EXPECT_GT(sideways, 0);
    // The pan took the sideways drag, so the page did not scroll.
    EXPECT_EQ(webView->scrollView()->contentOffset().y, 0);

    // Up and down is the page's.
    sideways = 0;
    ASSERT_TRUE(simulator.drag({ 160, 500 }, { 160, 300 }));
    EXPECT_EQ(sideways, 0);
    EXPECT_GT(webView->scrollView()->contentOffset().y, 100);

    // A tap is no drag: it reaches the page.
    webView->stringByEvaluatingJavaScriptFromString("window.clicks = 0; document.addEventListener('click', function () { clicks++; })");
    // A tap without movement is not a pan, so the page's click listener counts it.
    ASSERT_TRUE(simulator.tap(160, 300));
    simulator.settle();
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("clicks"), "1");
}

}

namespace {

TEST_F(WebViewScrollTests, AScriptErrorOfThePageIsLoggedOnce)
{
    // The page's scrollTo now throws, so moving the offset below makes the page fail.
    webView->stringByEvaluatingJavaScriptFromString("window.scrollTo = function () { throw new TypeError('no scrolling here'); }");
    foundation::LogCapture log;
    const auto logged = [&] {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.find("TypeError: no scrolling here") != std::string::npos; });
    };
    webView->scrollView()->setContentOffset({ 0, 300 });
    // The engine reports the page's error in its own time, which is no work a settle waits for.
    auto& loop = foundation::RunLoop::main();
    loop.setClockMode(foundation::ClockMode::Real);
    // The wait is in real time and bounded by the shared ceiling; the clock returns to virtual
    // before any assertion can end the test.
    const bool reported = loop.runUntil([&] { return logged() > 0; }, support::waitCeiling);
    loop.setClockMode(foundation::ClockMode::Virtual);
    ASSERT_TRUE(reported) << ::testing::PrintToString(log.lines());
    simulator.settle();
    // After the settle the count is still exactly one: the error was not logged a second time.
    EXPECT_EQ(logged(), 1) << ::testing::PrintToString(log.lines());
}

}
