#include "platform/webkit/LoadTracker.h"

#include "EngineViewHarness.h"

namespace {

using support::Reply;

// The tracker on the test's engine view, told the view's load signals as a page tells it.
class LoadTrackerTests : public support::EngineViewTest {
protected:
    void SetUp() override
    {
        EngineViewTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        server.reply("/one", Reply::html("<title>One</title>"));
        server.reply("/two", Reply::html("<title>Two</title>"));
        server.reply("/three", Reply::html("<title>Three</title>"));
        tracker = std::make_unique<webkit::LoadTracker>(client);
        tracker->viewTaken(view, webkit::ViewOrigin::New);
        g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), tracker.get());
        g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), tracker.get());
    }

    void TearDown() override
    {
        if (view)
            g_signal_handlers_disconnect_by_data(view, tracker.get());
        tracker.reset();
        EngineViewTest::TearDown();
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto* tracker = static_cast<webkit::LoadTracker*>(data);
        if (event == WEBKIT_LOAD_STARTED)
            tracker->started();
        else if (event == WEBKIT_LOAD_COMMITTED)
            tracker->committed();
        else if (event == WEBKIT_LOAD_FINISHED)
            tracker->finished();
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
    {
        static_cast<webkit::LoadTracker*>(data)->failed(error);
        return TRUE;
    }

    // Asks for `url` as a page does and waits for the load's end as the client hears it.
    bool loadAndWait(const std::string& url, double timeoutSeconds = 0)
    {
        client.events.clear();
        client.errors.clear();
        tracker->loadAsked(url);
        webkit_web_view_load_uri(view, url.c_str());
        tracker->startTimeout(timeoutSeconds);
        return runUntil([&] { return client.ended() && !webkit_web_view_is_loading(view); });
    }

    support::RecordingPageClient client;
    std::unique_ptr<webkit::LoadTracker> tracker;
};

TEST_F(LoadTrackerTests, ALoadIsToldFromItsStartToItsEnd)
{
    ASSERT_TRUE(loadAndWait(server.url("/one")));
    EXPECT_EQ(client.events, (std::vector<std::string> { "start", "commit " + server.url("/one"), "finish" }));
    EXPECT_EQ(tracker->shownUrl(), server.url("/one"));
    EXPECT_EQ(tracker->url(), server.url("/one"));
}

// The engine commits an empty page in place of a load it refuses, and says nothing else.
TEST_F(LoadTrackerTests, AnEmptyPageIsARefusalOnlyWhenNoOneAskedForIt)
{
    ASSERT_TRUE(loadAndWait("http://127.0.0.1:1/"));
    ASSERT_EQ(client.errors.size(), 1u);
    EXPECT_EQ(client.errors[0].domain, foundation::webKitErrorDomain);
    EXPECT_EQ(client.errors[0].code, static_cast<int>(foundation::WebKitErrorCode::CannotUseRestrictedPort));
    EXPECT_EQ(client.events.front(), "start");
    EXPECT_TRUE(tracker->shownUrl().empty());

    ASSERT_TRUE(loadAndWait("about:blank"));
    EXPECT_EQ(client.events, (std::vector<std::string> { "start", "commit about:blank", "finish" }));
}

TEST_F(LoadTrackerTests, ALoadNotFinishedInTimeFailsAsTimedOut)
{
    server.delay("/one", 30);
    ASSERT_TRUE(loadAndWait(server.url("/one"), 0.5));
    ASSERT_EQ(client.errors.size(), 1u);
    EXPECT_TRUE(foundation::isUrlError(client.errors[0], foundation::UrlErrorCode::TimedOut)) << client.errors[0].code;
    // The failure was told once, though the engine ends the load twice.
    EXPECT_EQ(client.events.size(), 2u);
}

