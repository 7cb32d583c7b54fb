/*
 * Builds Color values: from 0–255 channels, from a grey level, from a pattern image, from the
 * fixed named colours, and as alpha variants. It also formats a colour as hex text or as its
 * pattern's source.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace graphics {

Color Color::fromRGB(double red, double green, double blue, double alpha)
{
    // Only the colour channels are scaled: fromRGB(255, 128, 0) gives (1, about 0.502, 0, 1).
    return { red / 255.0, green / 255.0, blue / 255.0, alpha };
}

Color Color::fromWhite(double white, double alpha) { return { white, white, white, alpha }; }

Color Color::patternImage(ImagePtr image)
{
    // Opaque white components; equality still compares the pattern pointer as well.
    Color color(1, 1, 1, 1);
    color.m_pattern = std::move(image);
    return color;
}

Color Color::black() { return { 0, 0, 0 }; }
Color Color::darkGray() { return fromWhite(1.0 / 3); }
Color Color::lightGray() { return fromWhite(2.0 / 3); }
Color Color::white() { return { 1, 1, 1 }; }
Color Color::gray() { return fromWhite(0.5); }
Color Color::red() { return { 1, 0, 0 }; }
Color Color::green() { return { 0, 1, 0 }; }
Color Color::blue() { return { 0, 0, 1 }; }
Color Color::cyan() { return { 0, 1, 1 }; }
Color Color::yellow() { return { 1, 1, 0 }; }
Color Color::magenta() { return { 1, 0, 1 }; }
Color Color::orange() { return { 1, 0.5, 0 }; }
Color Color::purple() { return { 0.5, 0, 0.5 }; }
Color Color::brown() { return { 0.6, 0.4, 0.2 }; }
Color Color::clear() { return { 0, 0, 0, 0 }; }
Color Color::groupTableViewBackground() { return { 0.937, 0.937, 0.957 }; }

Color Color::withAlpha(double alpha) const
{
    // The copy keeps any pattern.
    Color color = *this;
    color.m_alpha = alpha;
    return color;
}

std::string Color::describe() const
{
    // A pattern colour ignores its components here.
    if (m_pattern)
        return "pattern(" + m_pattern->source() + ")";
    // Clamps, then rounds: 0.5 gives lround(127.5) = 128, printed "80"; 1.2 gives FF.
    auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    // Ten chars: '#', eight hex digits and the terminator.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(m_red), byte(m_green), byte(m_blue), byte(m_alpha));
    return text;
}

}
