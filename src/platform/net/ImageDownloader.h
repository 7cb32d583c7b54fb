#pragma once

#include "platform/graphics/Forward.h"
#include "platform/net/ImageDownloaderDelegate.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace net {

// Loads pictures by address through a memory cache, a disk cache under Library/Caches and the network (views are
// filled by ui::ImageFiller). Downloads and decodes run on background threads; delegates are told on the main run
// loop and held weakly. Concurrent requests for one address share one download. Requests are main-thread only;
// the cache queries work from any thread.
class ImageDownloader {
public:
    static constexpr std::size_t defaultMemoryCapacity = 48 * 1024 * 1024;
    static constexpr double defaultTimeout = 15;

    // `cacheFolderName` is the disk cache's folder below Library/Caches.
    explicit ImageDownloader(std::string cacheFolderName = "ImageCache");
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // The application's downloader.
    static ImageDownloader& shared();

    // The picture for `address` from memory, else from disk (which then also fills memory); nullptr when neither
    // has it. May read the disk.
    graphics::ImagePtr cachedImage(const std::string& address) const;
    // Memory only; never touches the disk.
    graphics::ImagePtr memoryCachedImage(const std::string& address) const;
    void clearMemory();
    void clearDisk();
    void setMemoryCapacity(std::size_t bytes);
    // Pixel bytes the memory cache holds now.
    std::size_t memoryCost() const;
    // Seconds a download may take.
    void setTimeout(double seconds);
    // The disk cache file for `address` (empty without a sandbox home).
    std::filesystem::path diskCachePath(const std::string& address) const;

    // Loads `address` and tells the delegate on a later main-loop turn: didFinishWithImage or didFailWithError.
    void downloadWithURL(const std::string& address, std::weak_ptr<ImageDownloaderDelegate> delegate);
    // Drops every pending answer for the delegate; it hears nothing more of its requests.
    void cancelForDelegate(const ImageDownloaderDelegate* delegate);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}
