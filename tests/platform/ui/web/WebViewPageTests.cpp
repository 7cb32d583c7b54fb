/*
 * Loads a fixed page of headings, links, buttons, a picture and a hidden paragraph before each
 * test, then drives it through simulator taps and scripts. Each test checks the delegate's lines,
 * the views the page shows, and the addresses handed to the simulator's opener. SetUp registers
 * the page and its link targets on the content server and loads /page, so every test begins with
 * that page shown and its lines already recorded; tests mark the event count before acting.
 * element and tapElement find WebElement views in the simulator's tree and tap the centre of their
 * visible rect. A delegate subclass that opens a second view for tapped links checks how such a
 * view loads an address the engine does not show.
 */
#include "WebViewHarness.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/driver/DeviceDriver.h"
#include "platform/ui/WebElement.h"
#include "support/WaitCeiling.h"

using support::Reply;

namespace {

using Events = std::vector<std::string>;

// Every .row is 40 px tall with no margin, and the buttons and picture have fixed widths, so the
// frames in the tree test follow. The first row sits at the web view's top y of 20, and each next
// one lies 40 lower: the first link, the third row, is at 20 + 2 × 40 = 100. The picture follows
// the seven rows at 20 + 7 × 40 = 300, with its own height of 50.
const char* const page = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width"><title>Page</title>
<style>body { margin: 0; font: 16px sans-serif; } .row { display: block; height: 40px; margin: 0; }</style></head>
<body>
<h1 class="row">标题</h1>
<p class="row">A paragraph of text</p>
<a class="row" href="/next">Next page</a>
<a class="row" href="tel:10086">Call us</a>
<a class="row" href="/blank" target="_blank">New window</a>
<button class="row" style="width: 100px" onclick="location.href = '/scripted'">Go</button>
<button class="row" style="width: 100px" onclick="window.open('/next')">Open</button>
<img src="/pic.png" style="display: block; width: 100px; height: 50px">
<p class="row" style="display: none">Hidden text</p>
</body></html>)HTML";

// The picture tap of the content pages: a picture's click sets the location to "qroprotocol:" and its address.
const char* const imageTapScript = R"JS(
var images = document.getElementsByTagName('img');
for (var i = 0; i < images.length; i++)
  images[i].onclick = function () { document.location = 'qroprotocol:' + this.src; };
)JS";

class WebViewPageTests : public support::WebViewTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the server, the delegate and the web view exist before
        // replies are registered and /page is loaded.
        support::WebViewTest::SetUp();
        server.reply("/page", Reply::html(page));
        for (const char* path : { "/next", "/scripted", "/blank" })
            server.reply(path, Reply::html(std::string("<title>") + (path + 1) + "</title>"));
        // The picture is served as empty bytes; its 100 by 50 frame comes from its style, not from
        // image data.
        server.reply("/pic.png", Reply::bytes(std::string(), "image/png"));
        ASSERT_TRUE(load(server.url("/page")));
    }

    ui::WebElement* element(const std::string& tag)
    {
        // Returns the first WebElement with the tag, in the order the simulator lists them. If
        // none is found, a test failure is recorded and null is returned.
        for (ui::View* view : simulator.findViewsOfClass("WebElement")) {
            auto* element = static_cast<ui::WebElement*>(view);
            if (element->tagName() == tag)
                return element;
        }
        ADD_FAILURE() << "no " << tag << " element on screen";
        return nullptr;
    }

    bool tapElement(const std::string& tag)
    {
        ui::WebElement* found = element(tag);
        if (!found)
            return false;
        // Fails when the element is not found, has no visible rect, or the tap itself reports
        // failure.
        auto rect = driver::DeviceDriver::visibleRect(*found);
        return rect && simulator.tap(rect->center().x, rect->center().y);
    }
};

TEST_F(WebViewPageTests, TreeShowsTheVisibleElementsInDocumentOrder)
{
    std::string screen = simulator.screen();
    std::string url = server.url("/page");
    std::string expected = "    WebView [0, 20, 320, 548] title=\"Page\" url=\"" + url + "\"\n"
        "      WebScrollView [0, 20, 320, 548]\n"
        "      WebElement [0, 20, 320, 40] element=\"h1\" text=\"标题\"\n"
        "      WebElement [0, 60, 320, 40] element=\"p\" text=\"A paragraph of text\"\n"
        "      WebElement [0, 100, 320, 40] element=\"a\" text=\"Next page\" url=\"" + server.url("/next") + "\"\n"
        "      WebElement [0, 140, 320, 40] element=\"a\" text=\"Call us\" url=\"tel:10086\"\n"
        "      WebElement [0, 180, 320, 40] element=\"a\" text=\"New window\" url=\"" + server.url("/blank") + "\"\n"
        "      WebElement [0, 220, 100, 40] element=\"button\" text=\"Go\"\n"
        "      WebElement [0, 260, 100, 40] element=\"button\" text=\"Open\"\n"
        "      WebElement [0, 300, 100, 50] element=\"img\" image=\"" + server.url("/pic.png") + "\"\n";
    // The expected block must appear as one contiguous run in the screen dump, in document order
    // and with these indents.
    EXPECT_NE(screen.find(expected), std::string::npos) << screen;
    // The display:none paragraph yields no element at all.
    EXPECT_EQ(screen.find("Hidden text"), std::string::npos);
}

