/*
 * Tests Url. create parses text into scheme, user, host, port, path, query and fragment and
 * refuses malformed text. resolve joins a reference to a base, and free functions escape, unescape
 * and recognise loopback hosts. Accepted text reads back unchanged through absoluteString, while
 * path and queryValue give decoded text and percentEncodedPath gives the raw form. The resolution
 * cases use the RFC 3986 example base. Another group checks that each resolved address parses back
 * to the same scheme, host and path, including where dot-segment removal would leave a path that
 * reads as an authority.
 */
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

using namespace foundation;

TEST(UrlTests, RefusesWhatIsNotAWellFormedUrl)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        { "http://example.com/a/b.jpg", true },
        { "http://example.com/list.aspx?type=news&page=1&id=", true },
        { "https://h/p?q=a%20b#frag", true },
        { "tel:10086", true },
        { "relative/path.html", true },
        { "http://h/p?x=(null)", true },
        { "http://h/[x]!$'*+,;=~@:", true },
        { "", false },
        { "http://example.com/a b", false },
        { " http://example.com", false },
        { "http://example.com/\t", false },
        { "http://example.com/中文", false },
        { "http://h/p?a=\"q\"", false },
        { "http://h/<b>", false },
        { "http://h/a{b}", false },
        { "http://h/a|b", false },
        { "http://h/a\\b", false },
        { "http://h/a^b", false },
        { "http://h/%", false },
        { "http://h/%4", false },
        { "http://h/%zz", false },
        { "http://h/#a#b", false },
        { "http://h:80x/", false },
        { "http://h:99999/", false },
    };
    // Every accepted text must come back byte for byte from absoluteString.
    for (const auto& c : cases) {
        const auto url = Url::create(c.text);
        EXPECT_EQ(url.has_value(), c.accepted) << c.text;
        if (url) {
            EXPECT_EQ(url->absoluteString(), c.text);
        }
    }
}

TEST(UrlTests, ParsesParts)
{
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
        std::optional<int> port;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    } cases[] = {
        { "http://www.example.com:8080/news/list.aspx?type=1&id=2#top", "http", "www.example.com", 8080, "/news/list.aspx",
            "type=1&id=2", "top" },
        { "https://user:pw@example.com", "https", "example.com", std::nullopt, "", std::nullopt, std::nullopt },
        { "http://[::1]:81/x?", "http", "::1", 81, "/x", "", std::nullopt },
        { "http://h/a%20b/c", "http", "h", std::nullopt, "/a b/c", std::nullopt, std::nullopt },
        { "tel:10086", "tel", "", std::nullopt, "10086", std::nullopt, std::nullopt },
        { "docs/a.html#x", "", "", std::nullopt, "docs/a.html", std::nullopt, "x" },
        { "http://h:/p", "http", "h", std::nullopt, "/p", std::nullopt, std::nullopt },
    };
    // An empty "?" gives an empty query rather than none, and an empty port after ":" gives no
    // port. A bracketed IPv6 host comes back without its brackets.
    for (const auto& c : cases) {
        const auto url = Url::create(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
    }
    // The user part is kept apart from the host, and percentEncodedPath keeps the "%20" that path
    // decodes.
    EXPECT_EQ(Url::create("https://user:pw@example.com")->user(), "user");
    EXPECT_EQ(Url::create("http://h/a%20b")->percentEncodedPath(), "/a%20b");
    EXPECT_TRUE(Url::create("docs/a.html")->isRelative());
    EXPECT_FALSE(Url::create("http://h")->isRelative());
}

