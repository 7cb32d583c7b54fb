/*
 * Keeps a two-level dictionary (service, then account, then password) in one property-list file,
 * and every access holds one process-wide mutex. Each call reads the whole file again, changes its
 * copy and writes the copy back in full; a store left empty is deleted rather than written. Reads
 * and writes both go through readStore, so the first access that meets a damaged file sets it
 * aside.
 */
#include "platform/kits/Keychain.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"

#include <mutex>
#include <sys/stat.h>

namespace kits {

using foundation::Dictionary;
using foundation::Value;

namespace {

// Held across the whole read-modify-write of every public call, so two threads' updates cannot
// interleave and lose one of them.
std::mutex s_mutex;

// Services to accounts to passwords. A damaged store is set aside beside itself, still readable by the owner
// only, so that the next write does not replace the passwords it may still hold.
Dictionary readStore()
{
    const auto path = Keychain::storePath();
    auto bytes = foundation::Sandbox::readTextFile(path);
    // No file, or no bytes read, gives an empty store and sets nothing aside.
    if (!bytes)
        return {};
    auto value = foundation::PropertyList::decode(*bytes);
    // Bytes that do not decode, or decode to something other than a dictionary, count as damage.
    if (!value || !value->dictionary()) {
        foundation::Sandbox::setAsideDamagedFile(path, foundation::FilePermissions::OwnerOnly);
        return {};
    }
    return *value->dictionary();
}

bool writeStore(const Dictionary& store)
{
    auto path = Keychain::storePath();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return false;
    // The folder is private too, so that not even the file's name shows to others.
    if (::chmod(path.parent_path().c_str(), 0700) != 0)
        return false;
    // Writing an empty store removes the file; removing a file that is already gone is no error,
    // so this returns true.
    if (store.empty()) {
        std::filesystem::remove(path, error);
        return !error;
    }
    auto bytes = foundation::PropertyList::encodeBinary(Value(store));
    return bytes && foundation::Sandbox::writeFileAtomically(path, *bytes, foundation::FilePermissions::OwnerOnly);
}

bool update(std::string_view service, std::string_view account, std::string_view password)
{
    std::lock_guard lock(s_mutex);
    auto store = readStore();
    Dictionary accounts;
    // When the service holds no dictionary, accounts starts empty.
    if (auto* existing = store[service].dictionary())
        accounts = *existing;
    bool had = accounts.contains(account);
    // Deleting an account that is absent returns true without touching the file.
    if (password.empty()) {
        if (!had)
            return true;
        accounts.remove(account);
    } else {
        accounts.set(std::string(account), Value(password));
    }
    // A service left with no accounts is dropped, so an empty store ends up as a deleted file.
    if (accounts.empty())
        store.remove(service);
    else
        store.set(std::string(service), Value(std::move(accounts)));
    return writeStore(store);
}

}

std::filesystem::path Keychain::storePath()
{
    return foundation::Sandbox::home() / "Library" / "Keychains" / "keychain.plist";
}

bool Keychain::setPassword(std::string_view service, std::string_view account, std::string_view password)
{
    return update(service, account, password);
}

std::optional<std::string> Keychain::password(std::string_view service, std::string_view account)
{
    std::lock_guard lock(s_mutex);
    auto store = readStore();
    return store[service][account].asText();
}

bool Keychain::remove(std::string_view service, std::string_view account)
{
    // Removal is an update with an empty password, so an absent item also returns true.
    return update(service, account, {});
}

}
