#pragma once

#include <algorithm>
#include <cmath>

namespace graphics {

// Points are logical units (two pixels each on the phone); plain values, any thread.
struct Point {
    double x = 0;
    double y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
    constexpr Point operator+(const Point& o) const { return { x + o.x, y + o.y }; }
    constexpr Point operator-(const Point& o) const { return { x - o.x, y - o.y }; }
};

struct Size {
    double width = 0;
    double height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// Origin plus size; a negative size is kept as given (callers normalise with standardized()).
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s)
        : origin(o)
        , size(s)
    {
    }
    constexpr Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
    constexpr double minX() const { return std::min(origin.x, origin.x + size.width); }
    constexpr double maxX() const { return std::max(origin.x, origin.x + size.width); }
    constexpr double midX() const { return origin.x + size.width / 2; }
    constexpr double minY() const { return std::min(origin.y, origin.y + size.height); }
    constexpr double maxY() const { return std::max(origin.y, origin.y + size.height); }
    constexpr double midY() const { return origin.y + size.height / 2; }
    constexpr Point center() const { return { midX(), midY() }; }
    constexpr bool isEmpty() const { return size.width == 0 || size.height == 0; }

    constexpr Rect standardized() const { return { minX(), minY(), maxX() - minX(), maxY() - minY() }; }
    constexpr Rect offsetBy(double dx, double dy) const { return { origin.x + dx, origin.y + dy, size.width, size.height }; }
    // Shrinks each side by dx / dy (grows for negative values).
    constexpr Rect insetBy(double dx, double dy) const
    {
        return { origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy };
    }
    constexpr Rect inset(const EdgeInsets& i) const
    {
        return { origin.x + i.left, origin.y + i.top, size.width - i.left - i.right, size.height - i.top - i.bottom };
    }
    // Half-open as the platform's: a point on the max edge is outside.
    constexpr bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    constexpr bool contains(const Rect& r) const
    {
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    constexpr bool intersects(const Rect& r) const
    {
        return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() && minY() < r.maxY();
    }
    // An empty rectangle (origin and size zero) when they do not meet.
    constexpr Rect intersection(const Rect& r) const
    {
        if (!intersects(r))
            return {};
        double x0 = std::max(minX(), r.minX());
        double y0 = std::max(minY(), r.minY());
        return { x0, y0, std::min(maxX(), r.maxX()) - x0, std::min(maxY(), r.maxY()) - y0 };
    }
    // The union ignores empty rectangles, as the platform's does.
    constexpr Rect united(const Rect& r) const
    {
        if (isEmpty())
            return r.standardized();
        if (r.isEmpty())
            return standardized();
        double x0 = std::min(minX(), r.minX());
        double y0 = std::min(minY(), r.minY());
        return { x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0 };
    }
    // The smallest rectangle on whole points that holds this one.
    Rect integral() const
    {
        Rect s = standardized();
        double x0 = std::floor(s.minX());
        double y0 = std::floor(s.minY());
        return { x0, y0, std::ceil(s.maxX()) - x0, std::ceil(s.maxY()) - y0 };
    }
};

// A 2-D affine transform [a b 0; c d 0; tx ty 1] applied to row vectors, as the platform's.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform makeScale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static constexpr AffineTransform makeTranslation(double x, double y) { return { 1, 0, 0, 1, x, y }; }
    static AffineTransform makeRotation(double radians)
    {
        double c = std::cos(radians), s = std::sin(radians);
        return { c, s, -s, c, 0, 0 };
    }

    constexpr bool isIdentity() const { return *this == AffineTransform {}; }
    // this followed by t.
    constexpr AffineTransform concat(const AffineTransform& t) const
    {
        return { a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty };
    }
    // The inverse; a singular transform is returned unchanged, as the platform does.
    constexpr AffineTransform inverted() const
    {
        double det = a * d - b * c;
        if (det == 0)
            return *this;
        return { d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det };
    }
    constexpr Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The bounding box of the transformed corners.
    constexpr Rect apply(const Rect& r) const
    {
        Point p[4] = { apply(Point { r.minX(), r.minY() }), apply(Point { r.maxX(), r.minY() }),
            apply(Point { r.minX(), r.maxY() }), apply(Point { r.maxX(), r.maxY() }) };
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const auto& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return { x0, y0, x1 - x0, y1 - y0 };
    }
};

}
