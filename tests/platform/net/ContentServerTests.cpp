/*
 * Checks the support ContentServer that the network tests rely on. It picks a reply by path and
 * then by the type query field, and logs the requests it receives. A delay holds replies and can
 * later be shortened. It serves files from below a folder, stops promptly, and closes each
 * connection. The fixture starts the server before each test and fetches through an HttpClient, so
 * any transport failure counts as a test failure.
 */
#include "platform/net/HttpClient.h"
#include "support/ContentServer.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using namespace net;
using support::ContentServer;
using support::Reply;

namespace {

class ContentServerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()); }

    // Uses the shared wait ceiling. If the transfer fails, it records the error message and
    // returns an empty HttpResponse, so the caller's own status and body checks still run and
    // report against that path.
    HttpResponse fetch(const std::string& pathAndQuery)
    {
        auto result = m_client.get(m_server.url(pathAndQuery), {}, support::waitCeiling);
        EXPECT_TRUE(result.ok()) << pathAndQuery << ": " << (result.ok() ? "" : result.error().message);
        return result.ok() ? std::move(result).response() : HttpResponse();
    }

    ContentServer m_server;
    HttpClient m_client;
};

TEST_F(ContentServerTest, RoutesByPathThenTypeWithTheMostSpecificWinning)
{
    m_server.reply("/api.aspx", Reply::text("any type"));
    m_server.reply("/api.aspx", "AppNewBlocks", Reply::json("[1]"));
    m_server.reply("/api.aspx", "Broken", Reply::text("oops").withStatus(503));
    m_server.reply("/other.aspx", "AppNewBlocks", Reply::text("other"));
    m_server.reply("/replaced", Reply::text("first"));
    m_server.reply("/replaced", Reply::text("second"));
    m_server.respond("/echo", std::nullopt, [](const support::ReceivedRequest& request) { return Reply::text(request.method + " " + request.queryText); });

    // A reply for a path and type wins over the path-only reply. An unknown type or no type falls
    // back to the path-only reply. A path that has only typed replies gives 404 for any other
    // type. Paths are matched case-sensitively. A later reply for the same route replaces the
    // earlier one. respond builds its reply from the request as it arrives.
    const struct {
        std::string pathAndQuery;
        int status;
        std::string body;
    } cases[] = {
        { "/api.aspx?type=AppNewBlocks", 200, "[1]" },
        { "/api.aspx?page=1&type=AppNewBlocks", 200, "[1]" },
        { "/api.aspx?type=Unknown", 200, "any type" },
        { "/api.aspx", 200, "any type" },
        { "/api.aspx?type=Broken", 503, "oops" },
        { "/other.aspx?type=AppNewBlocks", 200, "other" },
        { "/other.aspx?type=Else", 404, "Not Found" },
        { "/other.aspx", 404, "Not Found" },
        { "/API.aspx?type=AppNewBlocks", 404, "Not Found" },
        { "/replaced", 200, "second" },
        { "/echo?b=2&a=1", 200, "GET b=2&a=1" },
        { "/nothing/here", 404, "Not Found" },
    };
    for (const auto& c : cases) {
        const auto response = fetch(c.pathAndQuery);
        EXPECT_EQ(response.statusCode(), c.status) << c.pathAndQuery;
        EXPECT_EQ(response.body(), c.body) << c.pathAndQuery;
    }
}

TEST_F(ContentServerTest, LogsQueryInOrderDecodedAndRaw)
{
    // The query has a repeated key, a percent-encoded UTF-8 word with a plus and an encoded
    // ampersand, and a key without any value.
    fetch("/list.aspx?type=News&id=7&id=8&q=%E6%96%B0+%26more&flag");

    const auto received = m_server.requestsTo("/list.aspx", "News");
    ASSERT_EQ(received.size(), 1u);
    const auto& request = received[0];
    // queryText holds the query exactly as sent. query holds every pair decoded, in order and with
    // duplicates, and a bare key gets an empty value.
    EXPECT_EQ(request.queryText, "type=News&id=7&id=8&q=%E6%96%B0+%26more&flag");
    EXPECT_EQ(request.query, (support::Fields { { "type", "News" }, { "id", "7" }, { "id", "8" }, { "q", "新 &more" }, { "flag", "" } }));
    // queryMap keeps the first of two values for a repeated key.
    EXPECT_EQ(request.queryMap.at("id"), "7");
    EXPECT_EQ(request.param("q"), "新 &more");
    EXPECT_FALSE(request.param("missing").has_value());
    // requestsTo filters on the type when one is given and on the path alone otherwise.
    EXPECT_TRUE(m_server.requestsTo("/list.aspx", "Other").empty());
    EXPECT_EQ(m_server.requestsTo("/list.aspx").size(), 1u);
}

