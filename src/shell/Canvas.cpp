/*
 * Draws shapes into a row-major RGBA byte buffer, four bytes per pixel, that is filled with the
 * background colour at construction. Each shape reduces to fillWhere: take a bounding box clipped
 * to the canvas, test every pixel centre inside it, and source-over blend the colour into each
 * pixel that passes. The gradient instead blends row by row. image wraps the finished buffer.
 */
#include "shell/Canvas.h"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5, which rounds to 128.
std::uint8_t channel(double value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

double distanceToSegment(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double lengthSquared = dx * dx + dy * dy;
    // t is the point's projection along the segment, clamped to its ends so strokes get round
    // caps; a zero-length segment measures to its single point.
    double t = lengthSquared > 0 ? ((px - x1) * dx + (py - y1) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

}

Canvas::Canvas(int width, int height, const graphics::Color& background)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * height * 4)
{
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = channel(background.redComponent());
        m_pixels[i + 1] = channel(background.greenComponent());
        m_pixels[i + 2] = channel(background.blueComponent());
        m_pixels[i + 3] = channel(background.alpha());
    }
}

void Canvas::blend(int x, int y, const graphics::Color& color)
{
    // No bounds check here; fillWhere clips to the canvas and the gradient only visits pixels
    // inside it.
    std::uint8_t* pixel = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    const double sourceAlpha = std::clamp(color.alpha(), 0.0, 1.0);
    const double destinationAlpha = pixel[3] / 255.0;
    // Source-over with straight, unpremultiplied colour: half-opaque red over opaque white gives
    // alpha 1, red (0.5 + 0.5)/1 = 1 and green (0 + 0.5)/1, stored as 128.
    const double alpha = sourceAlpha + destinationAlpha * (1 - sourceAlpha);
    // Both colours are fully transparent: zeroing the pixel avoids dividing by a zero alpha.
    if (alpha <= 0) {
        pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        return;
    }
    const auto mix = [&](double source, std::uint8_t destination) {
        return channel((source * sourceAlpha + destination / 255.0 * destinationAlpha * (1 - sourceAlpha)) / alpha);
    };
    pixel[0] = mix(color.redComponent(), pixel[0]);
    pixel[1] = mix(color.greenComponent(), pixel[1]);
    pixel[2] = mix(color.blueComponent(), pixel[2]);
    pixel[3] = channel(alpha);
}

template<typename Inside>
void Canvas::fillWhere(double minX, double minY, double maxX, double maxY, const graphics::Color& color, Inside inside)
{
    // Floor and ceil make sure every pixel the shape touches is tested, then the box is clipped: a
    // rect at x 1.2 with width 2 tests columns 1 to 3, and only the centres 1.5 and 2.5 fall
    // inside.
    const int left = std::max(0, static_cast<int>(std::floor(minX)));
    const int top = std::max(0, static_cast<int>(std::floor(minY)));
    const int right = std::min(m_width, static_cast<int>(std::ceil(maxX)));
    const int bottom = std::min(m_height, static_cast<int>(std::ceil(maxY)));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (inside(x + 0.5, y + 0.5))
                blend(x, y, color);
        }
    }
}

void Canvas::fillRect(double x, double y, double width, double height, const graphics::Color& color)
{
    fillWhere(x, y, x + width, y + height, color, [&](double px, double py) {
        return px >= x && px < x + width && py >= y && py < y + height;
    });
}

void Canvas::fillRoundedRect(double x, double y, double width, double height, double radius, const graphics::Color& color)
{
    // The radius is at most half of each side, so the corner circles never overlap.
    radius = std::min({ radius, width / 2, height / 2 });
    fillWhere(x, y, x + width, y + height, color, [&](double px, double py) {
        if (px < x || px >= x + width || py < y || py >= y + height)
            return false;
        // This is the nearest point of the rectangle shrunk by the radius; a centre within radius
        // of it is inside, which rounds only the corners.
        const double cx = std::clamp(px, x + radius, x + width - radius);
        const double cy = std::clamp(py, y + radius, y + height - radius);
        return std::hypot(px - cx, py - cy) <= radius;
    });
}

void Canvas::fillEllipse(double centreX, double centreY, double radiusX, double radiusY, const graphics::Color& color)
{
    fillWhere(centreX - radiusX, centreY - radiusY, centreX + radiusX, centreY + radiusY, color, [&](double px, double py) {
        const double nx = (px - centreX) / radiusX;
        const double ny = (py - centreY) / radiusY;
        return nx * nx + ny * ny <= 1;
    });
}

void Canvas::strokeRing(double centreX, double centreY, double radius, double lineWidth, const graphics::Color& color)
{
    const double outer = radius + lineWidth / 2;
    fillWhere(centreX - outer, centreY - outer, centreX + outer, centreY + outer, color, [&](double px, double py) {
        // A band lineWidth wide, centred on the circle of the given radius.
        return std::abs(std::hypot(px - centreX, py - centreY) - radius) <= lineWidth / 2;
    });
}

void Canvas::strokeLine(double x1, double y1, double x2, double y2, double lineWidth, const graphics::Color& color)
{
    const double half = lineWidth / 2;
    fillWhere(std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half, std::max(y1, y2) + half, color,
        [&](double px, double py) { return distanceToSegment(px, py, x1, y1, x2, y2) <= half; });
}

void Canvas::fillVerticalGradient(const graphics::Color& top, const graphics::Color& bottom)
{
    for (int y = 0; y < m_height; ++y) {
        // Row 0 takes top and the last row takes bottom; a one-row canvas takes top alone. Each
        // row is blended over what is already there rather than written in.
        const double t = m_height > 1 ? static_cast<double>(y) / (m_height - 1) : 0;
        const graphics::Color color(top.redComponent() + (bottom.redComponent() - top.redComponent()) * t,
            top.greenComponent() + (bottom.greenComponent() - top.greenComponent()) * t,
            top.blueComponent() + (bottom.blueComponent() - top.blueComponent()) * t,
            top.alpha() + (bottom.alpha() - top.alpha()) * t);
        for (int x = 0; x < m_width; ++x)
            blend(x, y, color);
    }
}

graphics::Image Canvas::image(double scale) const
{
    return graphics::Image(m_width, m_height, m_pixels, scale);
}

}
