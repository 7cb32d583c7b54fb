#pragma once

#include "platform/graphics/Forward.h"
#include "platform/net/ImageDownloaderDelegate.h"
#include "platform/ui/Forward.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace net {

// Loads pictures by address through a memory cache, a disk cache under Library/Caches and the network, and fills
// image views and buttons with them. Downloads and decodes run on background threads; views and delegates are
// told on the main run loop. Concurrent requests for one address share one download. Views and delegates are
// held weakly. Fills and delegate requests are main-thread only; the cache queries work from any thread.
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

    // Shows the picture at `address` in the view: at once when it is in memory, otherwise the placeholder
    // (nullptr clears the picture) until the picture arrives. The view keeps the placeholder when the address is
    // unusable or the load fails, and ignores a picture arriving for an address it no longer wants.
    void setImage(ui::ImageView& view, const std::string& address, graphics::ImagePtr placeholder);
    // The same for a button's image or background image for one state.
    void setImage(ui::Button& button, const std::string& address, graphics::ImagePtr placeholder, ui::ControlState state);
    void setBackgroundImage(ui::Button& button, const std::string& address, graphics::ImagePtr placeholder,
        ui::ControlState state);
    // The view stops waiting for its pending pictures (what it shows stays).
    void cancelImageLoads(const ui::View& view);

    // Loads `address` and tells the delegate on a later main-loop turn: didFinishWithImage or didFailWithError.
    void downloadWithURL(const std::string& address, std::weak_ptr<ImageDownloaderDelegate> delegate);
    // Drops every pending answer for the delegate; it hears nothing more of its requests.
    void cancelForDelegate(const ImageDownloaderDelegate* delegate);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}
