#include "WebViewHarness.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertPresenter.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

using support::Reply;
using support::webProcesses;

namespace {

// Every page shares one web process: what one page does must not hold or end the others.
using WebViewSharedProcessTests = support::WebViewTest;

std::shared_ptr<ui::AlertPresenter> awaitAlert()
{
    std::shared_ptr<ui::AlertPresenter> shown;
    support::waitReal([&] { return (shown = ui::AlertPresenter::frontmost()) != nullptr; }, 20);
    return shown;
}

// Kills, from a thread of its own, every web process of ours that appears while it lives, as soon as it appears,
// as the memory killer or a crash that repeats would.
class ProcessKiller {
public:
    ProcessKiller()
        : m_thread([this] { run(); })
    {
    }
    ~ProcessKiller()
    {
        m_stop = true;
        m_thread.join();
    }
    int killed() const { return m_killed; }

private:
    void run()
    {
        auto known = webProcesses();
        std::set<pid_t> seen(known.begin(), known.end());
        while (!m_stop) {
            for (pid_t process : webProcesses()) {
                if (seen.insert(process).second && ::kill(process, SIGKILL) == 0)
                    ++m_killed;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::atomic<bool> m_stop { false };
    std::atomic<int> m_killed { 0 };
    std::thread m_thread;
};

// A process killed within its first moments ends the engine, and with it the program: a web process that ended is
// not followed by the next one until a page needs it, however often it ends.
TEST_F(WebViewSharedProcessTests, AWebProcessKilledTwiceInARowStartsNoNextOneUntilAPageNeedsIt)
{
    server.reply("/page", Reply::html("<title>Page</title>"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(load(server.url("/page?round=" + std::to_string(round))));
        ASSERT_EQ(delegate->events.back(), "finish");
        std::size_t shown = delegate->events.size();
        int killed = 0;
        {
            ProcessKiller killer;
            for (pid_t process : webProcesses())
                ASSERT_EQ(::kill(process, SIGKILL), 0);
            ASSERT_TRUE(support::waitReal([&] { return delegate->events.size() > shown; }, 20));
            simulator.settle();
            killed = killer.killed();
        }
        EXPECT_EQ(killed, 0);
        EXPECT_TRUE(webProcesses().empty());
    }
    ASSERT_TRUE(load(server.url("/page?after")));
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_EQ(webProcesses().size(), 1u);
}

TEST_F(WebViewSharedProcessTests, ShownPagesWhoseProcessEndedTakeTheFailureRoadAndReloadInOneProcess)
{
    server.reply("/page", Reply::html("<title>Page</title><p>Shown</p>"));
    ASSERT_TRUE(load(server.url("/page")));
    auto other = ui::WebView::create({ 0, 20, 320, 548 });
    auto otherDelegate = std::make_shared<support::RecordingWebDelegate>();
    other->setDelegate(otherDelegate);
    other->loadRequest(foundation::UrlRequest::withUrl(server.url("/page?other")));
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return otherDelegate->ended(); }, 15));
    std::size_t shown = delegate->events.size();
    std::size_t otherShown = otherDelegate->events.size();

    auto processes = webProcesses();
    ASSERT_FALSE(processes.empty());
    for (pid_t process : processes)
        ASSERT_EQ(::kill(process, SIGKILL), 0);
    const std::string failure = "fail " + std::to_string(static_cast<int>(foundation::UrlErrorCode::Unknown));
    ASSERT_TRUE(support::waitReal([&] {
        return delegate->events.size() > shown && otherDelegate->events.size() > otherShown;
    }, 20));
    EXPECT_EQ(eventsSince(shown), std::vector<std::string> { failure });
    EXPECT_EQ(otherDelegate->events.back(), failure);
    simulator.settle();
    // The next process starts with the next page, not as the last one ends.
    EXPECT_TRUE(webProcesses().empty());

    // Each page's reload shows it again, both in one new process.
    std::size_t before = delegate->events.size();
    webView->reload();
    ASSERT_TRUE(waitForEnd(before));
    EXPECT_EQ(delegate->events.back(), "finish");
    before = otherDelegate->events.size();
    other->reload();
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] {
        return otherDelegate->events.size() > before && otherDelegate->ended();
    }, 15));
    EXPECT_EQ(otherDelegate->events.back(), "finish");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Page");
    EXPECT_EQ(other->url(), server.url("/page?other"));
    EXPECT_EQ(webProcesses().size(), 1u);
}

