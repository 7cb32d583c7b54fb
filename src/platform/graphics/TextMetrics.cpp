/*
 * Measures and wraps UTF-8 text with fixed per-character advances, with no font files involved.
 * Text is decoded to code points; advance() sums into width(), and wrap() breaks the code points
 * into lines while tracking each line's byte start in the original text. sizeWithFont() turns a
 * height limit into a line count, runs wrap(), and rounds the widest line and total height up. All
 * functions are static and keep no state between calls.
 */
#include "platform/graphics/TextMetrics.h"

#include <cmath>
#include <limits>

namespace graphics {

namespace {

// Tolerance for width and height comparisons, so a piece whose summed advances land a hair past
// the limit still fits.
constexpr double epsilon = 1e-9;

// Rounds up, ignoring the dust that summing fractional advances leaves.
double roundUp(double v) { return std::ceil(v - 1e-7); }

// U+3000 counts as a space for wrapping even though isWide() also covers it, so it measures one em
// but is still a break point.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// One decoded code point and how many bytes it used, so callers can step through the text.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// The code point at byte `i`; an ill-formed sequence is U+FFFD one byte long.
Decoded decodeAt(std::string_view text, std::size_t i)
{
    unsigned char b = static_cast<unsigned char>(text[i]);
    // A stray continuation byte or an invalid lead byte gives length 0, which the check below
    // marks invalid.
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        valid = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
    }
    // Smallest value each length may encode; a smaller value is an overlong form and is rejected.
    // For example, C0 80 decodes to 0, which is below 0x80, so it becomes U+FFFD of length 1, and
    // the 0x80 then becomes another U+FFFD.
    static constexpr char32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (valid && (c < minimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
        valid = false;
    // Falling back to length 1 means decodeUtf8() and the byte cursor in wrap() step over bad
    // input the same way.
    return valid ? Decoded { c, static_cast<std::size_t>(length) } : Decoded { 0xFFFD, 1 };
}

}

// For example, 12.00000001 rounds to 12, but 12.3 rounds to 13.
double TextMetrics::roundUp(double value) { return graphics::roundUp(value); }

bool TextMetrics::isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

double TextMetrics::advance(char32_t c, const Font& font)
{
    double em;
    // Control characters (so "\n" and "\t"), DEL and zero-width space take no width.
    if (c < 0x20 || c == 0x7F || c == 0x200B)
        return 0;
    if (isWide(c))
        return font.pointSize();
    // The lists are checked in order, so 'I', 'M' and 'W' take their list's share rather than the
    // capital-letter 0.67. Example: bold 'A' at 10 points is 0.67 × 10 × 1.06 = 7.102.
    if (c == U' ')
        em = 0.28;
    else if (std::u32string_view(U"iljI.,:;'|!`").find(c) != std::u32string_view::npos)
        em = 0.25;
    else if (std::u32string_view(U"ftr()[]{}\"-/\\").find(c) != std::u32string_view::npos)
        em = 0.33;
    else if (std::u32string_view(U"mwMW@%").find(c) != std::u32string_view::npos)
        em = 0.83;
    else if (c >= U'A' && c <= U'Z')
        em = 0.67;
    else if (c >= U'0' && c <= U'9')
        em = 0.56;
    else if (c < 0x80)
        em = 0.52;
    else
        em = 0.56;
    return em * font.pointSize() * (font.isBold() ? 1.06 : 1.0);
}

double TextMetrics::width(std::string_view text, const Font& font)
{
    double total = 0;
    for (char32_t c : decodeUtf8(text))
        total += advance(c, font);
    return total;
}

Size TextMetrics::sizeWithFont(std::string_view text, const Font& font)
{
    return { roundUp(width(text, font)), roundUp(font.lineHeight()) };
}

Size TextMetrics::sizeWithFont(std::string_view text, const Font& font, Size constrained, LineBreakMode mode)
{
    double lineHeight = font.lineHeight();
    std::size_t maxLines = 1;
    // More than one line is allowed only when the height holds two full lines. With lineHeight 20,
    // a height of 39 gives 1 line and 59 gives floor(2.95) = 2. A height too large for size_t
    // becomes 0 (no limit) instead of overflowing the cast.
    if (lineHeight > 0 && constrained.height >= 2 * lineHeight - epsilon)
        maxLines = constrained.height >= static_cast<double>(std::numeric_limits<std::size_t>::max())
            ? 0
            : static_cast<std::size_t>(std::floor(constrained.height / lineHeight + epsilon));
    auto lines = wrap(text, font, constrained.width, mode, maxLines);
    double widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, line.width);
    // A single character wider than the limit still gets placed on its own line, so the reported
    // width is capped at the constraint.
    widest = std::min(widest, constrained.width);
    return { roundUp(widest), roundUp(lineHeight * static_cast<double>(lines.size())) };
}

std::vector<TextMetrics::Line> TextMetrics::wrap(std::string_view text, const Font& font, double maxWidth,
    LineBreakMode mode, std::size_t maxLines)
{
    std::vector<Line> lines;
    std::u32string codePoints = decodeUtf8(text);
    const bool byCharacter = mode == LineBreakMode::CharacterWrap;

    std::u32string current;
    // Spaces after the last visible character are kept aside in pendingSpaces and pendingCount.
    // They are added only if more text follows on the same line and are cut off in finishLine().
    double currentWidth = 0; // without trailing spaces
    double pendingSpaces = 0; // width of the spaces after the last visible character
    std::size_t pendingCount = 0;
    // The code point where the current line begins, and a cursor that turns code point indexes into byte
    // offsets walking forward only.
    std::size_t lineStart = 0;
    std::size_t cursorIndex = 0;
    std::size_t cursorByte = 0;
    // Only valid because lineStart never moves backwards. It steps with decodeAt() lengths, which
    // match the indexes from decodeUtf8().
    auto byteOffset = [&](std::size_t index) {
        for (; cursorIndex < index; ++cursorIndex)
            cursorByte += decodeAt(text, cursorByte).length;
        return cursorByte;
    };
    // maxLines 0 means the line limit is never reached.
    auto full = [&] { return maxLines != 0 && lines.size() >= maxLines; };
    // `next` is the code point the following line begins at.
    auto finishLine = [&](std::size_t next) {
        // Removes the trailing spaces from the text; currentWidth already excludes them.
        current.resize(current.size() - pendingCount);
        lines.push_back({ encodeUtf8(current), currentWidth, byteOffset(lineStart) });
        lineStart = next;
        current.clear();
        currentWidth = 0;
        pendingSpaces = 0;
        pendingCount = 0;
    };
    // Places one unbreakable piece (a word or one character); a piece wider than a line breaks by characters.
    auto place = [&](std::size_t at, std::u32string_view piece) {
        double pieceWidth = 0;
        for (char32_t c : piece)
            pieceWidth += advance(c, font);
        // When a piece does not fit after existing text, the line ends there and the spaces before
        // the piece are dropped with it.
        if (!current.empty() && currentWidth + pendingSpaces + pieceWidth > maxWidth + epsilon)
            finishLine(at);
        if (full())
            return;
        // The first piece on a line fits only if it fits alone; otherwise the character loop below
        // splits it.
        if (currentWidth + pendingSpaces + pieceWidth <= maxWidth + epsilon) {
            current.append(piece);
            currentWidth += pendingSpaces + pieceWidth;
            pendingSpaces = 0;
            pendingCount = 0;
            return;
        }
        // Splits a piece wider than a line. The first character on a line is always taken, so
        // wrapping progresses even when one character exceeds maxWidth. Example: at 10 points with
        // maxWidth 50, "mmmmmmm" (7 × 8.3) puts six m's on one line and the seventh on the next.
        for (std::size_t k = 0; k < piece.size(); ++k) {
            const char32_t c = piece[k];
            double w = advance(c, font);
            if (!current.empty() && currentWidth + pendingSpaces + w > maxWidth + epsilon) {
                finishLine(at + k);
                if (full())
                    return;
            }
            current.push_back(c);
            currentWidth += pendingSpaces + w;
            pendingSpaces = 0;
            pendingCount = 0;
        }
    };

    bool paragraphStart = true;
    std::size_t i = 0;
    while (i < codePoints.size() && !full()) {
        char32_t c = codePoints[i];
        if (c == U'\n' || c == U'\r') {
            // "\r\n" counts as one break. `i` moves past it before finishLine(), so the next line
            // starts after the break.
            i += (c == U'\r' && i + 1 < codePoints.size() && codePoints[i + 1] == U'\n') ? 2 : 1;
            finishLine(i);
            paragraphStart = true;
            continue;
        }
        if (isSpace(c)) {
            if (paragraphStart) {
                // Indentation at the start of a paragraph is kept; spaces at a wrap point are not.
                current.push_back(c);
                currentWidth += advance(c, font);
            } else if (!current.empty()) {
                current.push_back(c);
                pendingSpaces += advance(c, font);
                ++pendingCount;
            }
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        // A Latin word runs until a space, a line break or a wide character. Each wide character,
        // and with CharacterWrap every character, is its own piece and can break anywhere.
        if (!byCharacter && !isWide(c)) {
            while (end < codePoints.size() && !isSpace(codePoints[end]) && !isWide(codePoints[end])
                && codePoints[end] != U'\n' && codePoints[end] != U'\r')
                ++end;
        }
        place(i, std::u32string_view(codePoints).substr(i, end - i));
        paragraphStart = false;
        i = end;
    }
    // Text ending in "\n" adds no empty last line. The `lines.empty()` branch still gives at least
    // one line, but for empty input that line is removed below, so empty text has no lines and
    // sizeWithFont reports height 0.
    if (!full() && (!current.empty() || lines.empty()))
        finishLine(codePoints.size());
    if (text.empty())
        lines.clear();
    return lines;
}

std::u32string TextMetrics::decodeUtf8(std::string_view text)
{
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded decoded = decodeAt(text, i);
        out.push_back(decoded.codePoint);
        i += decoded.length;
    }
    return out;
}

std::string TextMetrics::encodeUtf8(std::u32string_view text)
{
    std::string out;
    // Every code point needs at least one byte, so this is a lower bound.
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}
