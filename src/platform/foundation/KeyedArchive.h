#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Keyed archives in the platform archiver's binary property-list layout ("$archiver", "$top", "$objects"),
// holding named root objects made of property-list values and nulls (archived as NSNull).
// Reading never trusts the bytes: anything that is not such an archive reads as nothing.
class KeyedArchive {
public:
    // The archive bytes of the root objects (root key to value); nothing when a value holds absent.
    static std::optional<std::string> encode(const Dictionary& roots);
    // The root objects of archive bytes; nothing for a missing, truncated, foreign or inconsistent archive.
    static std::optional<Dictionary> decode(std::string_view bytes);

    // Writes the archive to `path` atomically; false when it cannot be encoded or written.
    static bool write(const Dictionary& roots, const std::filesystem::path& path);
    // The root objects of the archive at `path`; nothing when it cannot be read or decoded.
    static std::optional<Dictionary> read(const std::filesystem::path& path);

    // The single-object form, kept under the root key "root".
    static bool archiveRootObject(const Value& object, const std::filesystem::path& path);
    // The object archived under "root"; absent when there is none.
    static Value unarchiveObjectWithFile(const std::filesystem::path& path);
};

}