TEST_F(WebViewPageTests, ATapIsAWholeClickByTheTimeItReturns)
{
    // Capture-phase listeners on the document record each mouse event type in the order it
    // arrives.
    webView->stringByEvaluatingJavaScriptFromString("window.seen = []; ['mousedown', 'mouseup', 'click'].forEach("
                                                    "function (type) { document.addEventListener(type, function () { seen.push(type); }, true); })");
    // Twice, since the engine answers each mouse event before it takes the next.
    for (int tap = 1; tap <= 2; ++tap) {
        ASSERT_TRUE(simulator.tapText("A paragraph of text"));
        std::string once = "mousedown mouseup click";
        // By the time tapText returns, all three events are already recorded. The second tap
        // appends a second run of them.
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("seen.join(' ')"), tap == 1 ? once : once + " " + once);
        simulator.wait(1);
    }
}

TEST_F(WebViewPageTests, TappedLinkIsLinkClickedAndScriptLocationIsOther)
{
    std::size_t before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("Next page"));
    simulator.settle();
    // A tapped link is asked for with the link type.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/next") + " link", "start", "finish" }));
    EXPECT_EQ(webView->pageTitle(), "next");

    ASSERT_TRUE(load(server.url("/page")));
    before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("Go"));
    simulator.settle();
    // A button whose handler sets location.href is asked for with type other.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/scripted") + " other", "start", "finish" }));

    // A script's click() on an anchor counts as the person's.
    ASSERT_TRUE(load(server.url("/page")));
    before = delegate->events.size();
    webView->stringByEvaluatingJavaScriptFromString("document.querySelector('a').click()");
    simulator.settle();
    // A script's click() on the first anchor is asked for with the link type, just like a tap.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/next") + " link", "start", "finish" }));
}

TEST_F(WebViewPageTests, PictureTapScriptReachesTheDelegateAndThePageKeepsTakingTouches)
{
    // Installs the content pages' picture handler on the page's one img.
    webView->stringByEvaluatingJavaScriptFromString(imageTapScript);
    std::string expected = "should qroprotocol:" + server.url("/pic.png") + " other";
    for (int tap = 0; tap < 2; ++tap) {
        SCOPED_TRACE(tap);
        std::size_t before = delegate->events.size();
        ASSERT_TRUE(tapElement("img"));
        // The handler's location change is a navigation the page schedules for later: on a busy machine it can
        // come after the settle's grace, so wait for it, then make sure no second one follows.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return delegate->events.size() > before; }, support::waitCeiling));
        simulator.settle();
        // Only the should line for the qroprotocol address may appear: no start follows, and the
        // page stays. The second round shows the page still takes touches after the first.
        EXPECT_EQ(eventsSince(before), (Events { expected }));
        EXPECT_EQ(webView->url(), server.url("/page"));
    }
}

TEST_F(WebViewPageTests, TelephoneLinkGoesToTheAddressOpener)
{
    std::size_t before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("Call us"));
    simulator.settle();
    // Only the should line appears: the tel address goes to the opener, and no load starts in the
    // view.
    EXPECT_EQ(eventsSince(before), (Events { "should tel:10086 link" }));
    EXPECT_EQ(simulator.openedURLs(), (std::vector<std::string> { "tel:10086" }));
    EXPECT_EQ(webView->url(), server.url("/page"));
}

// Opens a screen of its own for every tapped link, as the application's link rule does, and refuses it here.
class LinkOpeningDelegate : public support::RecordingWebDelegate {
public:
    // Holds the view made for the last tapped link, keeping it alive after the callback returns.
    std::shared_ptr<ui::WebView> opened;
    // Records the opened view's lines apart from this delegate's own.
    std::shared_ptr<support::RecordingWebDelegate> openedDelegate = std::make_shared<support::RecordingWebDelegate>();

    bool shouldStartLoadWithRequest(ui::WebView& view, const foundation::UrlRequest& request,
        ui::WebViewNavigationType type) override
    {
        // Records the line and keeps the base's refusal rules, but its answer is ignored here.
        RecordingWebDelegate::shouldStartLoadWithRequest(view, request, type);
        // Only tapped links are moved to a new view; any other navigation goes ahead in this one.
        if (type != ui::WebViewNavigationType::LinkClicked)
            return true;
        // The new view gets the same frame as the harness view and is not added to any superview.
        opened = ui::WebView::create({ 0, 20, 320, 548 });
        opened->setDelegate(openedDelegate);
        opened->loadRequest(request);
        // Refuses the link in the original view, whose page therefore stays.
        return false;
    }
};