// Stops are numbered: only the answer to the latest one lifts the guard, and a load lifts any.
TEST_F(LoadTrackerTests, TheStaleGuardIsTheLatestStops)
{
    EXPECT_FALSE(tracker->refusesStale());
    std::uint64_t first = tracker->stopped();
    std::uint64_t second = tracker->stopped();
    tracker->stopAnswered(first);
    EXPECT_TRUE(tracker->refusesStale());
    tracker->stopAnswered(second);
    EXPECT_FALSE(tracker->refusesStale());

    std::uint64_t third = tracker->stopped();
    tracker->loadAsked(server.url("/one"));
    EXPECT_FALSE(tracker->refusesStale());
    tracker->stopped();
    tracker->stopAnswered(third);
    EXPECT_TRUE(tracker->refusesStale());
    tracker->navigationAsked();
    EXPECT_FALSE(tracker->refusesStale());
}

TEST_F(LoadTrackerTests, AnEndedProcessFailsALoadLosesAShownPageAndIgnoresAnEmptyView)
{
    tracker->processEnded(WEBKIT_WEB_PROCESS_CRASHED, false);
    EXPECT_TRUE(client.events.empty());
    tracker->processEnded(WEBKIT_WEB_PROCESS_CRASHED, true);
    EXPECT_EQ(client.events, (std::vector<std::string> { "fail " + std::to_string(static_cast<int>(foundation::UrlErrorCode::Unknown)) }));

    ASSERT_TRUE(loadAndWait(server.url("/one")));
    client.events.clear();
    tracker->processEnded(WEBKIT_WEB_PROCESS_TERMINATED_BY_API, false);
    EXPECT_EQ(client.events, (std::vector<std::string> { "lost" }));
    EXPECT_EQ(client.errors.back().localizedDescription, "The page's web process was ended.");
}

// A view a closed page left: its address is not the page's, nor its history before it.
TEST_F(LoadTrackerTests, AReusedViewsHistoryBeginsWhereThePageGotIt)
{
    ASSERT_TRUE(loadAndWait(server.url("/one")));
    ASSERT_TRUE(loadAndWait(server.url("/two")));
    webkit::LoadTracker reused(client);
    reused.viewTaken(view, webkit::ViewOrigin::Reused);
    EXPECT_TRUE(reused.inherited());
    EXPECT_EQ(reused.url(), "");
    EXPECT_FALSE(reused.backIsFloor());

    reused.loadAsked(server.url("/three"));
    EXPECT_FALSE(reused.inherited());
    ASSERT_TRUE(loadAndWait(server.url("/three")));
    EXPECT_EQ(reused.url(), server.url("/three"));
    EXPECT_TRUE(reused.backIsFloor());
    EXPECT_FALSE(reused.targetBeyondFloor());
    // The list at /two, as the engine has it when it asks about a step back there.
    webkit_web_view_go_back(view);
    ASSERT_TRUE(runUntil([&] { return support::uriOf(view) == server.url("/two") && !webkit_web_view_is_loading(view); }));
    EXPECT_TRUE(reused.targetBeyondFloor());
    // A tracker of a new view has no floor.
    EXPECT_FALSE(tracker->targetBeyondFloor());
    EXPECT_FALSE(tracker->backIsFloor());
}

}

namespace {

// A script in the shown document reaches the session storage of its origin only.
TEST_F(LoadTrackerTests, ThePagesSessionIsInTheShownOriginWhileAllItsDocumentsWereOfIt)
{
    EXPECT_TRUE(tracker->sessionInShownOrigin());
    ASSERT_TRUE(loadAndWait(server.url("/one")));
    ASSERT_TRUE(loadAndWait(server.url("/two")));
    EXPECT_TRUE(tracker->sessionInShownOrigin());
    // The engine's empty page in place of a refused load: no origin's storage is reached from it.
    ASSERT_TRUE(loadAndWait("http://127.0.0.1:1/"));
    EXPECT_FALSE(tracker->sessionInShownOrigin());
    ASSERT_TRUE(loadAndWait(server.url("/three")));
    EXPECT_TRUE(tracker->sessionInShownOrigin());
    std::string elsewhere = server.url("/one");
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    ASSERT_TRUE(loadAndWait(elsewhere));
    EXPECT_FALSE(tracker->sessionInShownOrigin());
    // A view taken again starts with no documents of the page's.
    tracker->viewTaken(view, webkit::ViewOrigin::Reused);
    EXPECT_TRUE(tracker->sessionInShownOrigin());
}

}
