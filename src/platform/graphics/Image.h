#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace graphics {

// Decoded, non-premultiplied RGBA pixels with a scale (1, or 2 for "@2x" pictures) and the source it came from
// (bundle name, file path or address). Immutable once shared (ImagePtr); the factories are thread-safe.
class Image {
public:
    Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, double scale = 1, std::string source = {});

    // A picture filled with one colour, for tests and placeholders.
    static ImagePtr solid(Size points, const Color& color, double scale = 1, std::string source = {});

    // The most pixels a decoded picture may have (4096 × 4096, 64 MB decoded).
    static constexpr long long maximumPixels = 4096LL * 4096;

    // PNG or JPEG bytes, told apart by their signature; nullopt for anything else, corrupt data, or a header that
    // claims more than maximumPixels (refused before decoding).
    static std::optional<Image> decode(std::span<const std::uint8_t> bytes, double scale = 1, std::string source = {});
    static std::optional<Image> decodePng(std::span<const std::uint8_t> bytes, double scale = 1, std::string source = {});
    static std::optional<Image> decodeJpeg(std::span<const std::uint8_t> bytes, double scale = 1, std::string source = {});

    // The picture file at `path` (its source is the path); nullptr when missing or unreadable.
    static ImagePtr fromFile(const std::string& path);

    // Where named() looks; clears the cache of named pictures.
    static void setBundleDirectory(std::string directory);
    static std::string bundleDirectory();
    // A bundle picture: "<base>@2x<ext>" (scale 2), then the name as given, then "<name>.png"; cached by name.
    // The source is the name as asked for. nullptr when none exists.
    static ImagePtr named(const std::string& name);

    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    double scale() const { return m_scale; }
    // Size in points: pixels divided by the scale.
    Size size() const { return { m_pixelWidth / m_scale, m_pixelHeight / m_scale }; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    // RGBA of one pixel, row-major from the top-left.
    std::uint32_t pixelAt(int x, int y) const;
    // Whether every pixel is fully opaque; looks at each pixel, so not for hot paths.
    bool isOpaque() const;
    const std::string& source() const { return m_source; }
    void setSource(std::string source) { m_source = std::move(source); }

    std::optional<std::vector<std::uint8_t>> encodePng() const;
    // quality in 0..1; alpha is dropped.
    std::optional<std::vector<std::uint8_t>> encodeJpeg(double quality) const;

    // Nearest-neighbour resampling to a new pixel size, keeping scale and source.
    Image resized(int pixelWidth, int pixelHeight) const;

private:
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    double m_scale = 1;
    std::vector<std::uint8_t> m_pixels;
    std::string m_source;
};

}
