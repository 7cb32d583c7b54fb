/*
 * Tests RQJson by building it from a settings dictionary and a list of navigation entries,
 * pointing it at a local ContentServer, and checking both the query each operation sends and the
 * value it makes from each reply. The fixture starts a fresh server for every test. lastQuery
 * reads back the most recent request, so each check follows the call it tests. The tests cover how
 * addresses are built, the change-count requests and their local end time, time formatting, and
 * reply parsing across statuses and malformed bodies. They also cover missing settings,
 * unreachable or slow servers, and a default-built fetcher that reads a launched app's settings.
 */
#include "app/LaunchHelpers.h"
#include "data/RQJson.h"
#include "platform/foundation/Url.h"
#include "support/ClosedPort.h"
#include "support/ContentServer.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <ctime>
#include <future>

using foundation::Dictionary;
using foundation::Value;
using support::ContentServer;
using support::Reply;

namespace {

class RQJsonTest : public testing::Test {
protected:
    // ASSERT in SetUp stops the test if the server cannot listen, so no case runs against a dead
    // address.
    void SetUp() override { ASSERT_TRUE(m_server.start()); }

    // The address ends in "?", so the expected queries show operations appending their parameters
    // straight after it. appsid 7 turns up as apps_id=7, and producescount 10 turns up as
    // pagesize=10 on paged requests.
    Value settings() const
    {
        return Dictionary { { "serveripaddress", m_server.url("/api/json.aspx?") }, { "appsid", "7" }, { "producescount", "10" } };
    }
    // Two entries are "firstpage". The carousel query is expected with blocks_id=33, the pptid of
    // the last of them rather than 11 from the first. The "produces" entry has no pptid at all.
    static foundation::Array entries()
    {
        return {
            Dictionary { { "name", "首页" }, { "type", "firstpage" }, { "bid", "1" }, { "pptid", "11" } },
            Dictionary { { "name", "新闻" }, { "type", "news" }, { "bid", "2" }, { "pptid", "22" } },
            Dictionary { { "name", "第二首页" }, { "type", "firstpage" }, { "bid", "3" }, { "pptid", "33" } },
            Dictionary { { "name", "产品" }, { "type", "produces" }, { "bid", "4" } },
        };
    }
    std::string lastQuery() const
    {
        auto requests = m_server.requests();
        return requests.empty() ? "<none>" : requests.back().path + "?" + requests.back().queryText;
    }

    ContentServer m_server;
};

}

// One fetcher serves every case, and each case is checked against the request it caused. json and
// json3 keep the given address unchanged, even with another path such as /p.aspx, and append page
// and then pagesize, for example "&page=2&pagesize=10".
TEST_F(RQJsonTest, EachOperationAsksForItsAddress)
{
    RQJson fetcher(settings(), entries());
    auto list = m_server.url("/api/json.aspx?type=AppNewBlocks&apps_id=7&blocks_id=2");
    // In the last case a null page is written as "(null)", and "%41" passes through without being
    // escaped again.
    const struct {
        const char* operation;
        std::function<void()> call;
        std::string query;
    } cases[] = {
        { "json1", [&] { fetcher.json1(); }, "/api/json.aspx?type=image&apps_id=7&icontype_id=12&page=1&pagesize=1" },
        { "pptJson names the last firstpage entry", [&] { fetcher.pptJson(); },
            "/api/json.aspx?type=new&page=1&pagesize=20&apps_id=7&blocks_id=33" },
        { "json page 2", [&] { fetcher.json("2", list); },
            "/api/json.aspx?type=AppNewBlocks&apps_id=7&blocks_id=2&page=2&pagesize=10" },
        { "json3 page 1", [&] { fetcher.json3("1", m_server.url("/p.aspx?type=AppProductsBlocks&apps_id=7&blocks_id=4")); },
            "/p.aspx?type=AppProductsBlocks&apps_id=7&blocks_id=4&page=1&pagesize=10" },
        { "a page address is not escaped", [&] { fetcher.json(Value(), list + "&k=%41"); },
            "/api/json.aspx?type=AppNewBlocks&apps_id=7&blocks_id=2&k=%41&page=(null)&pagesize=10" },
    };
    for (const auto& c : cases) {
        // If a call sent no request, lastQuery would still show the previous case's request, and
        // that request would fail this comparison.
        c.call();
        EXPECT_EQ(lastQuery(), c.query) << c.operation;
    }
}

