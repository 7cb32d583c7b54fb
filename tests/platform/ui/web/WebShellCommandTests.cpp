#include "WebViewHarness.h"

#include "shell/CommandParser.h"
#include "shell/Shell.h"
#include "support/WaitCeiling.h"

using support::Reply;

namespace {

shell::CommandOutcome run(const std::string& line)
{
    const auto parsed = shell::CommandParser::parse(line);
    EXPECT_TRUE(parsed.command) << line;
    return parsed.command ? shell::Shell::execute(*parsed.command) : shell::CommandOutcome::failure("unparsed");
}

using WebShellCommandTests = support::WebViewTest;

TEST_F(WebShellCommandTests, WebEvalAndWebWaitLoad)
{
    server.reply("/slow", Reply::html("<title>慢页面</title><p>Loaded</p>"));
    server.delay("/slow", 0.5);
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/slow")));
    // The process's first web view may wait for the engine to start.
    ASSERT_FALSE(run("web-wait-load " + std::to_string(static_cast<int>(support::waitCeiling))).error);
    ASSERT_FALSE(delegate->events.empty());
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_EQ(run("web-eval document.title").output, "慢页面");
    EXPECT_EQ(run("web-eval \"6 * 7\"").output, "42");
    EXPECT_NE(run("tree").output.find("\"element\":\"p\",\"text\":\"Loaded\""), std::string::npos);

    server.delay("/slow", support::hungReplyDelay);
    webView->loadRequest(foundation::UrlRequest::withUrl(server.url("/slow")));
    // The reply never comes in time, so a short wait is enough to see the command give up.
    auto late = run("web-wait-load 0.5");
    ASSERT_TRUE(late.error);
    EXPECT_NE(late.error->find("still loads"), std::string::npos);

    webView->removeFromSuperview();
    ASSERT_TRUE(run("web-eval 1").error);
    ASSERT_TRUE(run("web-wait-load").error);
}

}
