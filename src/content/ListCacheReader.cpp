#include "content/ListCacheReader.h"

#include "platform/foundation/KeyedArchive.h"

#include <sys/stat.h>

std::optional<ListCacheReader::Stamp> ListCacheReader::stampOf(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return Stamp { static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
        static_cast<std::int64_t>(status.st_mtim.tv_nsec) };
}

std::optional<foundation::Array> ListCacheReader::read(const std::filesystem::path& path, const std::string& key)
{
    // Taken before the read: a file replaced meanwhile only looks changed next time, and is read again then.
    const auto stamp = stampOf(path);
    m_stamp.reset();
    foundation::Value rows;
    if (auto roots = foundation::KeyedArchive::read(path))
        rows = (*roots)[key];
    if (!rows.array() || rows.array()->empty())
        return std::nullopt;
    m_path = path;
    m_stamp = stamp;
    // The archive is gone by now: the rows move out rather than being copied beside it.
    return std::move(rows.mutableArray());
}

bool ListCacheReader::unchangedSinceRead(const std::filesystem::path& path) const
{
    return m_stamp && path == m_path && stampOf(path) == m_stamp;
}
