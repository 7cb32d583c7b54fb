/*
 * Checks font-dependent text widths, rounded one-line sizes, wrapping by words, characters and
 * line breaks, height-limited sizes, and UTF-8 decoding with replacement characters. The wrap test
 * also checks that restarting the wrap at any line's start gives the remaining lines.
 */
#include "platform/graphics/TextMetrics.h"

#include <gtest/gtest.h>

using graphics::Font;
using graphics::LineBreakMode;
using graphics::Size;
using graphics::TextMetrics;

TEST(TextMetricsTests, WidthsGrowWithTextAndSizeAndBoldness)
{
    Font font = Font::systemFont(14);
    EXPECT_LT(TextMetrics::width("abc", font), TextMetrics::width("abcd", font));
    EXPECT_LT(TextMetrics::width("abc", font), TextMetrics::width("abc", font.withSize(15)));
    EXPECT_LT(TextMetrics::width("abc", font), TextMetrics::width("abc", Font::boldSystemFont(14)));
    EXPECT_LT(TextMetrics::width("iii", font), TextMetrics::width("MMM", font));
    // CJK characters are one em, whatever the face.
    EXPECT_DOUBLE_EQ(TextMetrics::width("呼叫提醒", font), 4 * 14);
    EXPECT_DOUBLE_EQ(TextMetrics::width("呼叫", Font::named("TrebuchetMS-Bold", 18)), 36);
    EXPECT_TRUE(Font::named("TrebuchetMS-Bold", 18).isBold());
    EXPECT_FALSE(Font::named("Arial", 12).isBold());
}

TEST(TextMetricsTests, OneLineSizeRoundsUp)
{
    Font font = Font::systemFont(17);
    Size size = TextMetrics::sizeWithFont("Hello", font);
    EXPECT_EQ(size.width, std::ceil(TextMetrics::width("Hello", font)));
    EXPECT_EQ(size.height, std::ceil(font.lineHeight()));
    EXPECT_EQ(TextMetrics::sizeWithFont("", font).width, 0);
}

TEST(TextMetricsTests, WrapsByWordsCharactersAndLineBreaks)
{
    Font font = Font::systemFont(10); // CJK: 10 points each
    struct Case {
        const char* name;
        const char* text;
        double width;
        LineBreakMode mode;
        std::vector<std::string> lines;
    } cases[] = {
        { "fits on one line", "ab cd", 100, LineBreakMode::WordWrap, { "ab cd" } },
        { "words move whole", "aaaa bbbb", 30, LineBreakMode::WordWrap, { "aaaa", "bbbb" } },
        { "long word breaks by characters", "aaaaaaaaaa", 26, LineBreakMode::WordWrap, { "aaaaa", "aaaaa" } },
        { "character wrap splits words", "aaaa bbbb", 30, LineBreakMode::CharacterWrap, { "aaaa b", "bbb" } },
        { "CJK breaks anywhere", "一二三四五六七", 30, LineBreakMode::WordWrap, { "一二三", "四五六", "七" } },
        { "line breaks start new lines", "a\n\nb", 100, LineBreakMode::WordWrap, { "a", "", "b" } },
        { "spaces at a wrap vanish", "aaaa    bbbb", 30, LineBreakMode::TailTruncation, { "aaaa", "bbbb" } },
    };
    for (const auto& c : cases) {
        auto lines = TextMetrics::wrap(c.text, font, c.width, c.mode);
        std::vector<std::string> texts;
        for (const auto& line : lines) {
            texts.push_back(line.text);
            // No line may exceed the width; the 1e-9 allows for rounding.
            EXPECT_LE(line.width, c.width + 1e-9) << c.name;
        }
        EXPECT_EQ(texts, c.lines) << c.name;
        // Wrapping again from where a line begins gives the same lines from there on.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::vector<std::string> rest;
            // line.start is a byte offset into the text, since it feeds substr on the UTF-8
            // string.
            for (const auto& line : TextMetrics::wrap(std::string_view(c.text).substr(lines[k].start), font, c.width, c.mode))
                rest.push_back(line.text);
            EXPECT_EQ(rest, std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(k), texts.end()))
                << c.name << ", from line " << k;
        }
    }
}

TEST(TextMetricsTests, ConstrainedSizeStopsAtTheHeight)
{
    Font font = Font::systemFont(10);
    // Ten CJK characters of 10 points in a 30-point width wrap three to a line, 3, 3, 3 and 1, so
    // four lines.
    std::string text = "一二三四五六七八九十";
    double line = font.lineHeight();
    struct Case {
        double height;
        double expectedHeight;
    } cases[] = {
        { 9999, std::ceil(line * 4) },
        { line * 2, std::ceil(line * 2) },
        { line * 2.5, std::ceil(line * 2) },
        { 1, std::ceil(line) }, // always one line
    };
    for (const auto& c : cases) {
        Size size = TextMetrics::sizeWithFont(text, font, { 30, c.height }, LineBreakMode::WordWrap);
        EXPECT_EQ(size.height, c.expectedHeight) << c.height;
        // Each full line is three characters, exactly 30 points.
        EXPECT_EQ(size.width, 30) << c.height;
    }
    // Narrowing never makes text shorter.
    double previous = 0;
    for (double width = 200; width >= 20; width -= 10) {
        double height = TextMetrics::sizeWithFont("the quick brown fox jumps over the lazy dog", font, { width, 9999 },
            LineBreakMode::WordWrap).height;
        EXPECT_GE(height, previous) << width;
        previous = height;
    }
}

TEST(TextMetricsTests, InvalidUtf8CountsAsReplacementCharacters)
{
    EXPECT_EQ(TextMetrics::decodeUtf8("a\xFF" "b"), (std::u32string { U'a', 0xFFFD, U'b' }));
    // A cut-short three-byte sequence yields one replacement per byte, so two.
    EXPECT_EQ(TextMetrics::decodeUtf8("\xE4\xB8"), (std::u32string { 0xFFFD, 0xFFFD }));
    EXPECT_EQ(TextMetrics::decodeUtf8("\xC0\xAF"), (std::u32string { 0xFFFD, 0xFFFD })); // overlong
    // The round trip covers one-, three- and four-byte sequences.
    EXPECT_EQ(TextMetrics::encodeUtf8(TextMetrics::decodeUtf8("价格 8.5折 😀")), "价格 8.5折 😀");
}
