#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A folder of read-only resources. The main bundle is process-wide: the launcher sets its folder once before the
// application starts; every member is safe from any thread.
class Bundle {
public:
    explicit Bundle(std::filesystem::path path) : m_path(std::move(path)) { }

    static Bundle mainBundle();
    static void setMainBundlePath(std::filesystem::path path);

    const std::filesystem::path& bundlePath() const { return m_path; }

    // The file "<name>.<type>" (just "<name>" for an empty type) directly inside the bundle, when it exists.
    // Names that would reach outside the folder ("/", "..") find nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;

    // The bundle's "Info.plist" (XML or binary property list) as a dictionary; absent when it is missing or
    // unreadable. Read from the file at every call.
    Value infoDictionary() const;
    // One key of infoDictionary(); absent when there is none.
    Value objectForInfoDictionaryKey(std::string_view key) const;

private:
    std::filesystem::path m_path;
};

}
