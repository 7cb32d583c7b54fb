#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The application's preferences: a dictionary of property-list values kept in
// Library/Preferences/<bundle identifier>.plist of the sandbox as a binary property list.
// Changes reach the file (atomically, coalesced) on the next turn of the main run loop, at synchronize(),
// at resetStandard() and when the object dies. A file that is there but damaged is set aside beside it
// (Sandbox::setAsideDamagedFile) and the defaults start empty. Any thread.
class UserDefaults {
public:
    // The shared defaults (always the same object), loaded on first use, and again after resetStandard() or
    // whenever the sandbox home has changed since.
    static UserDefaults& standard();
    // For tests, as a restart: writes pending changes, then forgets the shared values so that the next
    // standard() reads the file again.
    static void resetStandard();
    // Names the preferences file; applies from the next load. Default "com.portal.app".
    static void setBundleIdentifier(std::string identifier);
    static std::string bundleIdentifier();

    // Absent when the key has no value.
    Value objectForKey(std::string_view key) const;
    // Stores a property-list value; an absent value removes the key. Refuses (false, nothing stored) a value
    // that is or holds null or absent.
    bool setObject(Value value, std::string_view key);
    void removeObject(std::string_view key);

    // A text as stored, or a number's "%@" text; nothing for other values.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // A number's or text's value as NSNumber / NSString read it; false or 0 otherwise.
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<Data> dataForKey(std::string_view key) const;
    std::optional<Array> arrayForKey(std::string_view key) const;
    std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
    Dictionary dictionaryRepresentation() const;

    // Writes the file when a change has not reached it yet; true when the file holds the current values.
    bool synchronize();
    // Where the values are kept; empty without a sandbox home.
    std::filesystem::path path() const;

    // Defaults kept in the file at `path` (in memory only when empty), read now.
    explicit UserDefaults(std::filesystem::path path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    bool writeLocked();
    void scheduleWrite();

    mutable std::mutex m_mutex;
    std::filesystem::path m_path;
    Dictionary m_values;
    bool m_dirty = false;
    // Lets a write posted to the main loop notice that this object is gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}
