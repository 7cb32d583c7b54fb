/*
 * Turns downloaded bytes into a shared, immutable picture, taking its scale from the address.
 */
#include "platform/net/ImageDecoding.h"

#include "platform/graphics/Image.h"

namespace net {

graphics::ImagePtr decodeDownloadedImage(std::span<const std::uint8_t> bytes, const std::string& address)
{
    double scale = address.find("@2x.") != std::string::npos ? 2 : 1;
    auto image = graphics::Image::decode(bytes, scale, address);
    if (!image)
        return nullptr;
    return std::make_shared<const graphics::Image>(std::move(*image));
}

}