TEST(UrlTests, ResolvesReferencesAgainstBase)
{
    const auto base = Url::create("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    const struct {
        const char* reference;
        const char* expected;
    } cases[] = {
        { "g:h", "g:h" },
        { "g", "http://a/b/c/g" },
        { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" },
        { "//g", "http://g" },
        { "?y", "http://a/b/c/d;p?y" },
        { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" },
        { "g?y#s", "http://a/b/c/g?y#s" },
        { "", "http://a/b/c/d;p?q" },
        { ".", "http://a/b/c/" },
        { "./", "http://a/b/c/" },
        { "..", "http://a/b/" },
        { "../g", "http://a/b/g" },
        { "../..", "http://a/" },
        { "../../g", "http://a/g" },
        { "../../../g", "http://a/g" },
        { "/./g", "http://a/g" },
        { "g.", "http://a/b/c/g." },
        { "..g", "http://a/b/c/..g" },
        { "./g/.", "http://a/b/c/g/" },
        { "g/../h", "http://a/b/c/h" },
        { "g;x=1/../y", "http://a/b/c/y" },
        { "https://other/x/../y", "https://other/y" },
    };
    for (const auto& c : cases) {
        const auto resolved = Url::resolve(*base, c.reference);
        ASSERT_TRUE(resolved) << c.reference;
        EXPECT_EQ(resolved->absoluteString(), c.expected) << c.reference;
    }
    // A base with an empty path gains a "/" before the relative name.
    EXPECT_EQ(Url::resolve(*Url::create("http://h"), "x.html")->absoluteString(), "http://h/x.html");
    // A reference that create would refuse cannot be resolved either.
    EXPECT_FALSE(Url::resolve(*base, "a b"));
}

TEST(UrlTests, ResolvedAddressesParseBackToTheirOwnParts)
{
    const struct {
        const char* base;
        const char* reference;
        const char* expected;
    } cases[] = {
        // Dot-segment removal leaves "//hh": written as it is, "hh" would be read back as a host.
        { "hq86p:?4", "/.//hh", "hq86p:/.//hh" },
        { "hq86p:/a/b", "..//x/y", "hq86p:/.//x/y" },
        { "x:", "x:/..//evil/p", "x:/.//evil/p" },
        { "mailto:a@b", "g", "mailto:g" },
        // With an authority a path may start with "//".
        { "http://h/a/b", "/.//p", "http://h//p" },
        // A relative base cannot give a scheme to a path whose first segment holds a colon.
        { "a/b", "c:d", "c:d" },
        { "b", "./c:d", "./c:d" },
    };
    for (const auto& c : cases) {
        const auto base = Url::create(c.base);
        ASSERT_TRUE(base) << c.base;
        const auto resolved = Url::resolve(*base, c.reference);
        ASSERT_TRUE(resolved) << c.base << " + " << c.reference;
        EXPECT_EQ(resolved->absoluteString(), c.expected) << c.base << " + " << c.reference;
        // Parsing the resolved text again must give the same scheme, host and encoded path as the
        // resolved value.
        const auto reparsed = Url::create(resolved->absoluteString());
        ASSERT_TRUE(reparsed) << resolved->absoluteString();
        EXPECT_EQ(reparsed->scheme(), resolved->scheme()) << c.expected;
        EXPECT_EQ(reparsed->host(), resolved->host()) << c.expected;
        EXPECT_EQ(reparsed->percentEncodedPath(), resolved->percentEncodedPath()) << c.expected;
    }
    // A relative base can leave no address at all.
    for (auto [base, reference] : { std::pair { "#top", "" }, std::pair { "lta=", ".." }, std::pair { "a/b", "../.." } }) {
        // These bases have no scheme or host, and the reference leaves nothing to address, so
        // resolve gives nothing.
        const auto relativeBase = Url::create(base);
        ASSERT_TRUE(relativeBase) << base;
        EXPECT_FALSE(Url::resolve(*relativeBase, reference)) << base << " + " << reference;
    }
}

TEST(UrlTests, QueryValueLookup)
{
    // queryValue returns the first of duplicate keys. It decodes percent escapes but keeps "+" as
    // it is, and gives "" for a key without "=". A key must match whole, so "typ" does not find
    // "type".
    const auto url = Url::create("http://h/p?type=news&title=%E4%B8%AD+x&flag&empty=&type=second");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->queryValue("type"), "news");
    EXPECT_EQ(url->queryValue("title"), "中+x");
    EXPECT_EQ(url->queryValue("flag"), "");
    EXPECT_EQ(url->queryValue("empty"), "");
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);
    EXPECT_EQ(url->queryValue("typ"), std::nullopt);
    EXPECT_EQ(Url::create("http://h/p")->queryValue("type"), std::nullopt);
}

