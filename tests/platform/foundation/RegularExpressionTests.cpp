/*
 * Tests RegularExpression, where create gives nothing for bad syntax and firstMatch, allMatches
 * and matchesWholeText search UTF-8 text. Matches report byte offsets and lengths into the UTF-8
 * input, and \d accepts any script's decimal digits. The cases show that matchesWholeText needs
 * the whole text where firstMatch only searches, and that '.' stops at line ends unless
 * DotMatchesLineSeparators is set. They also show that one expression can serve several threads at
 * once.
 */
#include "platform/foundation/RegularExpression.h"

#include <gtest/gtest.h>

#include <thread>

using namespace foundation;

TEST(RegularExpressionTests, PhonePatternAcceptsAnyScriptsDigits)
{
    const auto phone = RegularExpression::create("^1\\d{10}$");
    ASSERT_TRUE(phone);
    const struct {
        const char* text;
        bool matches;
    } cases[] = {
        { "13812345678", true },
        { "1٣٨١٢٣٤٥٦٧٨", true }, // Arabic-Indic digits are decimal digits to ICU
        { "1３８１２３４５６７８", true }, // so are full-width ones
        { "23812345678", false },
        { "1381234567", false },
        { "138123456789", false },
        { "1381234567a", false },
        { "13812345678\n", true }, // "$" also matches before a final line end
        { "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(phone->firstMatch(c.text).has_value(), c.matches) << c.text;
        // A whole-text match must reach the true end, so the trailing newline that '$' accepts
        // still fails it.
        EXPECT_EQ(phone->matchesWholeText(c.text), c.matches && std::string_view(c.text).back() != '\n') << c.text;
    }
}

TEST(RegularExpressionTests, WholeTextMatchIsAnchoredAtBothEnds)
{
    // The pattern has no '$', so matchesWholeText anchors the end itself. Sixteen characters still
    // give a 15-character firstMatch, while "密码abc123" fails both because '^' pins the start to
    // the Chinese characters.
    const auto password = RegularExpression::create("^[0-9a-zA-Z]{6,15}");
    ASSERT_TRUE(password);
    const struct {
        const char* text;
        bool whole;
        bool found;
    } cases[] = {
        { "abc123", true, true },
        { "abc12", false, false },
        { "abc123!", false, true },
        { "abcdefghij12345", true, true },
        { "abcdefghij123456", false, true },
        { "密码abc123", false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(password->matchesWholeText(c.text), c.whole) << c.text;
        EXPECT_EQ(password->firstMatch(c.text).has_value(), c.found) << c.text;
    }
}

TEST(RegularExpressionTests, FirstMatchStopsAtLineEndsAndReportsByteRange)
{
    const auto picture = RegularExpression::create(".+\\.(jpg|JPG|jpeg|JPEG|PNG|png)");
    ASSERT_TRUE(picture);
    const std::string text = "标题\nhttp://h/a.gif\nhttp://h/图.png and more\nhttp://h/b.jpg";
    const auto match = picture->firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->text, "http://h/图.png");
    EXPECT_EQ(match->location, text.find("http://h/图"));
    EXPECT_EQ(match->length, std::string("http://h/图.png").size());
    EXPECT_FALSE(picture->firstMatch("a.gif\nb.txt"));

    const auto dotAll = RegularExpression::create("a.+png", RegularExpression::Option::DotMatchesLineSeparators);
    ASSERT_TRUE(dotAll);
    EXPECT_EQ(dotAll->firstMatch("xa\nb.png")->text, "a\nb.png");

    const auto words = RegularExpression::create("[a-z]+", RegularExpression::Option::CaseInsensitive);
    ASSERT_TRUE(words);
    // The non-Latin character and the punctuation split the text, and CaseInsensitive lets "[a-z]"
    // take "One" and "THREE".
    const auto all = words->allMatches("One, 二 two;THREE");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (RegularExpression::Match { 0, 3, "One" }));
    EXPECT_EQ(all[2].text, "THREE");
}

TEST(RegularExpressionTests, InvalidPatternGivesNoExpression)
{
    for (const char* pattern : { "(", "[a-", "a{2,1}", "*x", "\\", "(?<name" })
        EXPECT_FALSE(RegularExpression::create(pattern)) << pattern;
}

TEST(RegularExpressionTests, OneExpressionServesSeveralThreads)
{
    const auto digits = RegularExpression::create("\\d+");
    ASSERT_TRUE(digits);
    std::vector<std::thread> threads;
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t) {
        // Each thread adds only to its own slot of found, so the shared vector needs no lock while
        // the one expression is used from four threads.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                found[static_cast<std::size_t>(t)] += digits->firstMatch("ab" + std::to_string(i) + "cd")->text == std::to_string(i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(found, std::vector<int>(4, 200));
}
