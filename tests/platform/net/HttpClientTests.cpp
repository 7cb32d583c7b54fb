/*
 * Checks HttpClient against local test servers: what get, post and send put on the wire and
 * return, and the error kinds failures are sorted into. It also covers time-outs, redirects that
 * are followed or reported, decoding of compressed replies, the body size limit and TLS trust. The
 * HttpConnectionTest cases use CountingHttpServer, which counts requests and connections and sends
 * raw replies, to show that transfers share one kept connection and pooled handle without one
 * transfer's settings reaching the next. The last two groups cover HttpResponse::text on
 * ill-formed UTF-8 and the case-blind, order-keeping lookup of HttpHeaders.
 */
#include "platform/net/HttpClient.h"
#include "support/ClosedPort.h"
#include "support/ContentServer.h"
#include "support/CountingHttpServer.h"
#include "support/TlsServer.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <thread>

using namespace net;
using support::ContentServer;
using support::Reply;

namespace {

// Compresses text into a gzip stream in a single deflate call: the output buffer is sized from
// deflateBound with spare bytes so that Z_FINISH can complete in one pass, and it is then cut down
// to total_out. A zlib failure shows up as a failed expectation rather than an exception.
std::string gzipped(const std::string& text, int level = Z_BEST_COMPRESSION)
{
    z_stream stream {};
    // 16 added to the window bits asks zlib for a gzip wrapper rather than a zlib one.
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    // zlib takes a non-const input pointer but only reads from it, which is why the const is cast
    // away.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()); }

    ContentServer m_server;
    HttpClient m_client;
};

TEST_F(HttpClientTest, GetSendsHeadersAndReturnsStatusHeadersBodyAndAddress)
{
    m_server.reply("/api.aspx", "AppNewBlocks", Reply::json(R"({"blocks":[1,2]})").withHeader("X-Served-By", "script"));
    m_client.setUserAgent("PortalTest/1.0");

    // The caller's header list goes out with the request; no timeout argument is passed, so the
    // client's default applies.
    const auto result = m_client.get(m_server.url("/api.aspx?type=AppNewBlocks&page=2"), { { "X-Token", "abc" }, { "Accept-Language", "zh-Hans" } });

    ASSERT_TRUE(result.ok()) << result.error().message;
    const auto& response = result.response();
    EXPECT_EQ(response.statusCode(), 200);
    EXPECT_EQ(response.body(), R"({"blocks":[1,2]})");
    // Header lookups ignore case, whether the name is asked for in lower or upper case.
    EXPECT_EQ(response.header("x-served-by"), "script");
    EXPECT_EQ(response.header("CONTENT-TYPE"), "application/json; charset=utf-8");
    // Without a redirect, the response's url is the one that was requested, query included.
    EXPECT_EQ(response.url(), m_server.url("/api.aspx?type=AppNewBlocks&page=2"));
    EXPECT_FALSE(response.isRedirect());

    const auto received = m_server.requestsTo("/api.aspx", "AppNewBlocks");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].queryMap.at("page"), "2");
    EXPECT_EQ(received[0].headers.value("X-Token"), "abc");
    EXPECT_EQ(received[0].headers.value("Accept-Language"), "zh-Hans");
    EXPECT_EQ(received[0].headers.value("User-Agent"), "PortalTest/1.0");
    // Gzip is offered even though the caller named no Accept-Encoding.
    EXPECT_NE(received[0].headers.value("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
}

TEST_F(HttpClientTest, PostSendsBodyByteForByteAndKeepsErrorStatusesAsResponses)
{
    m_server.reply("/login.aspx", Reply::text("saved").withStatus(201));
    m_server.reply("/login.aspx", "broken", Reply::text("failure").withStatus(500));
    // The body is already form-encoded, and the client sends it unchanged; only the server decodes
    // it, as the param checks below show.
    const std::string body = "name=%E5%BC%A0&pwd=a+b&type=Login";

    const auto created = m_client.post(m_server.url("/login.aspx"), { { "Content-Type", "application/x-www-form-urlencoded" } }, body);
    // A body with a zero byte and a 0xff byte checks that the body is neither cut at the zero nor
    // re-encoded.
    const auto failed = m_client.post(m_server.url("/login.aspx?type=broken"), {}, std::string("\0\x01\xff", 3));

    ASSERT_TRUE(created.ok()) << created.error().message;
    EXPECT_EQ(created.response().statusCode(), 201);
    EXPECT_EQ(created.response().text(), "saved");
    // A 500 status still counts as a successful transfer: ok() reports whether a reply came back,
    // and the status stays in the response.
    ASSERT_TRUE(failed.ok()) << failed.error().message;
    EXPECT_EQ(failed.response().statusCode(), 500);

    const auto received = m_server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, body);
    EXPECT_EQ(received[0].type(), "Login");
    EXPECT_EQ(received[0].param("name"), "张");
    EXPECT_EQ(received[0].param("pwd"), "a b");
    EXPECT_EQ(received[1].body, std::string("\0\x01\xff", 3));
    // No Expect field is sent, so the client does not wait for an interim continue before sending
    // the body.
    EXPECT_FALSE(received[1].headers.contains("Expect"));
}

