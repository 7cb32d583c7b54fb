/*
 * Tests Image encoding and decoding through PNG and JPEG, refusal of corrupt or oversized data,
 * lookup of bundle pictures by name with @2x preference and caching, and solid fills and resizing.
 * Helpers build a gradient picture and write bytes to files. A temporary directory is created for
 * each test and removed on destruction.
 */
#include "platform/graphics/Image.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using graphics::Color;
using graphics::Image;
using graphics::Size;

namespace {

// A picture with a gradient so that a codec that mixes up rows or channels shows it.
Image gradient(int width, int height)
{
    // Pixels are RGBA, four bytes each, row by row; red rises with x and green with y, so a
    // swapped row or channel shows. Width and height must be at least 2, or the divisions are by
    // zero.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
            pixels.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
            pixels.push_back(128);
            pixels.push_back(255);
        }
    }
    return Image(width, height, std::move(pixels));
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TempDirectory {
public:
    TempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "imagetests-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the buffer it is given, hence the mutable pattern.data().
        m_path = mkdtemp(pattern.data());
    }
    ~TempDirectory() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}

TEST(ImageTests, PngRoundTripIsExact)
{
    Image original = gradient(33, 17);
    auto bytes = original.encodePng();
    ASSERT_TRUE(bytes);
    auto decoded = Image::decode(*bytes, 2, "g.png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 33);
    EXPECT_EQ(decoded->pixelHeight(), 17);
    // At scale 2, 33 × 17 pixels are 16.5 × 8.5 points.
    EXPECT_EQ(decoded->size(), (Size { 16.5, 8.5 }));
    EXPECT_EQ(decoded->pixels(), original.pixels());
    EXPECT_EQ(decoded->source(), "g.png");
}

TEST(ImageTests, JpegRoundTripKeepsSizeAndPixelsClose)
{
    Image original = gradient(64, 48);
    auto bytes = original.encodeJpeg(0.9);
    ASSERT_TRUE(bytes);
    auto smaller = original.encodeJpeg(0.1);
    ASSERT_TRUE(smaller);
    EXPECT_LT(smaller->size(), bytes->size());

    auto decoded = Image::decode(*bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->pixelWidth(), 64);
    ASSERT_EQ(decoded->pixelHeight(), 48);
    int worst = 0;
    for (std::size_t i = 0; i < original.pixels().size(); ++i)
        worst = std::max(worst, std::abs(int(original.pixels()[i]) - int(decoded->pixels()[i])));
    // JPEG is lossy, so each channel may drift by up to 16 from the original.
    EXPECT_LE(worst, 16);
}

TEST(ImageTests, CorruptDataYieldsNothingWithoutEndingTheProcess)
{
    auto png = *gradient(8, 8).encodePng();
    auto jpeg = *gradient(8, 8).encodeJpeg(0.8);
    auto truncate = [](std::vector<std::uint8_t> bytes, std::size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    auto scramble = [](std::vector<std::uint8_t> bytes, std::size_t from) {
        // Since b × 31 + 7 equal to b would need 30b ≡ -7 mod 256, an even value equal to an odd
        // one, every byte from `from` on changes.
        for (std::size_t i = from; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(bytes[i] * 31 + 7);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "text", { 'h', 'e', 'l', 'l', 'o' } },
        { "png signature only", truncate(png, 8) },
        { "png cut in half", truncate(png, png.size() / 2) },
        { "png with scrambled data", scramble(png, 40) },
        { "jpeg marker only", truncate(jpeg, 3) },
        { "jpeg cut after the header", truncate(jpeg, 200) },
        { "jpeg with scrambled data", scramble(jpeg, 20) },
    };
    // Each case must fail through the general decode and through both format-specific decoders.
    for (const auto& c : cases) {
        EXPECT_FALSE(Image::decode(c.bytes)) << c.name;
        EXPECT_FALSE(Image::decodeJpeg(c.bytes)) << c.name;
        EXPECT_FALSE(Image::decodePng(c.bytes)) << c.name;
    }
}

TEST(ImageTests, PicturesClaimingMoreThanTheirLimitAreRefusedFromTheirHeader)
{
    // A small JPEG whose frame header is made to claim other dimensions; its data then runs short, which a
    // decoder fills in, so only the size check can refuse it.
    const auto small = *gradient(16, 16).encodeJpeg(0.5);
    auto jpegClaiming = [&](int width, int height) {
        std::vector<std::uint8_t> bytes = small;
        for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
            // FF C0 is the JPEG start-of-frame marker; after it come a two-byte length and a
            // precision byte, then height and width, big-endian, at offsets 5 to 8.
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
                bytes[i + 6] = static_cast<std::uint8_t>(height);
                bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
                bytes[i + 8] = static_cast<std::uint8_t>(width);
                break;
            }
        }
        return bytes;
    };
    auto asBytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    } cases[] = {
        { "PNG at the limit", asBytes(support::blankPng(4096, 4096)), true },
        { "PNG a row beyond", asBytes(support::blankPng(4096, 4097)), false },
        { "PNG wider than 4096 but small", asBytes(support::blankPng(5000, 2)), true },
        { "JPEG at the limit", jpegClaiming(4096, 4096), true },
        { "JPEG beyond", jpegClaiming(4097, 4097), false },
        { "JPEG of 8192 x 8192", jpegClaiming(8192, 8192), false },
    };
    // The cases show the limit is on the pixel count, 4096 × 4096, not on either side: 5000 × 2
    // decodes while 4096 × 4097 does not.
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const auto image = Image::decode(c.bytes);
        EXPECT_EQ(image.has_value(), c.decodes) << c.name;
    }
}

