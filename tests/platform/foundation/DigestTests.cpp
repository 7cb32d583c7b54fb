/*
 * Checks the digest helpers against fixed results. md5Hex is tried on empty, ASCII, multi-byte
 * UTF-8 and zero-byte input, and base64 is checked both ways, including rejection of malformed
 * text.
 */
#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

using namespace foundation;

TEST(DigestTests, Md5GivesLowerCaseHex)
{
    const struct {
        std::string input;
        const char* expected;
    } cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
        { "中文", "a7bac2239fcdcb3a067903d8077c4a07" },
        { std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5Hex(c.input), c.expected) << c.input;
}

TEST(DigestTests, Base64RoundTripsWithoutLineBreaks)
{
    const struct {
        std::string bytes;
        const char* encoded;
    } cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "user:pass", "dXNlcjpwYXNz" },
        { std::string("\xff\xfe\x00", 3), "//4A" },
    };
    // Each case must encode to the given text and decode back to the same bytes. Padding fills the
    // last group, so one byte, f, ends in two = signs.
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.encoded);
        const auto decoded = base64Decode(c.encoded);
        ASSERT_TRUE(decoded) << c.encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
    }
    // 200 bytes encode to 67 groups of 4, 268 characters, long enough for line wrapping to show.
    // The text must hold no newline, and the Data overload must give the same text.
    const std::string longInput(200, 'x');
    const std::string encoded = base64Encode(longInput);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(base64Encode(Data(longInput.begin(), longInput.end())), encoded);
    auto decoded = base64Decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), longInput);
}

TEST(DigestTests, Base64DecodeRejectsMalformedText)
{
    // Each text is malformed in one way: too little padding, no padding, padding too long, a
    // character outside the alphabet, a space, padding followed by more text, padding at the
    // start, or a trailing newline.
    for (const char* text : { "Zg=", "Zg", "Z===", "Zm9v!A==", "Zm 9v", "Zg==Zg==", "=Zg=", "Zm8=\n" })
        EXPECT_FALSE(base64Decode(text)) << text;
}
