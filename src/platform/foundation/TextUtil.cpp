/*
 * UTF-8 helpers that take string_views and return new strings. Code point positions are found by
 * skipping continuation bytes (10xxxxxx), so each lead byte or stray byte starts a new code point.
 * Trimming decodes whole sequences, and anything malformed decodes as U+FFFD, which is never
 * treated as space.
 */
#include "platform/foundation/TextUtil.h"

#include <charconv>

namespace foundation {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isSpaceCodePoint(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point that starts at `i`; malformed bytes decode as themselves and never match a space.
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, and a sequence that would run past the end falls
    // back to one byte.
    length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > text.size()) {
        length = 1;
        return byte < 0x80 ? byte : 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For example, E3 80 80 gives 0x03, then 0xC0, then 0x3000, the ideographic space.
    char32_t code = byte & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(text[i + k])) {
            length = 1;
            return 0xFFFD;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return code;
}

// Byte offset of code point number `index` (the text's size when it has fewer).
std::size_t offsetOfCodePoint(std::string_view text, std::size_t index)
{
    std::size_t i = 0;
    while (i < text.size() && index > 0) {
        // Steps over the lead byte first, so a stray continuation byte at `i` still counts as one
        // code point.
        ++i;
        while (i < text.size() && isContinuation(text[i]))
            ++i;
        --index;
    }
    return i;
}

} // namespace

std::string trimWhitespaceAndNewlines(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        if (!isSpaceCodePoint(decodeAt(text, begin, length)))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Walks back to the lead byte of the last sequence, but never past `begin`.
        while (start > begin && isContinuation(text[start]))
            --start;
        std::size_t length = 0;
        // The length test rejects a lead byte whose decoded sequence does not end exactly at
        // `end`, so a truncated or malformed tail stops trimming.
        if (!isSpaceCodePoint(decodeAt(text, start, length)) || start + length != end)
            break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    // An empty separator yields the whole text as a single piece.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos)
            break;
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // The remainder is always added, so "a,,b" split on "," gives "a", "", "b", and empty text
    // gives one empty piece.
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::size_t codePointCount(std::string_view text)
{
    std::size_t count = 0;
    // A stray continuation byte adds nothing, while an invalid lead byte counts as one code point.
    for (char c : text)
        count += isContinuation(c) ? 0 : 1;
    return count;
}

std::string prefixByCodePoints(std::string_view text, std::size_t count)
{
    return std::string(text.substr(0, offsetOfCodePoint(text, count)));
}

std::string substringByCodePoints(std::string_view text, std::size_t start, std::size_t length)
{
    const std::size_t begin = offsetOfCodePoint(text, start);
    const std::string_view rest = text.substr(begin);
    // A start past the end gives an empty string, and a length past the end stops at the text's
    // end.
    return std::string(rest.substr(0, offsetOfCodePoint(rest, length)));
}

std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement)
{
    if (target.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(target, start);
        if (found == std::string_view::npos)
            break;
        out.append(text, start, found - start);
        out.append(replacement);
        // Searching resumes after the match in the original text, so matches do not overlap and
        // replacement text is never searched again.
        start = found + target.size();
    }
    out.append(text, start);
    return out;
}

std::string formatFixed(double value, int decimals)
{
    // Room for the largest double written out in full.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars rounds to `decimals` places, so (3.14159, 2) gives "3.14"; a result that does not
    // fit the buffer gives an empty string.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

} // namespace foundation
