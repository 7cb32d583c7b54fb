/*
 * Runs the demo server on a loopback port over the demo folder and writes a bundle whose
 * placeholder host becomes that server's host. The server is then driven both through the
 * application's own fetcher, RQJson, and through plain HTTP requests. Each test covers one
 * service: block lists with paging and change counts, the version request, the generated web
 * pages, pictures, the user service's login, profile and registration flows, and the exchange
 * centre's uploads and posts. SetUp must start the server before writing the bundle, because the
 * written settings carry its host. The settings and entries read afterwards feed both the fetcher
 * and the addresses the tests build. DemoContentTests calls DemoContent directly, with no server.
 */
#include "SourceDirectory.h"
#include "support/TemporaryFolder.h"
#include "app/StringsXML.h"
#include "app/UXml.h"
#include "data/RQJson.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/JsonReader.h"
#include "platform/net/HttpClient.h"
#include "shell/BundleWriter.h"
#include "shell/DemoContent.h"
#include "shell/DemoServer.h"
#include "shell/LoopbackHttpServer.h"
#include "platform/graphics/Image.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>
#include <httplib.h>

using foundation::Value;
using shell::DemoContent;
using shell::DemoServer;
using testing_shell::sourceDirectory;
using support::TemporaryFolder;

namespace {

class DemoServerTests : public testing::Test {
protected:
    void SetUp() override
    {
        // Started before the bundle is written, because the writer is given m_server.host() and
        // the written settings must name this server.
        ASSERT_TRUE(m_server.start());
        ASSERT_FALSE(shell::BundleWriter::write(sourceDirectory() / "resources", m_bundle.path(), DemoContent::placeholderHost, m_server.host()));
        foundation::Bundle::setMainBundlePath(m_bundle.path());
        // Read only after the main bundle path is set, so these values carry this server's host.
        m_settings = StringsXML().jiexiStringsXML("strings");
        m_entries = UXml().jiexiXML("myxml", "daohang");
    }
    void TearDown() override { foundation::Bundle::setMainBundlePath({}); }

    // A fresh fetcher on each call, built from the settings and entries read in SetUp.
    RQJson fetcher() const { return RQJson(m_settings, m_entries); }

    // serveripaddress already ends with '?', so the type follows it directly. For example,
    // AppNewBlocks with block 101 gives ...?type=AppNewBlocks&apps_id=<appsid>&blocks_id=101.
    std::string listAddress(const char* type, const char* block) const
    {
        return foundation::describe(m_settings["serveripaddress"]) + "type=" + type + "&apps_id=" + foundation::describe(m_settings["appsid"]) + "&blocks_id=" + block;
    }

    net::HttpResponse get(const std::string& pathAndQuery) const
    {
        // The base URL plus the given path and query; callers cut the base off absolute addresses
        // to use this.
        auto result = net::HttpClient().get(m_server.baseUrl() + pathAndQuery);
        EXPECT_TRUE(result.ok()) << pathAndQuery;
        // A failed request is recorded as a test failure but still returns an empty response. The
        // caller's status and body checks then fail instead of dereferencing nothing.
        return result ? result.response() : net::HttpResponse();
    }

    // Constructed over the demo folder with the fixture; SetUp starts it.
    DemoServer m_server { sourceDirectory() / "demo" };
    TemporaryFolder m_bundle { "demo-bundle" };
    Value m_settings;
    foundation::Array m_entries;
};

}

