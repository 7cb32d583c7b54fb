#pragma once

#include "platform/graphics/Image.h"

#include <filesystem>
#include <optional>
#include <string>

namespace support {

// Pictures of codes for the reader to scan: black modules on white with a quiet zone, `module` pixels a module.
class CodePicture {
public:
    // A QR code of the UTF-8 text (libqrencode); nothing when the text does not fit one.
    static std::optional<graphics::Image> qr(const std::string& text, int module = 4);
    // An interleaved 2 of 5 bar code of an even number of digits; nothing for anything else.
    static std::optional<graphics::Image> interleaved2of5(const std::string& digits, int module = 3);
    // A plain white picture.
    static graphics::Image blank(int width, int height);
    // Writes the picture as PNG; false when it could not be encoded or written.
    static bool writePng(const graphics::Image& image, const std::filesystem::path& path);
};

}
