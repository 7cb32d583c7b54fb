#include "QrCode/BusinessCard.h"

#include "platform/foundation/TextUtil.h"

#include <vector>

BusinessCard BusinessCard::fromScannedText(std::string_view text)
{
    const auto fields = foundation::split(text, ";");
    // Labels are counted in characters, not bytes, so that a Chinese label is dropped whole.
    auto field = [&fields](std::size_t index, std::size_t label) {
        return index < fields.size() ? foundation::substringByCodePoints(fields[index], label) : std::string();
    };
    return { field(0, nameLabel), field(3, mobileLabel), field(4, emailLabel), field(7, qqLabel) };
}