TEST_F(DemoServerTests, AnswersTheFetcherWithPagesCountsCarouselAndAdvert)
{
    const RQJson json = fetcher();
    // json1 gives the launch advert's address, served from this server.
    EXPECT_EQ(json.json1(), m_server.baseUrl() + "/upload/ad/launch.jpg");

    const Value carousel = json.pptJson();
    ASSERT_TRUE(carousel.array());
    ASSERT_FALSE(carousel.array()->empty());
    for (const Value& row : *carousel.array())
        EXPECT_TRUE(row["imageurl"].textOr("").starts_with(m_server.baseUrl() + "/upload/ppt/")) << foundation::describe(row["imageurl"]);

    const struct {
        const char* type;
        const char* block;
        bool news;
    } blocks[] = { { "AppNewBlocks", "101", true }, { "AppNewBlocks", "102", true }, { "AppNewBlocks", "103", true },
        { "AppProductsBlocks", "201", false }, { "AppProductsBlocks", "202", false } };
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.block);
        const Value address = listAddress(block.type, block.block);
        // News blocks fetch the first page with json and product blocks with json3. Later pages
        // use json for both.
        const Value first = block.news ? json.json("1", address) : json.json3("1", address);
        const Value third = json.json("3", address);
        const Value fourth = json.json("4", address);
        // Pages hold ten rows, so with 21 to 30 rows page 1 is full, page 3 holds total minus 20
        // and page 4 is empty. For example, 25 rows give 10, 10, 5 and 0.
        const int total = static_cast<int>(first["Table1"][0]["pagecount"].integerValue());
        ASSERT_GT(total, 20);
        ASSERT_LE(total, 30);
        EXPECT_EQ(first["Table"].size(), 10u);
        EXPECT_EQ(third["Table"].size(), static_cast<std::size_t>(total - 20));
        EXPECT_EQ(fourth["Table"].size(), 0u);
        // pagecount is the same total on every page, not the count of the page's own rows.
        EXPECT_EQ(third["Table1"][0]["pagecount"], first["Table1"][0]["pagecount"]);
        // Different first rows show that the page number really moves the window.
        EXPECT_NE(first["Table"][0]["id"], third["Table"][0]["id"]);

        // Nothing changed since the newest row; five rows are newer than the sixth.
        const auto count = [&](const Value& since) { return block.news ? json.newsUpdatajosn(since, block.block) : json.productUpdatajosn(since, block.block); };
        // The counts are strings giving the number of rows newer than the given time. Since the
        // newest row there are 0. Since the row at index 5 there are the 5 above it. With an empty
        // Value every row counts, so the result equals total.
        EXPECT_EQ(count(first["Table"][0]["updatetime"]), "0");
        EXPECT_EQ(count(first["Table"][5]["updatetime"]), "5");
        EXPECT_EQ(count(Value()), std::to_string(total));
    }
}

TEST_F(DemoServerTests, AnswersTheVersionRequestAndRefusesUnknownTypes)
{
    const auto version = get("/api/Json.aspx?type=app&id=1088");
    const auto reply = foundation::JsonReader::parse(version.text());
    ASSERT_TRUE(reply);
    // The version request for app 1088 answers with version 1.1 in its first row, with text for
    // the lowest version and the download address.
    EXPECT_EQ((*reply)["Table"][0]["version"].textOr(""), "1.1");
    EXPECT_TRUE((*reply)["Table"][0]["Lowestversion"].isText());
    EXPECT_TRUE((*reply)["Table"][0]["url"].isText());

    EXPECT_EQ(get("/api/Json.aspx?type=nothing").statusCode(), 404);
    // An encoded path inside type is refused with 404 rather than resolved to a block file.
    EXPECT_EQ(get("/api/Json.aspx?type=..%2Fblocks%2F101").statusCode(), 404);
}

