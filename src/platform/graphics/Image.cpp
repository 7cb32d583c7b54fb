/*
 * Turns PNG and JPEG bytes into images of packed 8-bit RGBA pixels, row by row with no padding,
 * using libpng's simplified API and libjpeg. It also encodes images back to either format, reads
 * single pixels, and resizes by nearest neighbour. Images loaded by name come from a process-wide
 * cache under a mutex, tied to one bundle directory, and setting the directory empties the cache.
 * The scale, in pixels per point, is 2 for files whose name ends in "@2x". Decoders report failure
 * as nullopt or nullptr; libjpeg's fatal errors return to a setjmp point through jpegErrorExit.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/Sandbox.h"

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include <jpeglib.h>
#include <png.h>

namespace graphics {

namespace {

// Checked on the header, before any pixel is decoded: a small compressed file can claim a picture of hundreds of
// megabytes, and a corrupt header can claim anything.
bool plausibleSize(long long width, long long height)
{
    // The product is taken in long long, so dimensions near the 32-bit limit cannot wrap; a zero
    // or negative side is refused.
    return width > 0 && height > 0 && width * height <= Image::maximumPixels;
}

// manager must stay the first member: libjpeg's err points at it, and jpegErrorExit casts that
// pointer back to the whole JpegError.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default handler calls exit(); ours returns to the caller's setjmp instead.
[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Drops libjpeg's warnings and trace messages.
void jpegSilentMessage(j_common_ptr) { }

struct NamedCache {
    // Guards directory and images.
    std::mutex mutex;
    std::string directory;
    // Keyed by the name as the caller wrote it, so "a" and "a.png" are separate entries.
    std::unordered_map<std::string, ImagePtr> images;
};

NamedCache& namedCache()
{
    static NamedCache* cache = new NamedCache; // never destroyed: background threads may load during exit
    return *cache;
}

}

Image::Image(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, double scale, std::string source)
    : m_pixelWidth(pixelWidth)
    , m_pixelHeight(pixelHeight)
    , m_scale(scale)
    , m_pixels(std::move(rgba))
    , m_source(std::move(source))
{
    assert(pixelWidth >= 0 && pixelHeight >= 0 && scale > 0);
    // The buffer must hold exactly width × height × 4 bytes.
    assert(m_pixels.size() == static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
}

ImagePtr Image::solid(Size points, const Color& color, double scale, std::string source)
{
    // Points times scale, rounded: a width of 10.3 at scale 2 is 21 pixels.
    int width = static_cast<int>(std::lround(points.width * scale));
    int height = static_cast<int>(std::lround(points.height * scale));
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    std::uint8_t rgba[4] = { byte(color.redComponent()), byte(color.greenComponent()), byte(color.blueComponent()), byte(color.alpha()) };
    // A zero size gives an empty buffer, and the loop does not run.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        std::memcpy(&pixels[i], rgba, 4);
    return std::make_shared<const Image>(width, height, std::move(pixels), scale, std::move(source));
}

std::optional<Image> Image::decode(std::span<const std::uint8_t> bytes, double scale, std::string source)
{
    static constexpr std::uint8_t pngSignature[] = { 0x89, 'P', 'N', 'G' };
    // Only the first four bytes of the PNG signature are compared; the JPEG test below checks the
    // start-of-image marker; any other bytes give nullopt.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), pngSignature, 4) == 0)
        return decodePng(bytes, scale, std::move(source));
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return decodeJpeg(bytes, scale, std::move(source));
    return std::nullopt;
}

std::optional<Image> Image::decodePng(std::span<const std::uint8_t> bytes, double scale, std::string source)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header, so the size check below runs before any pixel buffer is allocated.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    if (!plausibleSize(image.width, image.height)) {
        // begin_read allocated libpng state, so it must be released on this early return.
        png_image_free(&image);
        return std::nullopt;
    }
    // Asks libpng to convert any source format to RGBA, so PNG_IMAGE_SIZE is width × height × 4,
    // which matches the constructor's check.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return Image(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels), scale, std::move(source));
}

std::optional<Image> Image::decodeJpeg(std::span<const std::uint8_t> bytes, double scale, std::string source)
{
    if (bytes.empty())
        return std::nullopt;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilentMessage;
    std::vector<std::uint8_t> pixels;
    // Only C frames lie between here and the longjmp; the vector lives in this frame and is destroyed normally.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // The size is checked on the header before the pixel buffer is allocated.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !plausibleSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // The RGBA output gives four bytes per pixel, with alpha set to 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // output_width and output_height are valid only after jpeg_start_decompress.
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    // Each row is decoded straight into its place in the buffer.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // The dimensions are read before the struct is destroyed.
    int width = static_cast<int>(info.output_width);
    int height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    return Image(width, height, std::move(pixels), scale, std::move(source));
}

bool Image::isOpaque() const
{
    // Checks every fourth byte, starting at index 3; an image with no pixels counts as opaque.
    for (std::size_t alpha = 3; alpha < m_pixels.size(); alpha += 4) {
        if (m_pixels[alpha] != 255)
            return false;
    }
    return true;
}

ImagePtr Image::fromFile(const std::string& path)
{
    auto bytes = foundation::Sandbox::readFile(path);
    if (!bytes)
        return nullptr;
    double scale = std::filesystem::path(path).stem().string().ends_with("@2x") ? 2 : 1;
    auto image = decode(*bytes, scale, path);
    if (!image)
        return nullptr;
    return std::make_shared<const Image>(std::move(*image));
}

void Image::setBundleDirectory(std::string directory)
{
    auto& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    cache.directory = std::move(directory);
    // Cached images belong to the old directory, so they are dropped.
    cache.images.clear();
}

std::string Image::bundleDirectory()
{
    auto& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    return cache.directory;
}

ImagePtr Image::named(const std::string& name)
{
    // A name is a file inside the bundle, never a path out of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return nullptr;
    auto& cache = namedCache();
    std::string directory;
    {
        std::lock_guard lock(cache.mutex);
        // A hit returns under the lock; on a miss the directory is copied so that files are read
        // without holding the mutex.
        if (auto it = cache.images.find(name); it != cache.images.end())
            return it->second;
        directory = cache.directory;
    }
    if (directory.empty())
        return nullptr;

    std::filesystem::path file(name);
    std::string extension = file.has_extension() ? file.extension().string() : ".png";
    std::string base = file.has_extension() ? file.stem().string() : name;
    struct Candidate {
        std::string file;
        double scale;
    };
    const Candidate candidates[] = { { base + "@2x" + extension, 2 }, { name, 1 }, { name + ".png", 1 } };
    ImagePtr found;
    // The first candidate that both reads and decodes wins; a file that fails to decode falls
    // through to the next.
    for (const auto& candidate : candidates) {
        auto bytes = foundation::Sandbox::readFile(std::filesystem::path(directory) / candidate.file);
        if (!bytes)
            continue;
        // The source is the requested name, not the file path.
        if (auto image = decode(*bytes, candidate.scale, name)) {
            found = std::make_shared<const Image>(std::move(*image));
            break;
        }
    }
    if (!found)
        return nullptr;
    std::lock_guard lock(cache.mutex);
    // If the directory changed during loading, the image is returned but not cached.
    if (cache.directory != directory)
        return found;
    // try_emplace keeps an entry another thread stored meanwhile, so every caller shares that one
    // image.
    return cache.images.try_emplace(name, found).first->second;
}

std::uint32_t Image::pixelAt(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < m_pixelWidth && y < m_pixelHeight);
    // Packs the pixel as 0xRRGGBBAA: opaque red is 0xFF0000FF.
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_pixelWidth + x) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::optional<std::vector<std::uint8_t>> Image::encodePng() const
{
    // An image with a zero side is not encoded.
    if (m_pixelWidth == 0 || m_pixelHeight == 0)
        return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_pixelWidth);
    image.height = static_cast<png_uint_32>(m_pixelHeight);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call passes a null buffer and only asks libpng for the required size; the second
    // writes, and size then holds the bytes actually used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, m_pixels.data(), 0, nullptr))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, m_pixels.data(), 0, nullptr))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> Image::encodeJpeg(double quality) const
{
    if (m_pixelWidth == 0 || m_pixelHeight == 0)
        return std::nullopt;
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilentMessage;
    // jpeg_mem_dest allocates and grows this buffer with malloc, so it is freed with free on both
    // the success and the error path.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(m_pixelWidth);
    info.image_height = static_cast<JDIMENSION>(m_pixelHeight);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    // jpeg_set_defaults reads in_color_space, so it must be set first.
    jpeg_set_defaults(&info);
    // Quality 0..1 maps to libjpeg's 0..100: 0.85 gives 85.
    jpeg_set_quality(&info, static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(m_pixelWidth) * 4;
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them when compressing.
        JSAMPROW row = const_cast<std::uint8_t*>(m_pixels.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The output is copied out before the compressor and its buffer are released.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

Image Image::resized(int pixelWidth, int pixelHeight) const
{
    assert(pixelWidth >= 0 && pixelHeight >= 0);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    for (int y = 0; y < pixelHeight; ++y) {
        // Nearest neighbour: the source row is y × oldHeight / newHeight, truncated, so halving 4
        // rows picks rows 0 and 2; long long keeps the product from overflowing.
        int sy = static_cast<int>(static_cast<long long>(y) * m_pixelHeight / pixelHeight);
        for (int x = 0; x < pixelWidth; ++x) {
            int sx = static_cast<int>(static_cast<long long>(x) * m_pixelWidth / pixelWidth);
            std::memcpy(&pixels[(static_cast<std::size_t>(y) * pixelWidth + x) * 4],
                &m_pixels[(static_cast<std::size_t>(sy) * m_pixelWidth + sx) * 4], 4);
        }
    }
    // Scale and source are kept, so the size in points changes with the pixel size.
    return Image(pixelWidth, pixelHeight, std::move(pixels), m_scale, m_source);
}

}
