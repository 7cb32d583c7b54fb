#pragma once

#include "platform/graphics/Forward.h"
#include "platform/net/Forward.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <string>

namespace ui {

// Fills image views and buttons with pictures by address, asking a net::ImageDownloader for them. Views are held
// weakly and filled on the main run loop; main-thread only.
class ImageFiller {
public:
    explicit ImageFiller(net::ImageDownloader& downloader);
    ~ImageFiller();
    ImageFiller(const ImageFiller&) = delete;
    ImageFiller& operator=(const ImageFiller&) = delete;

    // The application's filler, over net::ImageDownloader::shared().
    static ImageFiller& shared();

    // Shows the picture at `address` in the view: at once when it is in memory, otherwise the placeholder
    // (nullptr clears the picture) until the picture arrives. The view keeps the placeholder when the address is
    // unusable or the load fails, and ignores a picture arriving for an address it no longer wants.
    void setImage(ImageView& view, const std::string& address, graphics::ImagePtr placeholder);
    // The same for a button's image or background image for one state.
    void setImage(Button& button, const std::string& address, graphics::ImagePtr placeholder, ControlState state);
    void setBackgroundImage(Button& button, const std::string& address, graphics::ImagePtr placeholder,
        ControlState state);
    // The view stops waiting for its pending pictures (what it shows stays).
    void cancelImageLoads(const View& view);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}