TEST_F(DemoServerTests, FillsTheWebPagesFromTheRows)
{
    // phoneipaddress is an absolute address on this server. Cutting the base off leaves the path
    // prefix under which the web pages live.
    const std::string base = foundation::describe(m_settings["phoneipaddress"]).substr(m_server.baseUrl().size());

    const auto news = get(base + "/NewsDetail.aspx?nid=1001&apps_id=1088&width=320&height=480");
    EXPECT_EQ(news.statusCode(), 200);
    EXPECT_NE(news.text().find("<title>华信科技荣获年度软件创新企业称号</title>"), std::string::npos);
    EXPECT_NE(news.text().find("src=\"" + m_server.baseUrl() + "/upload/news/01.jpg\" title="), std::string::npos);
    // No template marker and no placeholder host may survive in a filled page.
    EXPECT_EQ(news.text().find("{{"), std::string::npos);
    EXPECT_EQ(news.text().find(DemoContent::placeholderHost), std::string::npos);

    const struct {
        const char* id;
        const char* price;
    } products[] = { { "5002", "<del>¥6800.00</del> <strong>¥5980.00</strong>" }, { "5003", "<div class=\"price\"><strong>¥19800.00</strong></div>" } };
    for (const auto& product : products) {
        const auto page = get(base + "/ProductsDetial.aspx?pid=" + product.id + "&apps_id=1088&width=320&height=480");
        EXPECT_NE(page.text().find(product.price), std::string::npos) << product.id;
    }

    // An id with no row answers 404, and so does the id of a sub-block row.
    EXPECT_EQ(get(base + "/NewsDetail.aspx?nid=999999&apps_id=1088").statusCode(), 404);
    // A sub-block row is a list, not a page.
    EXPECT_EQ(get(base + "/NewsDetail.aspx?nid=103&apps_id=1088").statusCode(), 404);

    const auto onePage = get(base + "/OnePages.aspx?apps_id=1088&blocks_id=401");
    EXPECT_EQ(onePage.statusCode(), 200);
    // The one-page entry's page is served and holds a tel link.
    EXPECT_NE(onePage.text().find("href=\"tel:"), std::string::npos);

    const auto forum = get(base + "/ExchangeCenter.aspx?appid=1088&bid=501");
    EXPECT_EQ(forum.statusCode(), 200);
    // The forum page links to posting in its block and to replies. Its next-page link keeps the
    // query with & escaped as &amp;.
    EXPECT_NE(forum.text().find("href=\"Add.aspx?bid=501\""), std::string::npos);
    EXPECT_NE(forum.text().find("href=\"Replay.aspx?id="), std::string::npos);
    EXPECT_NE(forum.text().find("\"protocol://\""), std::string::npos);
    EXPECT_NE(forum.text().find("ExchangeCenter.aspx?appid=1088&amp;bid=501&amp;page=2"), std::string::npos);
}

TEST_F(DemoServerTests, ServesEveryPictureTheContentNames)
{
    // The placeholder picture must be served as well as every row's imageurl and every navigation
    // icon.
    std::vector<std::string> addresses = { foundation::describe(m_settings["nopictureaddress"]) };
    for (const char* block : { "101", "102", "103", "201", "202", "301" }) {
        // pagesize=100 fetches each block in a single page. Product blocks are asked with type
        // AppNewBlocks too.
        const auto rows = foundation::JsonReader::parse(get("/api/Json.aspx?type=AppNewBlocks&blocks_id=" + std::string(block) + "&page=1&pagesize=100").text());
        ASSERT_TRUE(rows);
        for (const Value& row : *(*rows)["Table"].array()) {
            if (!row["imageurl"].textOr("").empty())
                addresses.push_back(row["imageurl"].textOr(""));
        }
    }
    for (const Value& entry : m_entries)
        addresses.push_back(foundation::describe(m_settings["ipaddress"]) + foundation::describe(entry["imgurl"]));
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(address.starts_with(m_server.baseUrl()));
        // Each address is fetched by path, so it must point at this server; a picture counts only
        // when it is a 200 with an image Content-Type.
        const auto picture = get(address.substr(m_server.baseUrl().size()));
        EXPECT_EQ(picture.statusCode(), 200);
        EXPECT_TRUE(picture.header("Content-Type").value_or("").starts_with("image/"));
    }
}