TEST_F(HttpClientTest, FailuresCarryTheirKind)
{
    m_server.reply("/to-file", Reply::redirect("file:///etc/passwd"));
    m_server.reply("/loop", Reply::redirect("/loop"));
    const support::ClosedPort closed;
    // An unreachable port gives CannotConnect, and a name under the reserved .invalid domain gives
    // HostNotFound. A missing host or any scheme other than HTTP gives BadUrl, and so does a
    // redirect to a file URL. A redirect loop and a header value containing CR LF give Other.
    const struct {
        std::string url;
        HttpHeaders headers;
        HttpErrorKind kind;
    } cases[] = {
        { closed.baseUrl() + "/", {}, HttpErrorKind::CannotConnect },
        { "http://no-such-host.invalid/", {}, HttpErrorKind::HostNotFound },
        { "", {}, HttpErrorKind::BadUrl },
        { "http://", {}, HttpErrorKind::BadUrl },
        { "ftp://127.0.0.1/file", {}, HttpErrorKind::BadUrl },
        { "file:///etc/passwd", {}, HttpErrorKind::BadUrl },
        // A redirect may not lead away from HTTP either.
        { m_server.url("/to-file"), {}, HttpErrorKind::BadUrl },
        { m_server.url("/loop"), {}, HttpErrorKind::Other },
        { m_server.url("/"), { { "X-Split", "a\r\nX-Injected: 1" } }, HttpErrorKind::Other },
    };
    for (const auto& c : cases) {
        const auto result = m_client.get(c.url, c.headers, support::waitCeiling);
        ASSERT_FALSE(result.ok()) << c.url;
        EXPECT_EQ(result.error().kind, c.kind) << c.url << ": " << result.error().message;
        // Every failure must carry a message, whatever its kind.
        EXPECT_FALSE(result.error().message.empty()) << c.url;
    }
    // The CR LF in the header value must not reach the server as a field of its own.
    for (const auto& request : m_server.requests())
        EXPECT_FALSE(request.headers.contains("X-Injected"));
}

TEST_F(HttpClientTest, TimesOutWellBeforeASlowServerAnswersAndStopCutsTheDelayShort)
{
    m_server.reply("/slow", Reply::text("late"));
    // The bounds below are a small part of the delay, yet generous for a loaded machine.
    m_server.delay("/slow", 30.0);
    const auto started = std::chrono::steady_clock::now();

    const auto result = m_client.get(m_server.url("/slow"), {}, 0.5);
    const std::chrono::duration<double> requestTime = std::chrono::steady_clock::now() - started;
    // stop must end the handler held by the 30 s delay instead of waiting for it.
    m_server.stop();
    const std::chrono::duration<double> withStop = std::chrono::steady_clock::now() - started;

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, HttpErrorKind::TimedOut);
    // The request must last about its 0.5 s limit, with 0.45 allowing for timer granularity. The
    // 10 s bounds catch both the request and stop waiting out the delay.
    EXPECT_GE(requestTime.count(), 0.45);
    EXPECT_LT(requestTime.count(), 10);
    EXPECT_LT(withStop.count(), 10);
}