TEST(ImageTests, NamedPrefersTheDoubleScalePictureAndCaches)
{
    TempDirectory bundle;
    writeFile(bundle.path() / "back.png", *Image::solid({ 10, 10 }, Color::red())->encodePng());
    // Solid at scale 2 makes 20 × 20 pixels; named picks this file even for "back.png" and reads
    // scale 2, giving 10 × 10 points again.
    writeFile(bundle.path() / "back@2x.png", *Image::solid({ 10, 10 }, Color::blue(), 2)->encodePng());
    writeFile(bundle.path() / "plain.png", *Image::solid({ 6, 4 }, Color::red())->encodePng());
    writeFile(bundle.path() / "photo.jpg", *Image::solid({ 5, 5 }, Color::red())->encodeJpeg(0.8));
    // The bundle directory is cleared at the end so it does not reach later tests.
    Image::setBundleDirectory(bundle.path().string());

    struct Case {
        const char* name;
        double scale;
        Size size;
    } cases[] = {
        { "back.png", 2, { 10, 10 } },
        { "back", 2, { 10, 10 } },
        { "plain.png", 1, { 6, 4 } },
        { "plain", 1, { 6, 4 } },
        { "photo.jpg", 1, { 5, 5 } },
    };
    for (const auto& c : cases) {
        auto image = Image::named(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        EXPECT_EQ(image->size(), c.size) << c.name;
        EXPECT_EQ(image->source(), c.name);
        EXPECT_EQ(Image::named(c.name), image) << "cached " << c.name;
    }
    EXPECT_FALSE(Image::named("missing.png"));
    // A name that climbs out of the bundle with ../ is refused even though it leads back to a real
    // file.
    EXPECT_FALSE(Image::named("../" + bundle.path().filename().string() + "/plain.png"));

    auto fromFile = Image::fromFile((bundle.path() / "back@2x.png").string());
    ASSERT_TRUE(fromFile);
    // The @2x in the file name alone sets scale 2 for fromFile.
    EXPECT_EQ(fromFile->scale(), 2);
    EXPECT_FALSE(Image::fromFile((bundle.path() / "none.png").string()));
    Image::setBundleDirectory({});
    // plain.png was looked up above, yet once the bundle directory is cleared it is no longer
    // found.
    EXPECT_FALSE(Image::named("plain.png"));
}

TEST(ImageTests, SolidAndResizedPixels)
{
    auto image = Image::solid({ 2, 3 }, Color::fromRGB(255, 0, 0, 0.5), 2);
    // 2 × 3 points at scale 2 is 4 × 6 pixels.
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->pixelHeight(), 6);
    // pixelAt packs RGBA as 0xRRGGBBAA, and alpha 0.5 becomes 0x80.
    EXPECT_EQ(image->pixelAt(3, 5), 0xFF000080u);
    Image g = gradient(4, 4);
    Image half = g.resized(2, 2);
    // Halving takes destination pixel 1 from source pixel 2.
    EXPECT_EQ(half.pixelAt(1, 1), g.pixelAt(2, 2));
}