TEST(DemoContentTests, KeepsFileAddressesInsideTheDemoFolder)
{
    // DemoContent answers directly, without the network, so its path rules are checked in
    // isolation.
    const DemoContent content(sourceDirectory() / "demo", "127.0.0.1:1");
    // Paths that climb out of the demo folder, from the root, from upload or from phone, all
    // answer 404.
    for (const char* path : { "/../resources/strings.xml", "/upload/../../resources/strings.xml", "/phone/../../README.aspx" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(content.answer(path, {}).status, 404);
    }
    // A block id containing a path is treated as an empty block rather than an error: no rows and
    // a page count of 0.
    EXPECT_EQ(content.answer("/api/Json.aspx", { { "type", "AppNewBlocks" }, { "blocks_id", "../101" } }).body, "{\"Table\":[],\"Table1\":[{\"pagecount\":0}]}");
    // A plain file inside the folder is still served.
    EXPECT_EQ(content.answer("/upload/ad/launch.jpg", {}).status, 200);
}

TEST_F(DemoServerTests, TheUserServiceKnowsTheDemoAccount)
{
    // login returns the first error row of the userLogin reply, or an empty Value when the reply
    // is not JSON.
    const auto login = [&](const std::string& phone, const std::string& password) {
        const auto reply = foundation::JsonReader::parse(get("/api/Json.aspx?type=userLogin&appid=1088&phoneNum=" + phone + "&password=" + password + "&deviceid=(null)").text());
        return reply ? (*reply)["error"][0] : Value();
    };
    // user returns the Text of the user service's first error row, or "(no JSON)" so that a
    // non-JSON reply fails the comparison visibly.
    const auto user = [&](const std::string& query) {
        const auto reply = foundation::JsonReader::parse(get("/user/Default.aspx?" + query).text());
        return reply ? (*reply)["error"][0]["Text"].textOr("") : std::string("(no JSON)");
    };

    const Value first = login("13800000000", "demo123");
    EXPECT_EQ(first["Text"].textOr(""), "登录成功");
    EXPECT_EQ(first["nickName"].textOr(""), "演示用户");
    const std::string userId = foundation::describe(first["UserID"]);
    const std::string avatar = first["userHeadImg"].textOr("");
    // The login's avatar is a picture drawn by this server, fetched below as a PNG.
    ASSERT_TRUE(avatar.starts_with(m_server.baseUrl() + "/user/avatar/")) << avatar;
    const auto drawn = get(avatar.substr(m_server.baseUrl().size()));
    EXPECT_EQ(drawn.statusCode(), 200);
    EXPECT_EQ(drawn.header("Content-Type").value_or(""), "image/png");
    // A wrong password, an unknown number and empty fields all get the same refusal.
    for (const auto& [phone, password] : { std::pair { "13800000000", "demo124" }, { "13800000001", "demo123" }, { "", "" } })
        EXPECT_EQ(login(phone, password)["Text"].textOr(""), "手机号或密码错误") << phone << " " << password;
    // The account file holds the password: it is the service's, not a file to serve.
    EXPECT_EQ(get("/user/account.json").statusCode(), 404);

    // An empty nickname and an unknown user id both fail. A URL-encoded nickname succeeds and
    // shows on the next login.
    EXPECT_EQ(user("type=UserManageNickModify&appid=1088&user_id=" + userId + "&Nickname="), "Fail");
    EXPECT_EQ(user("type=UserManageNickModify&appid=1088&user_id=99&Nickname=x"), "Fail");
    EXPECT_EQ(user("type=UserManageNickModify&appid=1088&user_id=" + userId + "&Nickname=%E5%B0%8F%E6%BC%94"), "Success");

    // The avatar upload is a multipart POST, sent with httplib straight to the server's port.
    httplib::Client client("127.0.0.1", m_server.port());
    const auto upload = [&](const std::string& id, const std::string& bytes) {
        const httplib::MultipartFormDataItems parts = { { "headimage", bytes, "tmp.png", "image/png" } };
        const auto result = client.Post(("/user/Default.aspx?type=UserHeadIco&appid=1088&user_id=" + id).c_str(), parts);
        return result ? result->status : -1;
    };
    const std::string png = drawn.body();
    // Bytes that are not a picture and an unknown user both get 400. The first 40 bytes of the
    // real PNG followed by other bytes are accepted, and the later fetch shows they are stored
    // unchanged.
    EXPECT_EQ(upload(userId, "not a picture"), 400);
    EXPECT_EQ(upload("99", png), 400);
    EXPECT_EQ(upload(userId, png.substr(0, 40) + "changed"), 200);

    // The next login shows what changed; the old avatar address is gone.
    const Value second = login("13800000000", "demo123");
    EXPECT_EQ(second["nickName"].textOr(""), "小演");
    const std::string uploaded = second["userHeadImg"].textOr("");
    // The upload gets a new address, and the old avatar address answers 404 from then on.
    EXPECT_NE(uploaded, avatar);
    EXPECT_EQ(get(uploaded.substr(m_server.baseUrl().size())).body(), png.substr(0, 40) + "changed");
    EXPECT_EQ(get(avatar.substr(m_server.baseUrl().size())).statusCode(), 404);
}

TEST_F(DemoServerTests, TheUserServiceRegistersNewNumbersAndResetsPasswords)
{
    // ask appends appid=1088, sends the query to the JSON API and returns the Text of the first
    // error row.
    const auto ask = [&](const std::string& query) {
        const auto reply = foundation::JsonReader::parse(get("/api/Json.aspx?" + query + "&appid=1088").text());
        return reply ? (*reply)["error"][0]["Text"].textOr("") : std::string("(no JSON)");
    };
    // The code the steps below send for verification after a code has been asked for.
    const std::string code = std::string(shell::DemoUserService::demoCode);
    const std::string fresh = "13900000009";

    // A registration, step by step, with the refusals on the way.
    const std::pair<std::string, const char*> registration[] = {
        { "type=MessageAuthenticationCode&phoneNum=1390000000", "手机号码格式不正确" },
        { "type=MessageAuthenticationCode&phoneNum=13800000000", "该手机号已注册" },
        { "type=userRegister&phoneNum=" + fresh + "&password=abc123", "请先验证手机号" },
        { "type=VerificationCode&code=" + code + "&phoneNum=" + fresh, "验证码错误" },
        { "type=MessageAuthenticationCode&phoneNum=" + fresh, "发送成功！" },
        { "type=VerificationCode&code=654321&phoneNum=" + fresh, "验证码错误" },
        { "type=VerificationCode&code=" + code + "&phoneNum=(null)", "验证码错误" },
        { "type=VerificationCode&code=" + code + "&phoneNum=" + fresh, "Success！" },
        { "type=userRegister&phoneNum=" + fresh + "&password=abc123", "Success" },
        { "type=userLogin&phoneNum=" + fresh + "&password=abc123", "登录成功" },
        { "type=userLogin&phoneNum=" + fresh + "&password=abc124", "手机号或密码错误" },
        { "type=MessageAuthenticationCode&phoneNum=" + fresh, "该手机号已注册" },
    };
    // The steps share the server's state, so their order matters. A number must ask for a code and
    // verify it before it can register. A 10-digit number is refused, a number that is already
    // registered gets no code, and a wrong code or a number of (null) fails verification. Once
    // registered, the number logs in with its password only and can't ask for a registration code
    // again.
    for (const auto& [query, text] : registration)
        EXPECT_EQ(ask(query), text) << query;

    // A reset of the demo account's password; numbers without an account get none.
    const std::pair<std::string, const char*> reset[] = {
        { "type=MessageAuthenticationCode&phoneNum=13900000001&types=1", "该手机号未注册" },
        { "type=MessageAuthenticationCode&phoneNum=13800000000&types=1", "发送成功！" },
        { "type=VerificationCode&code=" + code + "&phoneNum=13800000000", "Success！" },
        { "type=userRegister&types=2&phoneNum=13800000000&password=new456", "Success" },
        { "type=userLogin&phoneNum=13800000000&password=demo123", "手机号或密码错误" },
        { "type=userLogin&phoneNum=13800000000&password=new456", "登录成功" },
        // The code is used up by the reset.
        { "type=userRegister&types=2&phoneNum=13800000000&password=again789", "请先验证手机号" },
    };
    // types=1 asks for a reset code, which only registered numbers get. userRegister with types=2
    // then sets the new password, after which only the new one logs in and the verified code can't
    // be used a second time.
    for (const auto& [query, text] : reset)
        EXPECT_EQ(ask(query), text) << query;
}

// The exchange centre as the composer meets it: picture uploads answered with an address of the server's choosing,
// posts answered "0" or "-1", and the new posts listed first on the exchange page of their block.
TEST_F(DemoServerTests, TheExchangeCentreTakesPicturesAndPosts)
{
    using shell::DemoExchangeService;
    httplib::Client client("127.0.0.1", m_server.port());
    // upload sends an op field and one file part whose file name climbs out of the folder, so the
    // checks below can show that name is never used.
    const auto upload = [&](const std::string& op, const std::string& name, const std::string& bytes) {
        const httplib::MultipartFormDataItems parts = { { "op", op, "", "" }, { name, bytes, "../../vexon.png", "image/png" } };
        const auto result = client.Post(std::string(DemoExchangeService::uploadPath).c_str(), parts);
        return result ? std::pair(result->status, result->body) : std::pair(-1, std::string());
    };
    // post sends plain form fields to the same path and returns the reply body, or "(no reply)"
    // when the request fails.
    const auto post = [&](const httplib::Params& fields) {
        const auto result = client.Post(std::string(DemoExchangeService::uploadPath).c_str(), fields);
        return result ? result->body : std::string("(no reply)");
    };
    // A 4 by 4 picture encoded as JPEG, small enough for every limit checked below.
    const auto picture = graphics::Image(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0x60)).encodeJpeg(0.0);
    ASSERT_TRUE(picture);
    const std::string jpeg(picture->begin(), picture->end());

    // Only JPEG bytes under "pic", and not too many of them, are kept; the file name sent is never used.
    const struct {
        const char* what;
        std::string op, name, bytes;
        int status;
    } refused[] = {
        { "not a picture", "img", "pic", "not a picture", 400 },
        { "a PNG", "img", "pic", support::blankPng(4, 4), 400 },
        { "another field", "img", "picture", jpeg, 400 },
        { "another op", "image", "pic", jpeg, 400 },
        { "over 5 MiB", "img", "pic", jpeg + std::string(DemoExchangeService::largestPicture, 'x'), 400 },
        { "over the body limit", "img", "pic", jpeg + std::string(shell::LoopbackHttpServer::largestBody, 'x'), 413 },
    };
    // No refused upload may carry an address in its body. The service answers 400, or the server
    // answers 413 when the whole body exceeds its own limit before the service sees it.
    for (const auto& c : refused) {
        const auto [status, body] = upload(c.op, c.name, c.bytes);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(body.find("http"), std::string::npos) << c.what;
    }
    const auto [status, address] = upload("img", "pic", jpeg);
    EXPECT_EQ(status, 200);
    const std::string pictures = m_server.baseUrl() + std::string(DemoExchangeService::picturesPath);
    // The first picture stored is number 1. The reply names the small copy 1_s.jpg, and 1.jpg is
    // served beside it with the same bytes.
    ASSERT_EQ(address, pictures + "1_s.jpg");
    for (const char* name : { "1_s.jpg", "1.jpg" }) {
        const auto served = get(std::string(DemoExchangeService::picturesPath) + name);
        EXPECT_EQ(served.body(), jpeg) << name;
        EXPECT_EQ(served.header("Content-Type").value_or(""), "image/jpeg") << name;
    }
    // Only names this server stored are served. Other numbers, a leading zero, a doubled suffix,
    // another extension, no number, the sent file name and an encoded path all answer 404.
    for (const char* name : { "0.jpg", "01.jpg", "2.jpg", "1_s_s.jpg", "1.png", "1", "_s.jpg", "vexon.png", "..%2F..%2Fdemo%2Fapi%2Fapp.json" })
        EXPECT_EQ(get(std::string(DemoExchangeService::picturesPath) + name).statusCode(), 404) << name;

    // A post with the composer's tag for the picture, a tag for one this server never stored, and markup typed.
    const std::string tag = "<img src=\"" + address + "\" data-src=\"" + pictures + "1.jpg\" />";
    const std::string forged = "<img src=\"" + pictures + "7_s.jpg\" data-src=\"" + pictures + "7.jpg\" />";
    const std::string typed = " A&B=1+1 <b>粗</b>\n第二行 " + forged;
    // A post is answered "0". Its content mixes typed markup, a tag for picture 7, which was never
    // stored, and the composer's own tag after <br/>.
    EXPECT_EQ(post({ { "op", "add" }, { "appid", "1088" }, { "bid", "501" }, { "content", typed + "<br/>" + tag }, { "lat", "121.4" }, { "lon", "31.2" } }), "0");
    EXPECT_EQ(post({ { "op", "add" }, { "bid", "502" }, { "content", "别的版块" } }), "0");
    const httplib::Params wrong[] = {
        { { "op", "add" }, { "bid", "501" } },
        { { "op", "add" }, { "bid", "501" }, { "content", "" } },
        { { "op", "add" }, { "bid", "../501" }, { "content", "x" } },
        { { "op", "replay" }, { "bid", "501" }, { "content", "x" } },
        { { "op", "replay" }, { "bid", "501" }, { "replayid", "3108 or 1" }, { "content", "x" } },
    };
    // Missing or empty content, a bid containing a path, and a reply without a numeric replayid
    // all answer "-1".
    for (const auto& fields : wrong)
        EXPECT_EQ(post(fields), "-1") << fields.size();
    // Beyond its own limit the service refuses a post however it arrives.
    shell::DemoContent direct(sourceDirectory() / "demo", "127.0.0.1:1");
    // Going through DemoContent skips the server's body limit, so this reaches the service's own:
    // one character over largestContent is refused.
    EXPECT_EQ(direct.answer(DemoExchangeService::uploadPath, { { "op", "add" }, { "bid", "501" }, { "content", std::string(DemoExchangeService::largestContent + 1, 'x') } }).body, "-1");
    // A reply to post 3108 is taken, and the forum page below counts it.
    EXPECT_EQ(post({ { "op", "replay" }, { "bid", "501" }, { "replayid", "3108" }, { "content", "回复一下" } }), "0");
    // A reply to a post the server does not hold is taken too.
    EXPECT_EQ(post({ { "op", "replay" }, { "bid", "501" }, { "replayid", "99999999999" }, { "content", "x" } }), "0");

    const std::string base = foundation::describe(m_settings["phoneipaddress"]).substr(m_server.baseUrl().size());
    const std::string forum = get(base + "/ExchangeCenter.aspx?appid=1088&bid=501").text();
    const std::size_t first = forum.find("<div class=\"post\">");
    ASSERT_NE(first, std::string::npos);
    // newest runs from the first post div up to the next one, so it holds only the post placed
    // first on the page.
    const std::string newest = forum.substr(first, forum.find("<div class=\"post\">", first + 1) - first);
    // Typed text is escaped, its newline becomes <br>, and the tag for picture 7 stays escaped
    // text because that picture was never stored.
    EXPECT_NE(newest.find("<div class=\"text\"> A&amp;B=1+1 &lt;b&gt;粗&lt;/b&gt;<br>第二行 &lt;img src=&quot;" + pictures + "7_s.jpg"), std::string::npos) << newest;
    // The composer's <br/> before its tag is not shown as escaped text.
    EXPECT_EQ(newest.find("&lt;br/&gt;"), std::string::npos) << newest;
    // The tag for a stored picture becomes a live image that opens the large copy when clicked.
    EXPECT_NE(newest.find("<img src=\"" + address + "\" onclick=\"showPhotos(['" + pictures + "1.jpg'], '" + pictures + "1.jpg')\">"), std::string::npos) << newest;
    EXPECT_NE(newest.find("href=\"Replay.aspx?id=3108\">回复(1)</a>"), std::string::npos) << newest;
    // The post to block 502 appears only on that block's page, and page 2 of block 501 doesn't
    // hold the new post.
    EXPECT_EQ(forum.find("别的版块"), std::string::npos);
    EXPECT_NE(get(base + "/ExchangeCenter.aspx?appid=1088&bid=502").text().find("别的版块"), std::string::npos);
    EXPECT_EQ(get(base + "/ExchangeCenter.aspx?appid=1088&bid=501&page=2").text().find("A&amp;B"), std::string::npos);
}

