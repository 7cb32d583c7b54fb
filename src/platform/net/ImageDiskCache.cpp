/*
 * Stores downloaded picture bytes as files named by an address hash in a Caches subfolder, and
 * decodes them on read. Each path is rebuilt from folder() on every call. An empty path means
 * there is no sandbox home, which makes read miss, write fail and clear do nothing. Filesystem
 * calls use the error_code overloads, so failures show up as return values instead of exceptions.
 */
#include "platform/net/ImageDiskCache.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDecoding.h"

#include <system_error>

namespace net {

ImageDiskCache::ImageDiskCache(std::string folderName)
    : m_folderName(std::move(folderName))
{
}

std::filesystem::path ImageDiskCache::folder() const
{
    // This empty path is the signal every caller checks for "no home".
    if (!foundation::Sandbox::hasHome())
        return {};
    return foundation::Sandbox::caches() / m_folderName;
}

std::filesystem::path ImageDiskCache::pathFor(const std::string& address) const
{
    auto directory = folder();
    if (directory.empty())
        return {};
    // The MD5 hex digest gives a fixed-length file name, whatever characters the address holds.
    return directory / foundation::md5Hex(address);
}

graphics::ImagePtr ImageDiskCache::read(const std::string& address) const
{
    auto path = pathFor(address);
    if (path.empty())
        return nullptr;
    auto bytes = foundation::Sandbox::readFile(path);
    if (!bytes)
        return nullptr;
    auto image = decodeDownloadedImage({ bytes->data(), bytes->size() }, address);
    // An undecodable file is removed, so the next read misses and a fresh download can write it
    // again; a failed removal is ignored.
    if (!image) {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    return image;
}

bool ImageDiskCache::write(const std::string& address, std::string_view bytes) const
{
    auto path = pathFor(address);
    if (path.empty())
        return false;
    // The folder may have been emptied away since the last write (clearing the caches removes it).
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return false;
    // The bytes are stored as received rather than re-encoded, so read decodes them exactly as a
    // download would.
    return foundation::Sandbox::writeFileAtomically(path, bytes, foundation::FilePermissions::Standard,
        foundation::FileDurability::NoFlush);
}

void ImageDiskCache::clear() const
{
    auto directory = folder();
    if (directory.empty())
        return;
    std::error_code error;
    // This removes the folder itself, which is why write recreates it before every file.
    std::filesystem::remove_all(directory, error);
}

}
