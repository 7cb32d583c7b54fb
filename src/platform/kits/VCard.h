#pragma once

#include "platform/kits/AddressBook.h"

#include <optional>
#include <string>
#include <string_view>

namespace kits {

// vCard 3.0 text for an address-book person: CRLF lines folded at 75 octets, text values escaped.
class VCard {
public:
    static std::string encode(const AddressBookPerson& person);
    // The person of the first card in the text; nothing when there is no complete card.
    static std::optional<AddressBookPerson> decode(std::string_view text);
};

}
