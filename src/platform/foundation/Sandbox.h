#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace foundation {

enum class FilePermissions { Standard, OwnerOnly };
// Flush: the new contents survive a power loss once the write returns. NoFlush: only the all-or-nothing
// replacement is promised, as for caches that can be fetched again (a flush costs milliseconds).
enum class FileDurability { Flush, NoFlush };

// The application's home directory and its standard folders, as std::filesystem::path.
// The home is process-wide; every member is safe from any thread.
class Sandbox {
public:
    // Makes `home` the application's home, creating it with Documents/, Library/Caches/ and Library/Preferences/;
    // false (home unchanged) when the folders cannot be made.
    static bool setHome(const std::filesystem::path& home);
    // True once setHome succeeded.
    static bool hasHome();
    // The home; asserts that one was set.
    static std::filesystem::path home();
    static std::filesystem::path documents();
    static std::filesystem::path caches();
    static std::filesystem::path preferences();

    // Replaces the file at `path` as a whole or not at all: writes a temporary file in the same folder, flushes it
    // to disk unless told not to, and renames it over `path`. The folder must exist. False on any failure, leaving
    // `path` untouched.
    static bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
        FilePermissions permissions = FilePermissions::Standard, FileDurability durability = FileDurability::Flush);
    static bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes,
        FilePermissions permissions = FilePermissions::Standard, FileDurability durability = FileDurability::Flush);
    // Removes, anywhere in the home, the temporary files of atomic writes that were cut short (by a signal or a
    // power loss) and were last changed before `before`, so that a write still going on since then keeps its file.
    // How many went. Any thread; nothing happens without a home.
    static std::size_t removeStaleTemporaryFiles(std::filesystem::file_time_type before);
    // The whole file, or nothing when it cannot be read.
    static std::optional<Data> readFile(const std::filesystem::path& path);
    static std::optional<std::string> readTextFile(const std::filesystem::path& path);
    // Renames a file that could not be read beside itself ("NAME.damaged", then "NAME.damaged-2", ...), so that
    // starting afresh loses nothing, and logs where it went; OwnerOnly makes the kept file readable by its owner
    // only. The new path, or nothing when it could not be moved.
    static std::optional<std::filesystem::path> setAsideDamagedFile(const std::filesystem::path& path,
        FilePermissions permissions = FilePermissions::Standard);
};

}
