#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// UTF-8 text helpers; positions and lengths count Unicode code points, as the application counts characters.

// Removes white space and line breaks (ASCII and Unicode spaces, U+0085, U+2028, U+2029) from both ends.
std::string trimWhitespaceAndNewlines(std::string_view text);

// The pieces between separators, empty pieces kept; an empty separator gives the whole text.
std::vector<std::string> split(std::string_view text, std::string_view separator);

std::size_t codePointCount(std::string_view text);
// The first `count` code points (all of the text when it is shorter).
std::string prefixByCodePoints(std::string_view text, std::size_t count);
// Up to `length` code points from code point `start`; empty when start lies beyond the end.
std::string substringByCodePoints(std::string_view text, std::size_t start, std::size_t length = std::string_view::npos);

// `value` with exactly `decimals` digits after a '.', whatever the locale ("%.Nf" in the "C" locale).
std::string formatFixed(double value, int decimals);

// Every non-overlapping occurrence of `target`, left to right; an empty target changes nothing.
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);

// The value of one hexadecimal digit (either case); -1 for any other character.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool hasPrefix(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
inline bool hasSuffix(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

} // namespace foundation
