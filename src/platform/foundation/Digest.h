#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// MD5 of the bytes as 32 lower-case hex digits.
std::string md5Hex(std::string_view bytes);

// Base64 without line breaks.
std::string base64Encode(std::string_view bytes);
std::string base64Encode(const Data& bytes);
// The decoded bytes; nullopt for anything that is not whole, padded Base64 (white space is not skipped).
std::optional<Data> base64Decode(std::string_view text);

} // namespace foundation
