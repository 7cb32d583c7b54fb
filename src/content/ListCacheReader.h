#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Reads the rows of a list cache and remembers which file gave them (its inode, size and modification time), so
// that a list still showing them can tell whether reading the file again would give anything else. One per list
// screen, on the main thread.
class ListCacheReader {
public:
    // The list under `key`; nothing when the file is missing or unreadable or the entry absent or empty.
    std::optional<foundation::Array> read(const std::filesystem::path& path, const std::string& key);
    // True when `path` is still the very file the last rows read came from.
    bool unchangedSinceRead(const std::filesystem::path& path) const;

private:
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static std::optional<Stamp> stampOf(const std::filesystem::path& path);

    std::filesystem::path m_path;
    std::optional<Stamp> m_stamp;
};
