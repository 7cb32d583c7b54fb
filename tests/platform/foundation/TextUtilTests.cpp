/*
 * Tests the UTF-8 text helpers: trimming ASCII and Unicode space, splitting on a separator,
 * counting and slicing by code point, replacing every occurrence, and checking prefixes and
 * suffixes. The cases fix edge behaviour: empty pieces are kept, an empty separator or search text
 * changes nothing, and slices past the end give empty text.
 */
#include "platform/foundation/TextUtil.h"

#include <gtest/gtest.h>

using namespace foundation;

TEST(TextUtilTests, TrimRemovesAsciiAndUnicodeSpaceFromBothEnds)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        { "", "" },
        { "   ", "" },
        { " \t\r\n a b \n", "a b" },
        { "\u3000全角\u3000", "全角" },
        { "\u00a0x\u2028", "x" },
        { "中文", "中文" },
        { " \xe4\xb8", "\xe4\xb8" }, // a cut-off character is kept, not taken for space
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.expected) << c.text;
}

TEST(TextUtilTests, SplitKeepsEmptyPieces)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(split("a,b,,c", ","), (Pieces { "a", "b", "", "c" }));
    EXPECT_EQ(split(",a,", ","), (Pieces { "", "a", "" }));
    EXPECT_EQ(split("", ","), (Pieces { "" }));
    // The two-character separator splits only at "||", so the single bar stays inside "b|c".
    EXPECT_EQ(split("a||b|c", "||"), (Pieces { "a", "b|c" }));
    EXPECT_EQ(split("abc", ""), (Pieces { "abc" }));
    EXPECT_EQ(split("图片一|图片二", "|"), (Pieces { "图片一", "图片二" }));
}

TEST(TextUtilTests, CodePointCountingAndSlicing)
{
    // The text holds six code points in eleven bytes: two ASCII letters, two three-byte Chinese
    // characters, one four-byte emoji and "c".
    const std::string mixed = "ab中文😀c";
    EXPECT_EQ(codePointCount(""), 0u);
    EXPECT_EQ(codePointCount(mixed), 6u);
    EXPECT_EQ(prefixByCodePoints(mixed, 3), "ab中");
    EXPECT_EQ(prefixByCodePoints(mixed, 0), "");
    EXPECT_EQ(prefixByCodePoints(mixed, 99), mixed);
    EXPECT_EQ(substringByCodePoints(mixed, 2, 3), "中文😀");
    EXPECT_EQ(substringByCodePoints(mixed, 4), "😀c");
    EXPECT_EQ(substringByCodePoints(mixed, 6), "");
    EXPECT_EQ(substringByCodePoints(mixed, 10, 2), "");
}

TEST(TextUtilTests, ReplaceAllAndAffixes)
{
    EXPECT_EQ(replaceAll("a-b-c", "-", "+"), "a+b+c");
    // Matches are taken left to right without overlap, so "aaa" gives one "aa" replaced and the
    // last "a" kept.
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("x", "", "y"), "x");
    EXPECT_EQ(replaceAll("a&amp;b", "&amp;", "&"), "a&b");
    // Inserted text is not searched again, so each "ab" becomes "abab" exactly once.
    EXPECT_EQ(replaceAll("abab", "ab", "abab"), "abababab");
    EXPECT_TRUE(hasPrefix("http://x", "http://"));
    EXPECT_FALSE(hasPrefix("htt", "http"));
    EXPECT_TRUE(hasSuffix("a.jpg", ".jpg"));
    EXPECT_FALSE(hasSuffix("a.jpg", ".png"));
}
