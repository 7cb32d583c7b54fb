#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace graphics {

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

// A deterministic text measure good enough for layout: each code point has an advance that depends only on the
// character class and the font (CJK and emoji one em, Latin letters about half an em, bold faces 6% wider).
// Texts are UTF-8; invalid bytes count as U+FFFD. Any thread.
class TextMetrics {
public:
    struct Line {
        std::string text;
        double width = 0;
        // Where the line begins in the wrapped text, in bytes. Wrapping the text from there gives the same lines
        // again, so a text that only grows at its end need not be wrapped from its start.
        std::size_t start = 0;
    };

    static double advance(char32_t codePoint, const Font& font);
    // Width of `text` as one line; line breaks count as nothing.
    static double width(std::string_view text, const Font& font);

    // One line, the way the platform's string sizing measures it: width and height rounded up to whole points.
    static Size sizeWithFont(std::string_view text, const Font& font);
    // Wrapped into `constrained.width` (words move to the next line whole unless a word alone is wider; CJK
    // characters break anywhere; CharacterWrap breaks anywhere), "\n" starts a new line, and at most as many lines
    // as fit in `constrained.height` (always one). The width is that of the widest line kept; both rounded up.
    static Size sizeWithFont(std::string_view text, const Font& font, Size constrained, LineBreakMode mode);

    // The wrapped lines behind sizeWithFont, trailing spaces dropped; maxLines 0 means no limit.
    static std::vector<Line> wrap(std::string_view text, const Font& font, double maxWidth, LineBreakMode mode,
        std::size_t maxLines = 0);

    // Up to whole points, ignoring the dust that summing fractional advances leaves.
    static double roundUp(double value);

    static std::u32string decodeUtf8(std::string_view text);
    static std::string encodeUtf8(std::u32string_view text);
    // True for code points drawn one em wide (CJK, Hangul, full-width forms, emoji).
    static bool isWide(char32_t codePoint);
};

}
