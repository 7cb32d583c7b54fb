/*
 * Produces black-on-white test images of a QR code, made with libqrencode, and of an interleaved 2
 * of 5 bar code. Both encoders reduce their code to a grid of booleans and hand it to draw. draw
 * scales each module to `module` pixels and adds a white quiet zone around the grid in an RGBA
 * buffer. blank gives a plain white image, and writePng saves any image as PNG through the
 * sandbox's atomic file write.
 */
#include "support/CodePicture.h"

#include "platform/foundation/Sandbox.h"

#include <qrencode.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace support {

namespace {

// Rows of module colours (true: black) drawn with a quiet zone of `quiet` modules.
graphics::Image draw(const std::vector<std::vector<bool>>& rows, int module, int quiet)
{
    // For example, a 21-module QR code with quiet 4 and module 4 is (21+8)*4 = 116 pixels on each
    // side.
    int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    int width = (columns + 2 * quiet) * module;
    int height = (static_cast<int>(rows.size()) + 2 * quiet) * module;
    // Every byte, alpha included, starts at 0xff, so only black pixels need writing.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0xff);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel coordinates become module coordinates shifted by the quiet zone; a negative or
            // too-large value falls in the margin and stays white.
            int row = y / module - quiet;
            int column = x / module - quiet;
            bool black = row >= 0 && column >= 0 && row < static_cast<int>(rows.size()) && column < columns
                && rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (black) {
                auto at = (static_cast<std::size_t>(y) * width + x) * 4;
                rgba[at] = rgba[at + 1] = rgba[at + 2] = 0;
            }
        }
    }
    return graphics::Image(width, height, std::move(rgba));
}

}

std::optional<graphics::Image> CodePicture::qr(const std::string& text, int module)
{
    // Version 0 lets libqrencode pick the smallest version that fits, at error-correction level M;
    // the unique_ptr releases the code with QRcode_free on every return path.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        return std::nullopt;
    std::vector<std::vector<bool>> rows(static_cast<std::size_t>(code->width), std::vector<bool>(static_cast<std::size_t>(code->width)));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = code->data[y * code->width + x] & 1;
    return draw(rows, module, 4);
}

std::optional<graphics::Image> CodePicture::interleaved2of5(const std::string& digits, int module)
{
    // Narrow (false) and wide (true) elements of each digit.
    static const char* const patterns[] = { "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn" };
    // Digits are encoded in pairs, so an empty or odd-length string cannot be drawn.
    if (digits.empty() || digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<bool> line;
    // A wide element is three modules and a narrow one is one; `black` selects a bar or a space.
    auto element = [&line](bool black, bool wide) { line.insert(line.end(), wide ? 3 : 1, black); };
    // Start pattern: narrow bar, narrow space, narrow bar, narrow space.
    for (int i = 0; i < 4; ++i)
        element(i % 2 == 0, false);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (digits[i] < '0' || digits[i] > '9' || digits[i + 1] < '0' || digits[i + 1] > '9')
            return std::nullopt;
        // The first digit of each pair sets the five bars and the second sets the five spaces,
        // interleaved bar then space. Each digit takes 2*3+3 = 9 modules, so "12" gives 4 + 18 + 5
        // = 27 modules, or (27+20)*3 = 141 pixels wide at module 3.
        const char* bars = patterns[digits[i] - '0'];
        const char* spaces = patterns[digits[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            element(true, bars[k] == 'w');
            element(false, spaces[k] == 'w');
        }
    }
    // Stop pattern: wide bar, narrow space, narrow bar.
    element(true, true);
    element(false, false);
    element(true, false);
    // Twenty copies of the single line make the bars 20 modules tall, drawn with a quiet zone of
    // 10 modules.
    std::vector<std::vector<bool>> rows(20, line);
    return draw(rows, module, 10);
}

graphics::Image CodePicture::blank(int width, int height)
{
    return graphics::Image(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0xff));
}

bool CodePicture::writePng(const graphics::Image& image, const std::filesystem::path& path)
{
    auto png = image.encodePng();
    return png && foundation::Sandbox::writeFileAtomically(path, *png);
}

}
