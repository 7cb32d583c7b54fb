/*
 * Encodes an all-black grey-scale PNG in memory with libpng's simplified API.
 */
#include "support/Pictures.h"

#include <cstring>
#include <vector>

#include <png.h>

namespace support {

std::string blankPng(int width, int height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    png_alloc_size_t size = 0;
    // The first call, given no buffer, only reports the size needed; the second writes, and resize
    // trims to the bytes actually used; failure gives an empty string.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

}
