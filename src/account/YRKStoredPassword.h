#pragma once

#include <string>

// The auto-login password: one item of the keychain, never a user default. Main thread.
class YRKStoredPassword {
public:
    static constexpr const char* service = "YRKUsercenter";
    static constexpr const char* account = "autologin";
    // The user-defaults key where earlier versions kept the password in clear.
    static constexpr const char* legacyKey = "userpassword";

    // The stored password, empty when there is none. A non-empty legacy value is first moved into the keychain
    // and its key set to the empty text.
    static std::string password();
    // Stores the password; the empty text removes the item.
    static void setPassword(const std::string& password);
};