TEST_F(HttpClientTest, OneTransferTimingOutLeavesAConcurrentOneAlone)
{
    m_server.reply("/slow", Reply::text("late"));
    m_server.delay("/slow", 2.0);
    m_server.reply("/fast", Reply::text("quick"));

    std::optional<HttpResult> slow;
    // The slow request gets its own client and thread. The fast one starts only once the server
    // has seen the slow one, so the two are in flight together.
    std::thread slowThread([&] { slow = HttpClient().get(m_server.url("/slow"), {}, 0.3); });
    ASSERT_TRUE(m_server.waitForRequests(1, support::waitCeiling));
    const auto fast = m_client.get(m_server.url("/fast"), {}, support::waitCeiling);
    slowThread.join();

    ASSERT_TRUE(slow.has_value());
    ASSERT_FALSE(slow->ok());
    // The slow transfer's time-out must not end the fast one, which still gets its body.
    EXPECT_EQ(slow->error().kind, HttpErrorKind::TimedOut);
    ASSERT_TRUE(fast.ok()) << fast.error().message;
    EXPECT_EQ(fast.response().body(), "quick");
}

TEST_F(HttpClientTest, RedirectsAreFollowedOrReportedHopByHop)
{
    m_server.reply("/old", Reply::redirect("/middle"));
    // /old answers 302 with a relative Location, and /middle answers 301 with an absolute URL that
    // carries a query.
    m_server.reply("/middle", Reply::redirect(m_server.url("/new?x=1"), 301));
    m_server.reply("/new", Reply::text("arrived"));

    const auto followed = m_client.get(m_server.url("/old"));
    ASSERT_TRUE(followed.ok()) << followed.error().message;
    EXPECT_EQ(followed.response().statusCode(), 200);
    EXPECT_EQ(followed.response().body(), "arrived");
    EXPECT_EQ(followed.response().url(), m_server.url("/new?x=1"));
    EXPECT_FALSE(followed.response().isRedirect());
    // One request per hop, and the response's url names the last one.
    EXPECT_EQ(m_server.requests().size(), 3u);

    m_server.clearRequests();
    // RedirectPolicy::Report stops at the first redirect. The 302 is returned as the response,
    // redirectUrl resolves the relative Location against the requested URL, and only /old is ever
    // asked for.
    const auto reported = m_client.send({ .method = HttpMethod::Get, .url = m_server.url("/old"), .headers = {}, .body = {}, .timeout = support::waitCeiling, .redirects = RedirectPolicy::Report });
    ASSERT_TRUE(reported.ok()) << reported.error().message;
    EXPECT_EQ(reported.response().statusCode(), 302);
    EXPECT_TRUE(reported.response().isRedirect());
    EXPECT_EQ(reported.response().header("Location"), "/middle");
    EXPECT_EQ(reported.response().redirectUrl(), m_server.url("/middle"));
    EXPECT_EQ(reported.response().url(), m_server.url("/old"));
    ASSERT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(m_server.requests()[0].path, "/old");
}

TEST_F(HttpClientTest, PostRedirectedWithFoundContinuesAsGet)
{
    m_server.reply("/submit", Reply::redirect("/done"));
    m_server.reply("/done", Reply::text("thanks"));

    // A POST answered with 302 is followed as a GET to the new location, without the original
    // method.
    const auto result = m_client.post(m_server.url("/submit"), {}, "a=1");

    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.response().body(), "thanks");
    const auto done = m_server.requestsTo("/done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].method, "GET");
}

