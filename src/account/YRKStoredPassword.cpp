/*
 * Keeps the auto-login password in the keychain and moves any clear copy out of the user defaults
 * the first time it is read.
 */
#include "account/YRKStoredPassword.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/Keychain.h"

std::string YRKStoredPassword::password()
{
    auto& defaults = foundation::UserDefaults::standard();
    // An empty legacy value counts as none, so after the migration below later reads go to the
    // keychain.
    auto legacy = defaults.stringForKey(legacyKey);
    if (legacy && !legacy->empty()) {
        // The clear copy goes even if the keychain refuses it: losing auto-login beats keeping the secret in clear.
        if (!kits::Keychain::setPassword(service, account, *legacy))
            foundation::Log::write("stored password: the keychain could not take the password");
        defaults.setObject(foundation::Value(""), legacyKey);
        defaults.synchronize();
        return *legacy;
    }
    // With no keychain item the result is the empty text, the same as no password.
    return kits::Keychain::password(service, account).value_or("");
}

void YRKStoredPassword::setPassword(const std::string& password)
{
    if (!kits::Keychain::setPassword(service, account, password))
        foundation::Log::write("stored password: the keychain could not be written");
}