TEST_F(ContentServerTest, WaitForRequestsSeesRequestsFromOtherThreads)
{
    std::thread background([&] {
        HttpClient client;
        client.get(m_server.url("/a"), {}, support::waitCeiling);
        client.get(m_server.url("/b"), {}, support::waitCeiling);
    });

    // Requests made on another thread become visible to waitForRequests, which returns true once
    // the count is reached within the ceiling.
    EXPECT_TRUE(m_server.waitForRequests(2, support::waitCeiling));
    background.join();
    // Nothing else sends: the short look cannot miss a request.
    EXPECT_FALSE(m_server.waitForRequests(3, 0.05));
    // clearRequests empties the log that requests and requestsTo read from.
    m_server.clearRequests();
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(ContentServerTest, DelayAppliesOnlyToItsRoute)
{
    m_server.reply("/api.aspx", Reply::text("slow"));
    m_server.reply("/api.aspx", "Quick", Reply::text("quick"));
    // The delay is set on one path and type only, so neither the typed Quick reply nor the
    // path-only reply is held.
    m_server.delay("/api.aspx", "Slow", support::hungReplyDelay);

    // Only the slow type waits: the others come back long before its delay.
    for (const std::string query : { "/api.aspx?type=Quick", "/api.aspx" }) {
        const auto result = m_client.get(m_server.url(query), {}, support::waitCeiling);
        EXPECT_TRUE(result.ok()) << query;
    }
    // The 0.3 s limit on the client makes the held request end in a TimedOut error rather than
    // waiting for the delay.
    const auto slow = m_client.get(m_server.url("/api.aspx?type=Slow"), {}, 0.3);
    ASSERT_FALSE(slow.ok());
    EXPECT_EQ(slow.error().kind, HttpErrorKind::TimedOut);
}

// A test holds a reply for as long as it needs and then lets it go, rather than racing a delay of a few seconds.
TEST_F(ContentServerTest, AShorterDelayLetsAHeldReplyGo)
{
    m_server.reply("/held", Reply::text("released"));
    m_server.delay("/held", support::hungReplyDelay);
    std::optional<HttpResult> result;
    std::thread client([&] { result = HttpClient().get(m_server.url("/held"), {}, support::waitCeiling); });
    // The test waits until the server has the request, so the new delay below lands while the
    // handler is already held.
    ASSERT_TRUE(m_server.waitForRequests(1, support::waitCeiling));
    // Lowering the delay to 0 releases the waiting handler at once, and its reply then carries the
    // registered body.
    m_server.delay("/held", 0);
    client.join();
    ASSERT_TRUE(result && result->ok()) << (result ? result->error().message : "no result");
    EXPECT_EQ(result->response().body(), "released");
}

TEST_F(ContentServerTest, ServesFilesBelowAFolderAndNothingOutsideIt)
{
    // The folder is named after the port so that servers running side by side do not share it. It
    // is cleared first in case an earlier run left it behind.
    const auto root = std::filesystem::temp_directory_path() / ("content-server-" + std::to_string(m_server.port()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "site" / "pages");
    auto write = [](const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
    // secret.txt sits next to the served site folder, outside it, as the target for the escape
    // cases below.
    write(root / "secret.txt", "secret");
    write(root / "site" / "index.html", "<p>home</p>");
    write(root / "site" / "pages" / "a.json", "{}");
    write(root / "site" / "logo.PNG", std::string("\x89PNG\r\n\x1a\n", 8));
    m_server.serveDirectory("/demo/", root / "site");
    // A scripted reply under the served prefix takes precedence over any file there.
    m_server.reply("/demo/scripted", Reply::text("script wins"));

    // The content type follows the file extension regardless of case, so logo.PNG is served as
    // image/png. The prefix serves index.html with or without its trailing slash. A missing file
    // gets 404, as does a path that only shares the prefix's letters. Encoded dot-dot segments
    // that climb out of the folder get 404 as well.
    const struct {
        std::string path;
        int status;
        std::string body;
        std::string contentType;
    } cases[] = {
        { "/demo/pages/a.json", 200, "{}", "application/json; charset=utf-8" },
        { "/demo/", 200, "<p>home</p>", "text/html; charset=utf-8" },
        { "/demo", 200, "<p>home</p>", "text/html; charset=utf-8" },
        { "/demo/logo.PNG", 200, std::string("\x89PNG\r\n\x1a\n", 8), "image/png" },
        { "/demo/scripted", 200, "script wins", "text/plain; charset=utf-8" },
        { "/demo/missing.html", 404, "Not Found", "text/plain; charset=utf-8" },
        { "/demonstration/index.html", 404, "Not Found", "text/plain; charset=utf-8" },
        { "/demo/%2e%2e/secret.txt", 404, "Not Found", "text/plain; charset=utf-8" },
        { "/demo/pages/%2e%2e/%2e%2e/secret.txt", 404, "Not Found", "text/plain; charset=utf-8" },
    };
    for (const auto& c : cases) {
        const auto response = fetch(c.path);
        EXPECT_EQ(response.statusCode(), c.status) << c.path;
        EXPECT_EQ(response.body(), c.body) << c.path;
        EXPECT_EQ(response.header("Content-Type"), c.contentType) << c.path;
    }
    std::filesystem::remove_all(root);
}

TEST(ContentServerLifecycleTest, StopsWhileAHandlerIsDelayedAndFreesThePort)
{
    ContentServer server;
    ASSERT_TRUE(server.start());
    // No reply is registered for /slow; only the 30 s delay matters here, holding whatever the
    // handler sends.
    server.delay("/slow", 30.0);
    const std::string url = server.url("/slow");
    std::optional<HttpResult> result;
    // The client allows 60 s, longer than the delay, so it can only finish early if stop cuts the
    // held reply short.
    std::thread client([&] { result = HttpClient().get(url, {}, 60); });
    ASSERT_TRUE(server.waitForRequests(1, support::waitCeiling));

    // A stop stuck behind the delay would hold the test for 30 s and then hit the time-out below.
    server.stop();
    client.join();

    EXPECT_FALSE(server.isRunning());
    // Once the server has stopped, nothing listens on the port, so a fresh request fails with
    // CannotConnect.
    const auto again = HttpClient().get(url, {}, support::waitCeiling);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, HttpErrorKind::CannotConnect);
}

TEST(ContentServerLifecycleTest, ClosesEachConnectionSoStopNeverWaitsForIdleClients)
{
    ContentServer server;
    ASSERT_TRUE(server.start());
    server.reply("/x", Reply::text("x"));

    const auto result = HttpClient().get(server.url("/x"), {}, support::waitCeiling);

    ASSERT_TRUE(result.ok()) << result.error().message;
    // Every reply carries Connection: close, so no idle kept connection can hold stop up.
    EXPECT_EQ(result.response().header("Connection"), "close");
}

}

TEST_F(ContentServerTest, JsonRepliesAndFilesGoOutUncompressed)
{
    // A reply big enough for the HTTP library to compress it when the content type allows.
    std::string json = "[";
    for (int i = 0; i < 500; ++i)
        json += std::string(i ? "," : "") + "{\"title\":\"新闻标题\",\"id\":" + std::to_string(i) + "}";
    json += "]";
    auto root = std::filesystem::temp_directory_path() / ("portal-uncompressed-" + std::to_string(m_server.port()));
    std::filesystem::create_directories(root);
    std::ofstream(root / "rows.json", std::ios::binary) << json;
    m_server.serveDirectory("/files", root);
    m_server.reply("/api.aspx", Reply::json(json));

    for (const char* path : { "/api.aspx?type=AppNewBlocks", "/files/rows.json" }) {
        // The client offers br, gzip and deflate. The scripted JSON reply and the served file must
        // still both arrive with no Content-Encoding and with a byte-for-byte identical body.
        auto result = m_client.get(m_server.url(path), { { "Accept-Encoding", "br, gzip, deflate" } }, support::waitCeiling);
        ASSERT_TRUE(result.ok()) << path;
        EXPECT_FALSE(result.response().header("Content-Encoding").has_value()) << path;
        EXPECT_EQ(result.response().body(), json) << path;
    }
    std::filesystem::remove_all(root);
}