TEST_F(HttpClientTest, CompressedRepliesArriveDecoded)
{
    // The 4000 spaces make the JSON big enough for the server to compress it on its own.
    const std::string json = R"({"list":[)" + std::string(4000, ' ') + R"("end"]})";
    m_server.reply("/scripted-gzip", Reply::bytes(gzipped(json), "application/octet-stream").withHeader("Content-Encoding", "gzip"));
    // The server compresses JSON without a charset on its own when the client says it accepts that.
    m_server.reply("/server-compressed", Reply::bytes(json, "application/json"));

    for (const std::string path : { "/scripted-gzip", "/server-compressed" }) {
        const auto result = m_client.get(m_server.url(path));
        ASSERT_TRUE(result.ok()) << path << ": " << result.error().message;
        EXPECT_EQ(result.response().body(), json) << path;
        // After decoding, the body string keeps at least spareBodyCapacity bytes of room beyond
        // its length.
        EXPECT_GE(result.response().body().capacity(), json.size() + net::HttpResponse::spareBodyCapacity) << path;
        // The Content-Encoding field stays in the response, which shows that the body really
        // arrived compressed and was decoded by the client.
        EXPECT_TRUE(result.response().header("Content-Encoding").has_value()) << path << " was sent uncompressed";
    }
}