TEST_F(RQJsonTest, ChangeCountsEscapeTheWholeAddressAndSendTheLocalTimeAsEnd)
{
    // Both change-count operations escape the whole address. A space in st becomes %20, the colons
    // stay, and a non-ASCII block id becomes its percent-escaped UTF-8 bytes.
    RQJson fetcher(settings(), entries());
    const struct {
        std::function<void()> call;
        const char* type;
        const char* blockId;
    } cases[] = {
        { [&] { fetcher.newsUpdatajosn("2014-03-05 09:07:02", "31"); }, "AppNewBlocks", "31" },
        { [&] { fetcher.productUpdatajosn("2014-03-05 09:07:02", "中"); }, "AppProductsBlocks", "%E4%B8%AD" },
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the size check below counts only this call's request.
        m_server.clearRequests();
        // before and after bracket the call: the end time sent must be the local time at some
        // second between them.
        std::time_t before = std::time(nullptr);
        c.call();
        std::time_t after = std::time(nullptr);
        auto requests = m_server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.type;
        auto& query = requests[0].queryText;
        std::string head = std::string("type=") + c.type + "&apps_id=7&st=2014-03-05%2009:07:02&et=";
        std::string tail = std::string("&blocks_id=") + c.blockId;
        ASSERT_EQ(query.substr(0, head.size()), head);
        // Guards the substr calls below, which would misbehave if the query were shorter than head
        // plus tail.
        ASSERT_GE(query.size(), head.size() + tail.size());
        EXPECT_EQ(query.substr(query.size() - tail.size()), tail);
        // Whatever lies between the fixed head and tail is the escaped end time.
        auto endTime = query.substr(head.size(), query.size() - head.size() - tail.size());
        bool matches = false;
        // Every second in [before, after] is tried because the call may cross a second boundary. A
        // match on any one of them passes.
        for (std::time_t t = before; t <= after; ++t) {
            std::tm local {};
            localtime_r(&t, &local);
            matches = matches || endTime == foundation::percentEscapeUrl(RQJson::timeText(local));
        }
        EXPECT_TRUE(matches) << endTime;
        // The end time holds a space between its date and time parts, so its escaped form must
        // contain %20.
        EXPECT_NE(endTime.find("%20"), std::string::npos) << endTime;
    }
}

// timeText writes every field without zero padding, so 09 becomes 9 and 0 stays 0.
TEST(RQJsonTimeTest, EndTimeHasNoLeadingZeros)
{
    const struct {
        int year, month, day, hour, minute, second;
        const char* text;
    } cases[] = {
        { 2014, 3, 5, 9, 7, 2, "2014-3-5 9:7:2" },
        { 2013, 12, 31, 23, 59, 59, "2013-12-31 23:59:59" },
        { 2020, 1, 10, 0, 0, 0, "2020-1-10 0:0:0" },
    };
    for (const auto& c : cases) {
        // Value-initialised so that fields not set below, such as tm_wday and tm_isdst, are zero.
        std::tm time {};
        // tm_year counts from 1900 and tm_mon from 0, so a month of 3 is stored as 2 and timeText
        // must add 1 back.
        time.tm_year = c.year - 1900;
        time.tm_mon = c.month - 1;
        time.tm_mday = c.day;
        time.tm_hour = c.hour;
        time.tm_min = c.minute;
        time.tm_sec = c.second;
        EXPECT_EQ(RQJson::timeText(time), c.text);
    }
}

