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

// ASCII letters in lower case, every other byte as it is (scheme and host names, keywords).
inline std::string asciiLowercased(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

inline bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

inline bool hasPrefix(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
inline bool hasSuffix(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

} // namespace foundation
