// Writes the seed frames of fuzz_qr_scanner into a folder: codes drawn as the tests draw them, stored as two size
// bytes and grey pixels. zbar has no coverage instrumentation, so the fuzzer only finds deep paths from seeds like
// these. Each written frame is decoded once to show that it reads.
// Usage: fuzz_qr_seeds FOLDER
#include "platform/kits/QrScanner.h"
#include "support/CodePicture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using support::CodePicture;

namespace {

// Stores one seed frame as a byte for its width less 4, a byte for its height less 4, then one
// grey byte per pixel, and decodes the image once to report what it reads. Returns false on a
// missing or wrongly sized image or a failed write.
bool write(const std::filesystem::path& folder, const std::string& name, const std::optional<graphics::Image>& image)
{
    // The 4 to 256 range keeps each size byte between 0 and 252: a 256-pixel side is stored as
    // 252.
    if (!image || image->pixelWidth() < 4 || image->pixelWidth() > 256 || image->pixelHeight() < 4 || image->pixelHeight() > 256) {
        std::fprintf(stderr, "%s: no frame of 4 to 256 pixels a side\n", name.c_str());
        return false;
    }
    std::string bytes;
    bytes += static_cast<char>(image->pixelWidth() - 4);
    bytes += static_cast<char>(image->pixelHeight() - 4);
    // One byte per pixel, so a 40 by 40 frame makes a file of 2 plus 1600 bytes.
    for (auto grey : kits::QrScanner::greyPixels(*image))
        bytes += static_cast<char>(grey);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close so that a failed flush counts as not written.
    if (!out) {
        std::fprintf(stderr, "%s: not written\n", name.c_str());
        return false;
    }
    // The result is only printed: a frame that reads no code is still kept and reported with 0
    // codes.
    auto symbols = kits::QrScanner().scanImage(*image, 10);
    std::printf("%s: %dx%d, %zu code(s)%s%s\n", name.c_str(), image->pixelWidth(), image->pixelHeight(), symbols.size(),
        symbols.empty() ? "" : ", first: ", symbols.empty() ? "" : symbols.front().data.c_str());
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_qr_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // With an error_code nothing is thrown, and a folder that already exists sets no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    // Results are combined with &= so every seed is still written after one fails, yet the exit
    // code reports the failure.
    bool ok = true;
    ok &= write(folder, "qr-address", CodePicture::qr("http://example.com/news?id=7&x=1", 2));
    ok &= write(folder, "qr-card", CodePicture::qr("NAME:    张三;华信科技;经理;TEL:13800138000;EMAIL:zs@example.com", 2));
    ok &= write(folder, "qr-short-utf8", CodePicture::qr("赵六", 3));
    ok &= write(folder, "qr-latin1", CodePicture::qr("caf\xe9 cr\xe8me", 3));
    ok &= write(folder, "regression-surrogate-bytes", CodePicture::qr("\xed\xa0\x80 x", 3));
    ok &= write(folder, "regression-overlong-bytes", CodePicture::qr("\xe0\x80\xaf\xf0\x80\x80\xaf", 3));
    ok &= write(folder, "qr-digits", CodePicture::qr("4008001234", 4));
    ok &= write(folder, "qr-one-pixel-modules", CodePicture::qr("A", 1));
    ok &= write(folder, "qr-large", CodePicture::qr(std::string(120, 'x'), 2));
    ok &= write(folder, "i25", CodePicture::interleaved2of5("12345670", 2));
    ok &= write(folder, "blank", CodePicture::blank(16, 16));
    return ok ? 0 : 1;
}
