#pragma once

#include "platform/graphics/Forward.h"

#include <string>

namespace graphics {

// An RGBA colour with components in 0..1, or a pattern made from a picture; a plain value, any thread.
class Color {
public:
    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1)
        : m_red(red)
        , m_green(green)
        , m_blue(blue)
        , m_alpha(alpha)
    {
    }

    // Components 0..255, alpha 0..1.
    static Color fromRGB(double red, double green, double blue, double alpha = 1);
    static Color fromWhite(double white, double alpha = 1);
    // A colour that tiles `image`; it draws as its picture and describes itself by the picture's source.
    static Color patternImage(ImagePtr image);

    static Color black();
    static Color darkGray();
    static Color lightGray();
    static Color white();
    static Color gray();
    static Color red();
    static Color green();
    static Color blue();
    static Color cyan();
    static Color yellow();
    static Color magenta();
    static Color orange();
    static Color purple();
    static Color brown();
    static Color clear();
    // The light grey-blue behind grouped tables.
    static Color groupTableViewBackground();

    double redComponent() const { return m_red; }
    double greenComponent() const { return m_green; }
    double blueComponent() const { return m_blue; }
    double alpha() const { return m_alpha; }
    const ImagePtr& pattern() const { return m_pattern; }

    Color withAlpha(double alpha) const;
    // "#RRGGBBAA", or "pattern(<source>)" for a pattern colour.
    std::string describe() const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    double m_alpha = 0;
    ImagePtr m_pattern;
};

}
