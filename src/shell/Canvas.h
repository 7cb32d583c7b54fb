#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// A small RGBA raster for drawing the flat bundle and demo pictures: shapes are filled by pixel centre,
// later shapes paint over earlier ones with source-over blending. Coordinates are pixels.
class Canvas {
public:
    Canvas(int width, int height, const graphics::Color& background = graphics::Color::clear());

    int width() const { return m_width; }
    int height() const { return m_height; }

    void fillRect(double x, double y, double width, double height, const graphics::Color& color);
    void fillRoundedRect(double x, double y, double width, double height, double radius, const graphics::Color& color);
    void fillEllipse(double centreX, double centreY, double radiusX, double radiusY, const graphics::Color& color);
    void strokeRing(double centreX, double centreY, double radius, double lineWidth, const graphics::Color& color);
    // A line with round ends.
    void strokeLine(double x1, double y1, double x2, double y2, double lineWidth, const graphics::Color& color);
    // Vertical blend from `top` to `bottom` over the whole canvas.
    void fillVerticalGradient(const graphics::Color& top, const graphics::Color& bottom);

    graphics::Image image(double scale = 1) const;

private:
    template<typename Inside>
    void fillWhere(double minX, double minY, double maxX, double maxY, const graphics::Color& color, Inside inside);
    void blend(int x, int y, const graphics::Color& color);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

}
