#include "platform/webkit/ScriptRunner.h"

#include "EngineViewHarness.h"

namespace {

using support::Reply;

// Runs the test's loop; a page's dialog waits when the test says so.
class TestHost : public webkit::ScriptRunner::Host {
public:
    bool dialogWaits = false;

    bool runUntil(const std::function<bool()>& done, double seconds) override
    {
        return support::waitReal(done, seconds);
    }
    bool waitsForDialog() const override { return dialogWaits; }
};

class ScriptRunnerTests : public support::EngineViewTest {
protected:
    void SetUp() override
    {
        EngineViewTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        server.reply("/page", Reply::html("<title>Page</title>"));
        runner = std::make_unique<webkit::ScriptRunner>(host, client);
        runner->viewTaken(view);
        webkit_web_view_load_uri(view, server.url("/page").c_str());
        ASSERT_TRUE(runUntil([&] { return !webkit_web_view_is_loading(view) && support::uriOf(view) == server.url("/page"); }));
    }

    void TearDown() override
    {
        runner.reset();
        EngineViewTest::TearDown();
    }

    TestHost host;
    support::RecordingPageClient client;
    std::unique_ptr<webkit::ScriptRunner> runner;
};

TEST_F(ScriptRunnerTests, AScriptsAnswerAsText)
{
    struct Case {
        const char* script;
        bool ok;
        std::string text;
        std::string message;
    };
    for (const Case& c : { Case { "1 + 1", true, "2", "" }, Case { "document.title", true, "Page", "" },
             Case { "undefined", true, "", "undefined" }, Case { "null", true, "", "null" } }) {
        ui::WebScriptResult result = runner->evaluate(c.script, 10);
        EXPECT_EQ(result.ok, c.ok) << c.script;
        EXPECT_EQ(result.text, c.text) << c.script;
        EXPECT_EQ(result.message, c.message) << c.script;
        EXPECT_FALSE(result.timedOut) << c.script;
    }
    ui::WebScriptResult thrown = runner->evaluate("throw new Error('broken')", 10);
    EXPECT_FALSE(thrown.ok);
    EXPECT_NE(thrown.message.find("broken"), std::string::npos) << thrown.message;
}

// The web process runs no script while a page's dialog waits: none is sent, so none waits for ever.
TEST_F(ScriptRunnerTests, NoScriptIsSentWhileADialogWaits)
{
    host.dialogWaits = true;
    ui::WebScriptResult result = runner->evaluate("document.title = 'changed'", 10);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "the page waits for the answer to a dialog");
    EXPECT_FALSE(runner->awaitAnswer(10));
    host.dialogWaits = false;
    EXPECT_EQ(runner->evaluate("document.title", 10).text, "Page");
}

TEST_F(ScriptRunnerTests, ABackgroundScriptEndsWithItsAnswerOnce)
{
    int ended = 0;
    runner->evaluateInBackground("document.title = 'seen'; return 1;", [&] { ++ended; });
    ASSERT_TRUE(runUntil([&] { return ended > 0; }));
    EXPECT_EQ(runner->evaluate("document.title", 10).text, "seen");
    runner->documentEnded();
    EXPECT_EQ(ended, 1);

    runner->evaluateInBackground("throw new Error('thrown in the background')", [&] { ++ended; });
    ASSERT_TRUE(runUntil([&] { return ended > 1; }));
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_NE(client.events[0].find("thrown in the background"), std::string::npos) << client.events[0];
}

// A script whose document goes away never answers: it ends with its document, once.
TEST_F(ScriptRunnerTests, ABackgroundScriptEndsWithItsDocument)
{
    int ended = 0;
    runner->evaluateInBackground("return new Promise(() => {});", [&] { ++ended; });
    // The page answered a script sent after it, and it still waits.
    ASSERT_TRUE(runner->awaitAnswer(20));
    EXPECT_EQ(ended, 0);
    runner->documentEnded();
    EXPECT_EQ(ended, 1);
    runner->documentEnded();
    EXPECT_EQ(ended, 1);
}

// The engine's answer may come after the runner is gone: it finds no runner (the sanitizers see a use after free).
TEST_F(ScriptRunnerTests, AnAnswerAfterTheRunnerIsGoneIsDropped)
{
    int ended = 0;
    runner->evaluateInBackground("return new Promise(r => setTimeout(r, 100));", [&] { ++ended; });
    runner.reset();
    webkit::ScriptRunner later(host, client);
    later.viewTaken(view);
    bool laterEnded = false;
    // Answered after the first: its timer was set later, for as long.
    later.evaluateInBackground("return new Promise(r => setTimeout(r, 100));", [&] { laterEnded = true; });
    ASSERT_TRUE(runUntil([&] { return laterEnded; }));
    EXPECT_EQ(ended, 0);
}

}
