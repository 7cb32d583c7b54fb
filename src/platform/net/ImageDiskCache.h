#pragma once

#include "platform/graphics/Forward.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace net {

// The downloaded picture files, one per address, in a folder under the sandbox's Library/Caches, named by the
// MD5 of the address. The folder is looked up at every use, so a new home or an emptied Caches folder is
// followed. Any thread; without a sandbox home nothing is stored or found.
class ImageDiskCache {
public:
    explicit ImageDiskCache(std::string folderName);

    // The decoded picture, its source set to the address; a file that does not decode is removed and missed.
    graphics::ImagePtr read(const std::string& address) const;
    // Stores the bytes as received, atomically; false when they could not be written.
    bool write(const std::string& address, std::string_view bytes) const;
    void clear() const;

    // Where the file for `address` lives (empty without a home).
    std::filesystem::path pathFor(const std::string& address) const;
    std::filesystem::path folder() const;

private:
    std::string m_folderName;
};

}
