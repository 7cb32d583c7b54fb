/*
 * Keeps one process-wide main bundle directory behind a mutex and resolves resources inside a
 * bundle directory. mainBundle copies the stored path under the lock. pathForResource yields a
 * path only for an existing regular file directly in the directory, and infoDictionary decodes its
 * Info.plist.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <mutex>

namespace foundation {

namespace {

// Function-local statics are built on first use.
std::mutex& mainBundleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& mainBundleStorage()
{
    static std::filesystem::path path;
    return path;
}

}

Bundle Bundle::mainBundle()
{
    std::lock_guard lock(mainBundleMutex());
    return Bundle(mainBundleStorage());
}

void Bundle::setMainBundlePath(std::filesystem::path path)
{
    std::lock_guard lock(mainBundleMutex());
    mainBundleStorage() = std::move(path);
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type) const
{
    // Names with a slash, a dot entry or a NUL are refused, so a lookup never leaves the bundle
    // directory.
    if (m_path.empty() || name.empty() || name == "." || name == "..")
        return std::nullopt;
    std::string fileName(name);
    if (!type.empty())
        fileName.append(".").append(type);
    if (fileName.find('/') != std::string::npos || fileName.find('\0') != std::string::npos)
        return std::nullopt;
    auto path = m_path / fileName;
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into nothing rather than an
    // exception.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    return path.string();
}

Value Bundle::infoDictionary() const
{
    auto path = pathForResource("Info", "plist");
    auto text = path ? Sandbox::readTextFile(*path) : std::nullopt;
    auto value = text ? PropertyList::decode(*text) : std::nullopt;
    // A missing, undecodable or non-dictionary Info.plist yields an empty value.
    if (!value || !value->isDictionary())
        return {};
    return *value;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    return infoDictionary()[key];
}

}
