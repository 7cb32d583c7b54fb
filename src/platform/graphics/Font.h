#pragma once

#include <string>

namespace graphics {

// A font by name and point size. Only the metrics matter here: every font shares one width model (TextMetrics),
// bold faces are wider. A plain value, any thread.
class Font {
public:
    Font() = default;
    Font(std::string name, double pointSize);

    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);
    static Font italicSystemFont(double pointSize);
    // Any face name ("Helvetica-Bold", "Arial", "TrebuchetMS-Bold"); a name with "Bold" is a bold face.
    static Font named(std::string name, double pointSize);

    const std::string& name() const { return m_name; }
    double pointSize() const { return m_pointSize; }
    bool isBold() const { return m_bold; }
    Font withSize(double pointSize) const;

    double ascender() const { return m_pointSize * 0.95; }
    double descender() const { return -m_pointSize * 0.25; }
    // Height of one line of text: ascender − descender, rounded to a tenth of a point.
    double lineHeight() const;
    // The platform's old name for the line height.
    double leading() const { return lineHeight(); }

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string m_name = "Helvetica";
    double m_pointSize = 17;
    bool m_bold = false;
};

}
