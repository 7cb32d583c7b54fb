#pragma once

#include "platform/graphics/Forward.h"

#include <cstdint>
#include <span>
#include <string>

namespace net {

// Decodes downloaded PNG or JPEG bytes into a picture whose source is the address it came from; scale 2 when
// the address names an "@2x." picture, else 1. nullptr when the bytes are not a picture. Any thread.
graphics::ImagePtr decodeDownloadedImage(std::span<const std::uint8_t> bytes, const std::string& address);

}
