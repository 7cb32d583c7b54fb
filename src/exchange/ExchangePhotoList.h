#pragma once

#include "web/WebPictureList.h"

#include <optional>
#include <string>
#include <string_view>

// The photos an exchange-centre page hands over in a "protocol://" address: the rest of the address is
// percent-escaped JSON, {"root": [{"url": …}, …], "curimg": …}. Any thread.
struct ExchangePhotoList {
    static constexpr std::string_view prefix = "protocol://";

    // Each entry's "url" text in order (entries without one are left out), captioned by counter alone.
    WebPictureList pictures;
    // "curimg" when it is a text.
    std::optional<std::string> curimg;
    // The index of the last picture equal to "curimg"; nothing when none is.
    std::optional<int> startIndex;

    static bool isPhotoList(std::string_view address) { return address.starts_with(prefix); }
    // The list `address` carries; empty when what follows the prefix is not a JSON object with a "root" list.
    static ExchangePhotoList read(std::string_view address);
};