// Each reply is served to all six operations. The count is Table1[0].pagecount as text: a number 0
// gives "0" and a string "3" gives "3". The picture is Table[0].iconurl, the carousel is the Table
// array, and a page is the whole parsed object. Anything missing gives "(null)" or an absent
// Value.
TEST_F(RQJsonTest, ResultsAndTheirNullTexts)
{
    RQJson fetcher(settings(), entries());
    auto list = m_server.url("/api/json.aspx?type=AppNewBlocks&apps_id=7&blocks_id=2");
    const struct {
        const char* reply; // nullptr: the server answers 404 with no JSON
        std::string count;
        std::string picture;
        Value carousel;
        Value page;
        // Success by default. The cases show that 203 is still read while 404 and 500 count as no
        // reply.
        int status = 200;
    } cases[] = {
        { R"({"Table":[{"iconurl":"http://p/a.png","id":1}],"Table1":[{"pagecount":0}]})", "0", "http://p/a.png",
            foundation::Array { Dictionary { { "iconurl", "http://p/a.png" }, { "id", 1 } } },
            Dictionary { { "Table", foundation::Array { Dictionary { { "iconurl", "http://p/a.png" }, { "id", 1 } } } },
                { "Table1", foundation::Array { Dictionary { { "pagecount", 0 } } } } } },
        { R"({"Table":[{"id":1}],"Table1":[{"pagecount":"3"}]})", "3", "(null)",
            foundation::Array { Dictionary { { "id", 1 } } },
            Dictionary { { "Table", foundation::Array { Dictionary { { "id", 1 } } } },
                { "Table1", foundation::Array { Dictionary { { "pagecount", "3" } } } } } },
        { R"({"Table":[],"Table1":[]})", "(null)", "(null)", foundation::Array {},
            Dictionary { { "Table", foundation::Array {} }, { "Table1", foundation::Array {} } } },
        { R"({"Table1":[{"total":5}]})", "(null)", "(null)", Value(), Dictionary { { "Table1", foundation::Array { Dictionary { { "total", 5 } } } } } },
        { "", "(null)", "(null)", Value(), Value() },
        { "not json", "(null)", "(null)", Value(), Value() },
        { nullptr, "(null)", "(null)", Value(), Value() },
        // An error status is no reply, whatever its body.
        { R"({"Table":[],"Table1":[{"pagecount":0}]})", "(null)", "(null)", Value(), Value(), 500 },
        { R"({"Table":[{"iconurl":"http://p/a.png"}],"Table1":[{"pagecount":"2"}]})", "(null)", "(null)", Value(), Value(), 404 },
        { R"({"Table":[],"Table1":[{"pagecount":"2"}]})", "2", "(null)", foundation::Array {},
            Dictionary { { "Table", foundation::Array {} }, { "Table1", foundation::Array { Dictionary { { "pagecount", "2" } } } } }, 203 },
        // Ill-formed UTF-8 is read with each bad sequence replaced, not refused.
        { "{\"Table\":[{\"iconurl\":\"a\xFF\"}],\"Table1\":[{\"pagecount\":\"1\"}]}", "1", "a\uFFFD",
            foundation::Array { Dictionary { { "iconurl", "a\uFFFD" } } },
            Dictionary { { "Table", foundation::Array { Dictionary { { "iconurl", "a\uFFFD" } } } },
                { "Table1", foundation::Array { Dictionary { { "pagecount", "1" } } } } } },
    };
    for (const auto& c : cases) {
        // Every operation requests the same path, so this one reply answers all of them, whatever
        // type each puts in its query.
        if (c.reply)
            m_server.reply("/api/json.aspx", Reply::json(c.reply).withStatus(c.status));
        else
            m_server.reply("/api/json.aspx", Reply::notFound());
        // Labels the failures with the body and status, because a case has no name of its own.
        std::string label = (c.reply ? c.reply : "404") + std::string(" ") + std::to_string(c.status);
        // News and product counts parse the same reply the same way and must agree.
        EXPECT_EQ(fetcher.newsUpdatajosn("2014-1-1", "2"), c.count) << label;
        EXPECT_EQ(fetcher.productUpdatajosn("2014-1-1", "2"), c.count) << label;
        EXPECT_EQ(fetcher.json1(), c.picture) << label;
        EXPECT_EQ(fetcher.pptJson(), c.carousel) << label;
        EXPECT_EQ(fetcher.json("1", list), c.page) << label;
        EXPECT_EQ(fetcher.json3("1", list), c.page) << label;
    }
}

TEST_F(RQJsonTest, MissingSettingsAndUnreachableServersGiveNull)
{
    // Only the server address is given: there is no appsid or producescount, and there are no
    // entries.
    RQJson partial(Dictionary { { "serveripaddress", m_server.url("/api/json.aspx?") } }, {});
    m_server.reply("/api/json.aspx", Reply::json(R"({"Table":[{"iconurl":"x"}],"Table1":[{"pagecount":1}]})"));
    partial.pptJson();
    // A missing appsid and the lack of any firstpage entry are each written as "(null)".
    EXPECT_EQ(lastQuery(), "/api/json.aspx?type=new&page=1&pagesize=20&apps_id=(null)&blocks_id=(null)");
    partial.json("1", m_server.url("/api/json.aspx?type=AppNewBlocks"));
    EXPECT_EQ(lastQuery(), "/api/json.aspx?type=AppNewBlocks&page=1&pagesize=(null)");
    // Null start time and block id still send a request, and the reply is parsed: pagecount 1
    // gives "1".
    EXPECT_EQ(partial.newsUpdatajosn(Value(), Value()), "1");
    ASSERT_FALSE(m_server.requests().empty());
    // Read through queryMap by name, so the check does not depend on parameter order.
    auto query = m_server.requests().back().queryMap;
    EXPECT_EQ(query["st"], "(null)");
    EXPECT_EQ(query["blocks_id"], "(null)");

    // ClosedPort gives an address on which nothing listens, so the connection fails.
    support::ClosedPort closed;
    RQJson unreachable(Dictionary { { "serveripaddress", closed.baseUrl() + "/api.aspx?" }, { "appsid", "7" } }, entries());
    RQJson unconfigured(Dictionary {}, entries());
    // Failing to connect and having no server address at all end in the same null results.
    for (auto* fetcher : { &unreachable, &unconfigured }) {
        EXPECT_EQ(fetcher->json1(), "(null)");
        EXPECT_EQ(fetcher->newsUpdatajosn("1", "2"), "(null)");
        EXPECT_TRUE(fetcher->pptJson().isAbsent());
        // The address is derived from the fetcher's own settings, so it points at the closed port
        // or has no server part.
        EXPECT_TRUE(fetcher->json("1", describe(fetcher->conDic()["serveripaddress"]) + "type=AppNewBlocks").isAbsent());
    }
}

TEST_F(RQJsonTest, ARequestTheServerDoesNotAnswerInTimeGivesNothing)
{
    // Lowers the request limits while in scope, so the test does not wait for the normal limit.
    testing_app::ShortRequestTimeouts shortTimeouts;
    RQJson fetcher(settings(), entries());
    // A full reply, but far beyond every shortened limit.
    m_server.reply("/api/json.aspx", Reply::json(R"({"Table":[{"iconurl":"http://p/a.png","id":1}],"Table1":[{"pagecount":"3"}]})"));
    // The reply is delayed far beyond the shortened limit, so a full, valid body still arrives too
    // late.
    m_server.delay("/api/json.aspx", support::hungReplyDelay);
    auto list = m_server.url("/api/json.aspx?type=AppNewBlocks&apps_id=7&blocks_id=2");
    // All at once, each on its own thread, so that the test waits for the limit once.
    auto picture = std::async(std::launch::async, [&] { return fetcher.json1(); });
    auto newsCount = std::async(std::launch::async, [&] { return fetcher.newsUpdatajosn("2014-1-1", "2"); });
    auto productCount = std::async(std::launch::async, [&] { return fetcher.productUpdatajosn("2014-1-1", "2"); });
    auto newsPage = std::async(std::launch::async, [&] { return fetcher.json("2", list); });
    auto productPage = std::async(std::launch::async, [&] { return fetcher.json3("2", list); });
    auto carousel = std::async(std::launch::async, [&] { return fetcher.pptJson(); });
    // Each get() blocks until its call gives up. The six calls were started together, so the waits
    // overlap instead of adding up.
    EXPECT_EQ(picture.get(), "(null)");
    EXPECT_EQ(newsCount.get(), "(null)");
    EXPECT_EQ(productCount.get(), "(null)");
    EXPECT_TRUE(newsPage.get().isAbsent());
    EXPECT_TRUE(productPage.get().isAbsent());
    EXPECT_TRUE(carousel.get().isAbsent());
}

TEST_F(RQJsonTest, ALaunchedApplicationLendsItsSettingsAndEntries)
{
    support::Simulator simulator({}, testing_app::launchFixture());
    // The launched app's strings file supplies the settings, and its producescount of 20 later
    // shows up as pagesize=20.
    testing_app::writeBundleFile(simulator, "strings.xml",
        "<resources><string name=\"serveripaddress\">" + m_server.url("/api/json.aspx?")
            + "</string>\n<string name=\"appsid\">7</string>\n<string name=\"producescount\">20</string></resources>");
    // There are three firstpage entries, and the last one has an empty pptid.
    testing_app::writeBundleFile(simulator, "myxml.xml", testing_app::navigationFile(R"(
        <item name="首页" type="firstpage" bid="1" pptid="11"/>
        <item name="新闻" type="news" bid="2" pptid="22"/>
        <item name="又一首页" type="firstpage" bid="3" pptid="33"/>
        <item name="无轮播首页" type="firstpage" bid="4" pptid=""/>
        <item name="产品" type="produces" bid="5" pptid="55"/>
    )"));
    testing_app::launchApp(simulator);
    // Answers only the carousel's "new" request, with a body that has Table but no Table1.
    m_server.reply("/api/json.aspx", "new", Reply::json(R"({"Table":[{"id":1,"title":"轮播"}]})"));

    // Built with no arguments, the fetcher takes its settings and entries from the launched app
    // instead of from the fixture.
    RQJson fetcher;
    EXPECT_EQ(fetcher.pptJson(), Value(foundation::Array { Dictionary { { "id", 1 }, { "title", "轮播" } } }));
    // The last "firstpage" entry names the block, even with an empty "pptid".
    EXPECT_EQ(lastQuery(), "/api/json.aspx?type=new&page=1&pagesize=20&apps_id=7&blocks_id=");
    // pagesize=20 comes from the app's strings file, not from the fixture's 10.
    fetcher.json("3", m_server.url("/api/json.aspx?type=AppProductsBlocks&apps_id=7&blocks_id=5"));
    EXPECT_EQ(lastQuery(), "/api/json.aspx?type=AppProductsBlocks&apps_id=7&blocks_id=5&page=3&pagesize=20");
}