TEST_F(WebViewSharedProcessTests, AlertAndConfirmShowAsAlertsWhoseButtonsAnswerThePage)
{
    server.reply("/dialogs", Reply::html("<title>Dialogs</title><p>Ask</p>"));
    ASSERT_TRUE(load(server.url("/dialogs")));
    struct Case {
        const char* script;
        ui::AlertSnapshot shown;
        int tapped;
        const char* title;
    };
    const Case cases[] = {
        { "alert('Hello'); document.title = 'answered';", { ui::AlertKind::Alert, "127.0.0.1", "Hello", { "确定" }, 0 }, 0,
            "answered" },
        { "document.title = confirm('Sure?') ? 'yes' : 'no';",
            { ui::AlertKind::Alert, "127.0.0.1", "Sure?", { "取消", "确定" }, 0 }, 1, "yes" },
        { "document.title = confirm('Sure?') ? 'yes' : 'no';",
            { ui::AlertKind::Alert, "127.0.0.1", "Sure?", { "取消", "确定" }, 0 }, 0, "no" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        webView->stringByEvaluatingJavaScriptFromString(std::string("setTimeout(function () { ") + c.script + " }, 0); 1");
        auto alert = awaitAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->snapshot(), c.shown);
        // While the page waits for the answer, reading the screen neither waits for it nor ends it.
        webView->updateFromPage();
        EXPECT_EQ(webView->url(), server.url("/dialogs"));
        alert->tapButtonAtIndex(c.tapped);
        EXPECT_FALSE(ui::AlertPresenter::frontmost());
        ASSERT_TRUE(support::waitReal([&] {
            return webView->stringByEvaluatingJavaScriptFromString("document.title") == c.title;
        }, 20));
    }
    // A prompt takes its default at once.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("prompt('Name?', 'Bob')"), "Bob");
    EXPECT_FALSE(ui::AlertPresenter::frontmost());
    // Other pages load as before.
    auto other = ui::WebView::create({ 0, 20, 320, 548 });
    auto otherDelegate = std::make_shared<support::RecordingWebDelegate>();
    other->setDelegate(otherDelegate);
    other->loadRequest(foundation::UrlRequest::withUrl(server.url("/dialogs?other")));
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return otherDelegate->ended(); }, 20));
    EXPECT_EQ(otherDelegate->events.back(), "finish");
}

TEST_F(WebViewSharedProcessTests, APageThatAsksBeforeItGoesIsLeftWithoutAsking)
{
    server.reply("/leave", Reply::html("<title>Leave</title><script>window.onbeforeunload = function (e) {"
                                       " e.preventDefault(); return 'Stay?'; };"
                                       "</script><button>Stay here</button>"));
    server.reply("/next", Reply::html("<title>Next</title>"));
    ASSERT_TRUE(load(server.url("/leave")));
    // The engine asks only on a page a person touched.
    ASSERT_TRUE(simulator.tapText("Stay here"));
    ASSERT_TRUE(load(server.url("/next")));
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_FALSE(ui::AlertPresenter::frontmost());

    // Closed, the page's view loads an empty page for the next one; that page opens.
    ASSERT_TRUE(load(server.url("/leave?again")));
    ASSERT_TRUE(simulator.tapText("Stay here"));
    webView->removeFromSuperview();
    webView.reset();
    // The closed page's view has gone on to its empty page: the page was left.
    ASSERT_TRUE(support::waitReal(support::noEngineViewLoads, 20));
    webView = ui::WebView::create({ 0, 20, 320, 548 });
    webView->setDelegate(delegate);
    ASSERT_TRUE(load(server.url("/next?after-close")));
    EXPECT_EQ(delegate->events.back(), "finish");
}

TEST_F(WebViewSharedProcessTests, ARunawayScriptIsStoppedAndTheOtherPagesLive)
{
    server.reply("/runaway", Reply::html("<title>Runaway</title><script>setTimeout(function () {"
                                         " new Image().src = '/spinning'; while (true) {} }, 1000);</script>"));
    server.reply("/spinning", Reply::html(""));
    server.reply("/other", Reply::html("<title>Other</title>"));
    ASSERT_TRUE(load(server.url("/runaway")));
    auto processes = webProcesses();
    ASSERT_TRUE(support::waitReal([&] { return !server.requestsTo("/spinning").empty(); }, 20));

    auto other = ui::WebView::create({ 0, 20, 320, 548 });
    auto otherDelegate = std::make_shared<support::RecordingWebDelegate>();
    other->setDelegate(otherDelegate);
    other->loadRequest(foundation::UrlRequest::withUrl(server.url("/other")));
    // The script is stopped after ten seconds of its own processor time, which a busy machine stretches: the
    // ceiling is for that.
    ASSERT_TRUE(support::waitReal([&] { return otherDelegate->ended(); }, 240));
    EXPECT_EQ(otherDelegate->events.back(), "finish");
    // The page that ran it lives on, in the same process.
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Runaway");
    EXPECT_EQ(webProcesses(), processes);
}

}