// The composer ends its upload body with the closing delimiter and no line end after it.
TEST_F(DemoServerTests, TheExchangeCentreTakesAnUploadWhoseClosingDelimiterEndsTheBody)
{
    using shell::DemoExchangeService;
    const auto picture = graphics::Image(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0x60)).encodeJpeg(0.0);
    ASSERT_TRUE(picture);
    const std::string jpeg(picture->begin(), picture->end());
    // Built by hand so the body ends right after the closing --AaB03x-- with no CRLF. The part
    // claims a PNG file name and type while its bytes are JPEG, and the upload is still taken.
    const std::string body = "--AaB03x\r\nContent-Disposition: form-data; name=\"op\"\r\n\r\nimg\r\n--AaB03x\r\n"
                             "Content-Disposition: form-data; name=\"pic\"; filename=\"vexon.png\"\r\nContent-Type: image/png\r\n\r\n"
        + jpeg + "\r\n--AaB03x--";
    auto result = net::HttpClient().post(m_server.baseUrl() + std::string(DemoExchangeService::uploadPath),
        { { "Content-Type", "multipart/form-data; boundary=AaB03x" } }, body);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.response().statusCode(), 200);
    // Each test gets a fresh server, so this is again the first picture, number 1.
    const std::string address = m_server.baseUrl() + std::string(DemoExchangeService::picturesPath) + "1_s.jpg";
    EXPECT_EQ(result.response().body(), address);
    // The large copy holds the sent bytes unchanged.
    EXPECT_EQ(get(std::string(DemoExchangeService::picturesPath) + "1.jpg").body(), jpeg);
}