TEST_F(HttpClientTest, TheAgentAndTheAcceptedCodingsGoOnceAndACallersOwnFieldsGoInstead)
{
    const std::string json = R"({"list":[)" + std::string(2000, ' ') + R"("end"]})";
    m_server.reply("/gzip", Reply::bytes(gzipped(json), "application/octet-stream").withHeader("Content-Encoding", "gzip"));
    // With no caller fields, the client's own agent goes alone. A caller's user-agent field, in
    // any letter case, replaces it. A caller's Accept-Encoding replaces the client's offer, yet
    // the reply is still decoded. An empty agent sends no User-Agent at all. In every case exactly
    // one Accept-Encoding goes out.
    const struct {
        const char* name;
        std::string agent;
        HttpHeaders headers;
        std::vector<std::string> agents; // the User-Agent fields the server receives
        std::optional<std::string> encodings; // its one Accept-Encoding field, when exact
    } cases[] = {
        { "the client's", "PortalTest/1.0", {}, { "PortalTest/1.0" }, std::nullopt },
        { "the caller's", "PortalTest/1.0", { { "user-agent", "Caller/2" }, { "Accept-Encoding", "gzip" } }, { "Caller/2" }, "gzip" },
        { "none", "", {}, {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.clearRequests();
        HttpClient client;
        client.setUserAgent(c.agent);
        const auto result = client.get(m_server.url("/gzip"), c.headers);
        ASSERT_TRUE(result.ok()) << result.error().message;
        EXPECT_EQ(result.response().body(), json) << "decoded whoever named the codings";
        const auto received = m_server.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].headers.values("User-Agent"), c.agents);
        const auto encodings = received[0].headers.values("Accept-Encoding");
        ASSERT_EQ(encodings.size(), 1u);
        if (c.encodings)
            EXPECT_EQ(encodings[0], *c.encodings);
        else
            EXPECT_NE(encodings[0].find("gzip"), std::string::npos) << encodings[0];
    }

    // An agent cannot smuggle in further fields either.
    m_server.clearRequests();
    HttpClient client;
    // An agent containing CR LF makes the request fail with Other before anything is sent, which
    // the empty request log confirms.
    client.setUserAgent("Agent/1\r\nX-Injected: 1");
    const auto result = client.get(m_server.url("/gzip"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, HttpErrorKind::Other);
    EXPECT_TRUE(m_server.requests().empty());
}

TEST(HttpConnectionTest, RequestsFromEveryClientAndThreadShareOneKeptConnection)
{
    support::CountingHttpServer server(std::string(5000, 'k'));
    ASSERT_TRUE(server.start());
    const auto fetch = [&](const HttpClient& client, int i) {
        // Every third request is a POST, so both methods share the kept connection.
        const auto result = i % 3 == 2 ? client.post(server.url("/form"), {}, "n=" + std::to_string(i)) : client.get(server.url("/item?i=" + std::to_string(i)));
        ASSERT_TRUE(result.ok()) << i << ": " << result.error().message;
        EXPECT_EQ(result.response().body().size(), 5000u);
    };

    // A new HttpClient for every request, yet the server still counts a single connection for all
    // twelve.
    for (int i = 0; i < 10; ++i)
        fetch(HttpClient(), i);
    // A transfer on a thread that then ends leaves its connection to the next caller.
    std::thread([&] { fetch(HttpClient(), 10); }).join();
    fetch(HttpClient(), 11);

    EXPECT_EQ(server.requests(), 12u);
    EXPECT_EQ(server.connections(), 1u);
}

TEST(HttpConnectionTest, NothingOfOneTransferCarriesOverToTheNextOnTheSameHandle)
{
    support::CountingHttpServer server("page");
    server.answer("/old", support::CountingHttpServer::redirectTo("/page"));
    // The /slow reply takes 2.5 s, the span that the 2 s report, the unlimited get and the 0.2 s
    // time-out below are measured against.
    server.answer("/slow", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate", 2.5);
    server.record();
    ASSERT_TRUE(server.start());
    HttpClient client;
    // The default agent is saved so that it can be restored after setDefaultUserAgent changes it
    // for one transfer.
    const std::string defaultAgent = HttpClient::defaultUserAgent();
    const auto reportOld = [&](double timeout) {
        return client.send({ .method = HttpMethod::Get, .url = server.url("/old"), .headers = {}, .body = {}, .timeout = timeout, .redirects = RedirectPolicy::Report });
    };

    // One after another on this thread, the transfers take turns on one pooled handle, over one kept connection.
    ASSERT_TRUE(client.get(server.url("/open")).ok());
    // The post's extra fields and body are what the plain get right after it must not repeat.
    const auto posted = client.post(server.url("/form"), { { "X-Only-Once", "1" }, { "Content-Type", "text/plain" } }, "a=1");
    const auto get = client.get(server.url("/page"));
    const auto reported = reportOld(support::waitCeiling);
    const auto followed = client.get(server.url("/old"));
    // A default agent changed between transfers reaches the very next transfer on the same handle.
    HttpClient::setDefaultUserAgent("Portal/2");
    const auto newAgent = client.get(server.url("/page?agent=new"));
    HttpClient::setDefaultUserAgent(defaultAgent);
    // Shorter than the slow reply below, which a time-out carried over would cut; long enough for a loaded machine.
    const auto reportedAgain = reportOld(2);
    // A time-out of 0 sets no limit, so the 2.5 s reply still arrives.
    const auto unlimited = client.get(server.url("/slow"), {}, 0);
    // Connections are counted before the transfer that times out, so the count covers only the
    // transfers that completed.
    const std::size_t connections = server.connections();
    const auto timedOut = client.get(server.url("/slow"), {}, 0.2);

    EXPECT_EQ(connections, 1u);
    ASSERT_TRUE(posted.ok()) << posted.error().message;
    ASSERT_TRUE(get.ok()) << get.error().message;
    std::vector<support::CountingHttpServer::Request> pages;
    for (const auto& request : server.received()) {
        if (request.target.starts_with("/page"))
            pages.push_back(request);
    }
    // The /page requests are the plain get, the followed redirect and the new-agent get; the two
    // reports never reach /page.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].method, "GET");
    EXPECT_TRUE(pages[0].body.empty());
    // The get that follows the post carries none of the post's fields, no body and a single
    // User-Agent, the default one.
    for (const char* name : { "X-Only-Once", "Content-Type", "Content-Length" })
        EXPECT_FALSE(pages[0].headers.contains(name)) << name;
    EXPECT_EQ(pages[0].headers.values("User-Agent"), std::vector<std::string> { defaultAgent });
    EXPECT_EQ(pages[0].headers.values("Accept-Encoding").size(), 1u);
    ASSERT_TRUE(reported.ok()) << reported.error().message;
    EXPECT_EQ(reported.response().redirectUrl(), server.url("/page"));
    ASSERT_TRUE(followed.ok()) << followed.error().message;
    EXPECT_EQ(followed.response().url(), server.url("/page"));
    EXPECT_EQ(followed.response().body(), "page");
    ASSERT_TRUE(reportedAgain.ok()) << reportedAgain.error().message;
    // After a transfer that followed redirects, a later report still stops at the 302, and within
    // its 2 s limit.
    EXPECT_EQ(reportedAgain.response().statusCode(), 302);
    ASSERT_TRUE(newAgent.ok()) << newAgent.error().message;
    EXPECT_EQ(pages[2].headers.values("User-Agent"), std::vector<std::string> { "Portal/2" });
    ASSERT_TRUE(unlimited.ok()) << unlimited.error().message;
    EXPECT_EQ(unlimited.response().body(), "late");
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().kind, HttpErrorKind::TimedOut);
}

TEST(HttpConnectionTest, TheReplyFieldsAreThoseOfTheFinalAnswer)
{
    support::CountingHttpServer server("plain");
    // An interim answer, a folded field, and trailers after a chunked body.
    server.answer("/final", "HTTP/1.1 103 Early Hints\r\nLink: </hint.css>\r\n\r\n"
                            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Folded: first\r\n   second  \r\nX-Twice: 1\r\nx-twice: 2\r\n\r\nok");
    server.answer("/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Trailer\r\nX-Head:  spaced\t\r\n\r\n"
                              "2\r\nok\r\n0\r\nX-Trailer: late\r\n\r\n");
    server.answer("/moved", support::CountingHttpServer::redirectTo("/final"));
    ASSERT_TRUE(server.start());
    // Only the final 200's fields are kept, not the 103's Link. The folded line is joined with one
    // space and trimmed, and a name that appears twice keeps both entries in order, each with its
    // own letter case. For the chunked reply, the trailer is left out and the blanks around
    // X-Head's value are dropped. The /moved case expects the same fields after a redirect.
    const struct {
        std::string path;
        HttpHeaders fields;
    } cases[] = {
        { "/final", { { "Content-Length", "2" }, { "X-Folded", "first second" }, { "X-Twice", "1" }, { "x-twice", "2" } } },
        { "/moved", { { "Content-Length", "2" }, { "X-Folded", "first second" }, { "X-Twice", "1" }, { "x-twice", "2" } } },
        { "/chunked", { { "Transfer-Encoding", "chunked" }, { "Trailer", "X-Trailer" }, { "X-Head", "spaced" } } },
    };
    HttpClient client;
    for (const auto& c : cases) {
        // Each path is fetched twice on one client, so the second transfer, on the reused handle,
        // must not add to the first one's fields.
        for (int i = 0; i < 2; ++i) {
            const auto result = client.get(server.url(c.path));
            ASSERT_TRUE(result.ok()) << c.path << ": " << result.error().message;
            EXPECT_EQ(result.response().body(), "ok") << c.path;
            EXPECT_EQ(result.response().headers().fields(), c.fields.fields()) << c.path;
        }
    }
}

TEST(HttpConnectionTest, AServerThatClosesEveryConnectionIsStillAnswered)
{
    using End = support::CountingHttpServer::ConnectionEnd;
    // Closed at the next request, every reuse fails under the request and is retried on a new connection; more
    // retries than libcurl allows one transfer must still not add up over the transfers of one pooled handle.
    for (const End end : { End::AfterEachReply, End::AtTheNextRequest }) {
        SCOPED_TRACE(static_cast<int>(end));
        support::CountingHttpServer server("fresh", end);
        ASSERT_TRUE(server.start());
        HttpClient client;

        for (int i = 0; i < 12; ++i) {
            // The loop alternates get and post so that both methods meet the closed connections.
            const auto result = i % 2 ? client.post(server.url("/form"), {}, "a=1") : client.get(server.url("/page"));
            ASSERT_TRUE(result.ok()) << i << ": " << result.error().message;
            EXPECT_EQ(result.response().body(), "fresh");
        }
        EXPECT_EQ(server.requests(), 12u);
        // Twelve connections for twelve requests: each request had to open a new one, and all were
        // still answered.
        EXPECT_EQ(server.connections(), 12u);
    }
}

TEST(HttpConnectionTest, AProxyTheEnvironmentNamesIsUsed)
{
    // In a process of its own, so that the environment is set before the first transfer reads it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    support::CountingHttpServer proxy("through the proxy");
    ASSERT_TRUE(proxy.start());
    EXPECT_EXIT(
        {
            setenv("http_proxy", proxy.url("").c_str(), 1);
            const auto result = HttpClient().get("http://portal.invalid/page", {}, 5);
            std::_Exit(result.ok() && result.response().body() == "through the proxy" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(HttpClientTest, RepliesBeyondTheBodyLimitFail)
{
    // maximumBodySize is the size at which replies start to fail; the expected error message names
    // 64 MB.
    const std::size_t limit = HttpClient::maximumBodySize;
    // A small compressed reply that unpacks beyond the limit fails as one that announces its size does.
    m_server.reply("/bomb", Reply::bytes(gzipped(std::string(limit + 1, '\0'), Z_BEST_SPEED), "application/octet-stream").withHeader("Content-Encoding", "gzip"));
    m_server.reply("/large", Reply::bytes(std::string(limit + 1, 'x'), "application/octet-stream"));
    // /full unpacks to exactly the limit and must succeed, so a body equal to the limit is
    // allowed.
    m_server.reply("/full", Reply::bytes(gzipped(std::string(limit, 'y'), Z_BEST_SPEED), "application/octet-stream").withHeader("Content-Encoding", "gzip"));

    for (const std::string path : { "/bomb", "/large" }) {
        // The 30 s limit leaves time to transfer and unpack these large bodies.
        const auto result = m_client.get(m_server.url(path), {}, 30);
        ASSERT_FALSE(result.ok()) << path;
        EXPECT_NE(result.error().message.find("larger than 64 MB"), std::string::npos) << path << ": " << result.error().message;
    }
    const auto full = m_client.get(m_server.url("/full"), {}, 30);
    ASSERT_TRUE(full.ok()) << full.error().message;
    EXPECT_EQ(full.response().body().size(), limit);
}

TEST_F(HttpClientTest, TlsIsVerifiedAndARedirectNeverLeadsFromHttpsToHttp)
{
    m_server.reply("/plain", Reply::text("in the clear"));
    const std::string plain = m_server.url("/plain");
    // Kept connections, so that the handle goes on from one transfer to the next without a fresh start.
    support::TlsServer secure(
        [&](const httplib::Request& request, httplib::Response& response) {
            // /to-http redirects to the plain server, /to-https to this server's own /page, and
            // any other path answers "secure".
            if (request.path == "/to-http")
                response.set_redirect(plain);
            else if (request.path == "/to-https")
                response.set_redirect("/page");
            else
                response.set_content("secure", "text/plain");
        },
        support::TlsServer::Connections::Kept);
    ASSERT_TRUE(secure.start());
    m_server.reply("/hop", Reply::redirect(plain));
    m_server.reply("/up", Reply::redirect(secure.url("/to-http")));
    support::CountingHttpServer kept("kept");
    ASSERT_TRUE(kept.start());

    // The server's own certificate is not in the default trust store, so this first HTTPS request
    // is refused.
    const auto untrusted = m_client.get(secure.url("/page"), {}, support::waitCeiling);
    ASSERT_FALSE(untrusted.ok()) << "a certificate no authority vouches for is refused";

    // setAdditionalTrustedCertificates is called on the class, so the added trust applies to every
    // client until it is withdrawn below.
    HttpClient::setAdditionalTrustedCertificates(secure.certificatePem());
    const auto page = m_client.get(secure.url("/page"), {}, support::waitCeiling);
    const auto sameScheme = m_client.get(secure.url("/to-https"), {}, support::waitCeiling);
    // The same redirect from plain HTTP is followed, right after a transfer that began on HTTPS too.
    const auto plainHop = m_client.get(m_server.url("/hop"), {}, support::waitCeiling);
    // A redirect from HTTPS down to HTTP fails with BadUrl.
    const auto downgrade = m_client.get(secure.url("/to-http"), {}, support::waitCeiling);
    // Nor further down a chain that began in the clear.
    const auto chained = m_client.get(m_server.url("/up"), {}, support::waitCeiling);
    // Withdrawn, they are trusted no longer, not even by a handle that served on a kept connection meanwhile, nor
    // over a connection made while they were.
    ASSERT_TRUE(m_client.get(secure.url("/page"), {}, support::waitCeiling).ok());
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(m_client.get(kept.url("/"), {}, support::waitCeiling).ok());
    HttpClient::setAdditionalTrustedCertificates({});
    const auto untrustedAgain = m_client.get(secure.url("/page"), {}, support::waitCeiling);

    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(page.response().body(), "secure");
    ASSERT_TRUE(sameScheme.ok()) << sameScheme.error().message;
    EXPECT_EQ(sameScheme.response().url(), secure.url("/page"));
    ASSERT_TRUE(plainHop.ok()) << plainHop.error().message;
    EXPECT_EQ(plainHop.response().body(), "in the clear");
    ASSERT_FALSE(downgrade.ok());
    EXPECT_EQ(downgrade.error().kind, HttpErrorKind::BadUrl) << downgrade.error().message;
    ASSERT_FALSE(chained.ok());
    EXPECT_EQ(chained.error().kind, HttpErrorKind::BadUrl) << chained.error().message;
    // /up was asked for once, and its redirect chain never reached /plain, which only the plain
    // hop did.
    EXPECT_EQ(m_server.requestsTo("/up").size(), 1u);
    EXPECT_EQ(m_server.requestsTo("/plain").size(), 1u) << "reached by the plain hop alone";
    EXPECT_FALSE(untrustedAgain.ok());
}

TEST(HttpResponseTest, TextReplacesIllFormedUtf8)
{
    // Each ill-formed sequence becomes U+FFFD. A truncated multi-byte sequence gives one
    // replacement, even mid-text. The overlong C0 AF and the surrogate encoding ED A0 80 give one
    // replacement per byte. An embedded NUL is kept as it is.
    const struct {
        std::string body;
        std::string text;
    } cases[] = {
        { "", "" },
        { "plain", "plain" },
        { "登录成功 ✓ 😀", "登录成功 ✓ 😀" },
        { "a\xff" "b", "a\uFFFD" "b" },
        { "\x80", "\uFFFD" },
        { "cut \xE7\x99", "cut \uFFFD" },
        { "\xC0\xAF", "\uFFFD\uFFFD" },
        { "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD" },
        { "ok\xE7\x99 then 录", "ok\uFFFD then 录" },
        { std::string("nul\0inside", 10), std::string("nul\0inside", 10) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpResponse(200, {}, c.body, "").text(), c.text) << testing::PrintToString(c.body);
}

TEST(HttpHeadersTest, LookupIgnoresCaseAndKeepsOrder)
{
    // Two Set-Cookie fields under different letter cases, with a content type between them.
    HttpHeaders headers { { "Set-Cookie", "a=1" }, { "content-type", "text/html" }, { "SET-COOKIE", "b=2" } };

    EXPECT_EQ(headers.value("Content-Type"), "text/html");
    EXPECT_EQ(headers.values("set-cookie"), (std::vector<std::string> { "a=1", "b=2" }));
    EXPECT_FALSE(headers.value("Content-Length").has_value());

    // set replaces every field of that name, whatever its case, with the one new field.
    headers.set("Set-cookie", "c=3");
    EXPECT_EQ(headers.values("Set-Cookie"), (std::vector<std::string> { "c=3" }));
    headers.remove("CONTENT-TYPE");
    EXPECT_FALSE(headers.contains("content-type"));
    // Only the cookie field written by set remains.
    EXPECT_EQ(headers.fields().size(), 1u);
}

}
