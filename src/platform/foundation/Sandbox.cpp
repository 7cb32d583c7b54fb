/*
 * Keeps one process-wide home path behind a mutex and builds the standard folders from it, and
 * gives file helpers that work on any path. An atomic write goes through a temporary file created
 * by mkstemp beside the target. That file gets its mode set, is written in full, is optionally
 * fsynced and is then renamed over the target, with the folder fsynced after the rename when
 * flushing. Temporary files left by interrupted writes carry a recognisable name, which
 * removeStaleTemporaryFiles matches. Unreadable files are kept under a ".damaged" name by a hard
 * link followed by removal of the original.
 */
#include "platform/foundation/Sandbox.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

std::mutex s_mutex;
std::filesystem::path s_home;

// Loops because write() may accept fewer bytes than asked, and retries a call interrupted by a
// signal before it wrote anything.
bool writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a failure here does not undo the write, so it is not reported.
void syncDirectory(const std::filesystem::path& directory)
{
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// An atomic write of NAME goes through ".NAME.XXXXXX" beside it, the Xs filled in by mkstemp.
constexpr std::string_view temporarySuffix = ".XXXXXX";

std::string temporaryPattern(const std::filesystem::path& path)
{
    return "." + path.filename().string() + std::string(temporarySuffix);
}

// Matches what temporaryPattern and mkstemp produce: a leading dot, at least one name character,
// then a dot and six letters or digits. For example, ".prefs.json.a1B2c3" matches, while
// "prefs.json.a1B2c3" and ".prefs.json" do not.
bool isTemporaryName(std::string_view name)
{
    if (name.size() < 2 + temporarySuffix.size() || name.front() != '.' || name[name.size() - temporarySuffix.size()] != '.')
        return false;
    const std::string_view filled = name.substr(name.size() - temporarySuffix.size() + 1);
    return std::all_of(filled.begin(), filled.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

template<typename Bytes>
std::optional<Bytes> readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::error_code error;
    // Checked after opening because an ifstream can open a directory without failing.
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    Bytes bytes;
    // Sized once from the file, so a large file is not held in a buffer grown to twice its size.
    if (const auto size = std::filesystem::file_size(path, error); !error)
        bytes.reserve(size);
    char buffer[64 * 1024];
    // The gcount() test keeps the final partial chunk, whose short read sets failbit; the break
    // after it stops the loop once the end is reached.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (!in)
            break;
    }
    // Only bad() counts as failure here, since the read at end of file always sets failbit.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

}

bool Sandbox::setHome(const std::filesystem::path& home)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(home, error);
    if (error)
        return false;
    // create_directories reports no error for folders that already exist, so calling this again on
    // the same home succeeds.
    for (auto folder : { "Documents", "Library/Caches", "Library/Preferences" }) {
        std::filesystem::create_directories(absolute / folder, error);
        if (error)
            return false;
    }
    // The lock is taken only to publish the path, so a failure while creating folders leaves the
    // previous home in place.
    std::lock_guard lock(s_mutex);
    s_home = absolute;
    return true;
}

bool Sandbox::hasHome()
{
    std::lock_guard lock(s_mutex);
    return !s_home.empty();
}

std::filesystem::path Sandbox::home()
{
    std::lock_guard lock(s_mutex);
    // Without assertions an unset home comes back empty, and documents(), caches() and
    // preferences() then give paths relative to the working directory.
    assert(!s_home.empty() && "Sandbox::setHome must come first");
    return s_home;
}

std::filesystem::path Sandbox::documents()
{
    return home() / "Documents";
}

std::filesystem::path Sandbox::caches()
{
    return home() / "Library" / "Caches";
}

std::filesystem::path Sandbox::preferences()
{
    return home() / "Library" / "Preferences";
}

bool Sandbox::writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FilePermissions permissions,
    FileDurability durability)
{
    bool flush = durability == FileDurability::Flush;
    if (!path.has_filename())
        return false;
    // A bare file name has an empty parent, so its temporary file goes in the working directory,
    // and that is the folder synced later.
    auto directory = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string pattern = (directory / temporaryPattern(path)).string();
    // mkstemp replaces the Xs in `pattern` in place, so from here on `pattern` holds the real
    // temporary name used by rename and unlink.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // The mode is set explicitly because mkstemp creates the file readable by its owner only,
    // which Standard widens to 0644.
    bool ok = ::fchmod(fd, permissions == FilePermissions::OwnerOnly ? 0600 : 0644) == 0
        && writeAll(fd, bytes.data(), bytes.size())
        && (!flush || ::fsync(fd) == 0);
    // close runs even after an earlier failure so the descriptor is released, and a failing close
    // also fails the write.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(pattern.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(pattern.c_str());
        return false;
    }
    // The folder is synced only after a successful rename, so a power loss cannot bring back the
    // old directory entry once this returns.
    if (flush)
        syncDirectory(directory);
    return true;
}

bool Sandbox::writeFileAtomically(const std::filesystem::path& path, const Data& bytes, FilePermissions permissions,
    FileDurability durability)
{
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        permissions, durability);
}

std::size_t Sandbox::removeStaleTemporaryFiles(std::filesystem::file_time_type before)
{
    // Checked first because home() asserts when no home was set.
    if (!hasHome())
        return 0;
    const auto root = home();
    std::size_t removed = 0;
    std::error_code error;
    // Symbolic links are neither followed nor removed: what they reach is not the home's.
    for (auto it = std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code fileError;
        // A symbolic link to a regular file passes the first test, since that test follows links,
        // so is_symlink excludes it separately.
        if (!it->is_regular_file(fileError) || it->is_symlink(fileError) || !isTemporaryName(it->path().filename().string()))
            continue;
        const auto changed = it->last_write_time(fileError);
        // An unreadable time also skips the file, so only files provably older than `before` are
        // removed.
        if (fileError || changed >= before)
            continue;
        if (std::filesystem::remove(it->path(), fileError))
            ++removed;
    }
    if (removed > 0)
        Log::log("removed ", removed, " temporary files of writes cut short in an earlier run");
    return removed;
}

std::optional<Data> Sandbox::readFile(const std::filesystem::path& path)
{
    return readWhole<Data>(path);
}

std::optional<std::string> Sandbox::readTextFile(const std::filesystem::path& path)
{
    return readWhole<std::string>(path);
}

std::optional<std::filesystem::path> Sandbox::setAsideDamagedFile(const std::filesystem::path& path, FilePermissions permissions)
{
    // Tries "NAME.damaged", then "NAME.damaged-2" up to "NAME.damaged-999", skipping names that
    // exist or cannot be checked.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        auto aside = path;
        aside += attempt == 1 ? ".damaged" : ".damaged-" + std::to_string(attempt);
        std::error_code error;
        if (std::filesystem::exists(aside, error) || error)
            continue;
        // link() never replaces an existing file, so two processes setting aside at once cannot overwrite each
        // other's copy; the original name goes only once the copy is safe.
        if (::link(path.c_str(), aside.c_str()) != 0) {
            // EEXIST means another process took this name after the exists() check, so the next
            // suffix is tried; any other link failure ends the search.
            if (errno == EEXIST)
                continue;
            break;
        }
        if ((permissions == FilePermissions::OwnerOnly && ::chmod(aside.c_str(), 0600) != 0) || ::unlink(path.c_str()) != 0)
            break;
        Log::log("could not read ", path.string(), "; set it aside as ", aside.string(), " and started afresh");
        return aside;
    }
    Log::log("could not read ", path.string(), " and could not set it aside");
    return std::nullopt;
}

}
