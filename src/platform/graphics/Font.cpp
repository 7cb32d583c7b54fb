/*
 * Creates Font values by face name and derives the line height from the header's fixed ascender
 * and descender ratios.
 */
#include "platform/graphics/Font.h"

#include <cassert>
#include <cmath>

namespace graphics {

Font::Font(std::string name, double pointSize)
    : m_name(std::move(name))
    , m_pointSize(pointSize)
    , m_bold(m_name.find("Bold") != std::string::npos)
{
    assert(pointSize >= 0);
}

Font Font::systemFont(double pointSize) { return Font("Helvetica", pointSize); }
Font Font::boldSystemFont(double pointSize) { return Font("Helvetica-Bold", pointSize); }
Font Font::italicSystemFont(double pointSize) { return Font("Helvetica-Oblique", pointSize); }
Font Font::named(std::string name, double pointSize) { return Font(std::move(name), pointSize); }

// Boldness is recomputed from the same name.
Font Font::withSize(double pointSize) const { return Font(m_name, pointSize); }

// Ascender 0.95·size minus descender −0.25·size is 1.2·size: size 13 gives 15.6, and size 17 gives
// 20.4.
double Font::lineHeight() const { return std::round((ascender() - descender()) * 10) / 10; }

}