TEST_F(WebViewPageTests, AScreenOpenedForATappedLinkLoadsItAsThePersonsOwn)
{
    server.reply("/links", Reply::html("<title>Links</title><a href='sms:10086' style='display:block;height:40px'>Text us</a>"));
    auto opening = std::make_shared<LinkOpeningDelegate>();
    webView->setDelegate(opening);
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/links")));
    // Waits for this delegate's first finish or fail, with a 15 second bound.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return opening->ended(); }, 15));
    // Captured after the load, so only what the tap causes is checked.
    foundation::LogCapture log;
    ASSERT_TRUE(simulator.tapText("Text us"));
    simulator.settle();
    ASSERT_TRUE(opening->opened);
    // The sms address from the opened view's load reaches the opener exactly once.
    EXPECT_EQ(simulator.openedURLs(), (std::vector<std::string> { "sms:10086" }));
    EXPECT_FALSE(log.contains("no one tapped"));
    // The opened screen's load ends, as a failed one: the engine shows nothing of it.
    EXPECT_EQ(opening->openedDelegate->events, (Events { "should sms:10086 other", "fail 102" }));
    EXPECT_FALSE(opening->opened->isLoading());
}

TEST_F(WebViewPageTests, ScriptStartedCallsAndTextsAreRefusedAndLogged)
{
    struct Case {
        const char* script;
        const char* url;
    };
    // One script sets the location to an sms address, and the other opens a tel address in a new
    // window.
    for (const Case& c : { Case { "location.href = 'sms:10086?body=hi'", "sms:10086?body=hi" },
             Case { "window.open('tel:12345')", "tel:12345" } }) {
        SCOPED_TRACE(c.script);
        foundation::LogCapture log;
        std::size_t before = delegate->events.size();
        webView->stringByEvaluatingJavaScriptFromString(c.script);
        // Waits for the should line, then settles to make sure nothing follows it.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return delegate->events.size() > before; }, support::waitCeiling));
        simulator.settle();
        EXPECT_EQ(eventsSince(before), (Events { std::string("should ") + c.url + " other" }));
        // Unlike a tapped tel link, a script's address is not handed to the opener. It is only
        // written to the log, as the check below shows.
        EXPECT_TRUE(simulator.openedURLs().empty());
        EXPECT_TRUE(log.contains(c.url));
        EXPECT_EQ(webView->url(), server.url("/page"));
    }
}

TEST_F(WebViewPageTests, NewWindowLinksLoadInTheSameView)
{
    std::size_t before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("New window"));
    simulator.settle();
    // A link with target _blank is loaded in this same view and keeps the link type.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/blank") + " link", "start", "finish" }));
    EXPECT_EQ(webView->pageTitle(), "blank");

    ASSERT_TRUE(load(server.url("/page")));
    before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("Open"));
    simulator.settle();
    // window.open from a button's handler also loads in this view, but with type other.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/next") + " other", "start", "finish" }));

    // Refused, it leaves the page as it was.
    ASSERT_TRUE(load(server.url("/page")));
    delegate->refused = { server.url("/blank") };
    before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("New window"));
    simulator.settle();
    // Refusing the _blank link leaves only the should line and keeps the page's title.
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/blank") + " link" }));
    EXPECT_EQ(webView->pageTitle(), "Page");
}

TEST_F(WebViewPageTests, TapsReachThePageOnlyWhenItTakesTouches)
{
    webView->setUserInteractionEnabled(false);
    // The mark is taken before the disabled tap, so the final compare also proves that tap added
    // no lines.
    std::size_t before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("Next page"));
    simulator.settle();
    EXPECT_EQ(eventsSince(before), Events {});
    webView->setUserInteractionEnabled(true);
    ASSERT_TRUE(simulator.tapText("Next page"));
    simulator.settle();
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/next") + " link", "start", "finish" }));
}

TEST_F(WebViewPageTests, ATapsWaitEndsWhenThePageNavigatesAwayBeforeAnswering)
{
    // The page's timers lag beyond the test: the tap's wait for them is still open when the link's page replaces this
    // one, and a document that is gone never answers.
    webView->stringByEvaluatingJavaScriptFromString(
        "var later = window.setTimeout; window.setTimeout = function (fn) { return later(fn, "
        + std::to_string(static_cast<int>(support::hungReplyDelay * 1000)) + "); };");
    std::size_t before = delegate->events.size();
    ASSERT_TRUE(simulator.tapText("Next page"));
    // The load of /next must end and settle must return true even though the old page's delayed
    // timers never answer the tap's wait.
    ASSERT_TRUE(waitForEnd(before));
    EXPECT_TRUE(driver::DeviceDriver::settle(support::waitCeiling));
    EXPECT_EQ(eventsSince(before), (Events { "should " + server.url("/next") + " link", "start", "finish" }));
    EXPECT_EQ(webView->pageTitle(), "next");
}

TEST_F(WebViewPageTests, WaitForFindsTheNextPagesText)
{
    server.reply("/next", Reply::html("<p>Arrived</p>"));
    // /next is replaced by text and delayed 0.3 s, so waitFor must keep looking until the next
    // page arrives.
    server.delay("/next", 0.3);
    ASSERT_TRUE(simulator.tapText("Next page"));
    EXPECT_TRUE(simulator.waitFor("Arrived"));
}

}