TEST(UrlTests, PercentEscapingAndUnescaping)
{
    const struct {
        const char* text;
        const char* wholeAddress;
        const char* formValue;
    } cases[] = {
        { "abcXYZ019-_.~", "abcXYZ019-_.~", "abcXYZ019-_.~" },
        { "a b", "a%20b", "a%20b" },
        { "中", "%E4%B8%AD", "%E4%B8%AD" },
        { "http://h/p?a=1&b=2#f", "http://h/p?a=1&b=2#f", "http%3A%2F%2Fh%2Fp%3Fa%3D1%26b%3D2%23f" },
        { "100%", "100%", "100%25" },
        { ";+,@$!'()*[]", ";+,@$!'()*[]", "%3B%2B%2C%40%24%21%27%28%29%2A%5B%5D" },
        { "\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D", "%22%3C%3E%5C%5E%60%7B%7C%7D" },
        { "\n\x7f", "%0A%7F", "%0A%7F" },
    };
    for (const auto& c : cases) {
        // percentEscapeUrl keeps reserved characters and "%" and escapes only what cannot appear
        // in an address. percentEscapeFormValue escapes everything but letters, digits and "-_.~",
        // so "100%" becomes "100%25". percentUnescape reverses the form escape.
        EXPECT_EQ(percentEscapeUrl(c.text), c.wholeAddress) << c.text;
        EXPECT_EQ(percentEscapeFormValue(c.text), c.formValue) << c.text;
        EXPECT_EQ(percentUnescape(c.formValue), c.text) << c.text;
    }
    // An escaped address of free text always parses.
    EXPECT_TRUE(Url::create(percentEscapeUrl("http://h/搜索?q=a b|c")));

    const struct {
        const char* escaped;
        const char* expected;
    } unescapes[] = {
        { "a+b", "a+b" },
        { "%e4%b8%ad", "中" },
        { "%", "%" },
        { "%4", "%4" },
        { "%zz%41", "%zzA" },
        { "50%%41", "50%A" },
    };
    // A "%" without two hex digits after it stays as it is. In "50%%41" the first "%" is kept and
    // "%41" gives "A". Lowercase hex is accepted, and "+" is never read as a space.
    for (const auto& c : unescapes)
        EXPECT_EQ(percentUnescape(c.escaped), c.expected) << c.escaped;
}

TEST(UrlTests, LoopbackHostsAreKnownByAddress)
{
    const struct {
        const char* host;
        bool loopback;
    } cases[] = {
        { "localhost", true },
        { "LocalHost", true },
        { "127.0.0.1", true },
        { "127.255.3.4", true },
        { "::1", true },
        { "[::1]", true },
        { "0:0:0:0:0:0:0:1", true },
        { "::ffff:127.0.0.1", true },
        { "[::FFFF:127.9.8.7]", true },
        { "128.0.0.1", false },
        { "10.0.0.1", false },
        { "::2", false },
        { "::ffff:10.0.0.1", false },
        { "::", false },
        { "127.0.0.1.example.com", false },
        { "localhost.example.com", false },
        { "example.com", false },
        { "[::1", false },
        { "", false },
    };
    for (const auto& test : cases)
        EXPECT_EQ(isLoopbackHost(test.host), test.loopback) << test.host;
    // The host of an address as the parser gives it.
    EXPECT_TRUE(isLoopbackHost(Url::create("http://[::1]:8080/register")->host()));
}

