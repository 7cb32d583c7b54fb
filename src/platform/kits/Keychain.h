#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kits {

// The generic-password store: one password per service and account, kept in Library/Keychains/ of the sandbox
// home in a file only the owner may read or write (folder 0700, file 0600, replaced atomically), never in the
// user defaults. A damaged store is set aside beside itself before the store starts afresh. Needs a sandbox
// home; any thread.
class Keychain {
public:
    // Stores the password for the item; an empty password removes it. False when the store cannot be written.
    static bool setPassword(std::string_view service, std::string_view account, std::string_view password);
    // The item's password; nothing when there is no such item.
    static std::optional<std::string> password(std::string_view service, std::string_view account);
    // Removes the item (true also when there was none); false when the store cannot be written.
    static bool remove(std::string_view service, std::string_view account);

    // The store's file.
    static std::filesystem::path storePath();
};

}
