/*
 * Fills image views and button images from addresses through an image downloader. A memory-cached
 * image is set at once. Otherwise the placeholder is set and a Request is stored in `wanted`,
 * keyed by view, slot and state, before the download starts. When the download answers, the
 * Request applies the image only if it is still the entry for its place, so a newer fill or
 * cancelImageLoads, which replace or erase that entry, turn an older download into a no-op. Main
 * thread only.
 */
#include "platform/ui/ImageFiller.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <map>

namespace ui {

namespace {

enum class Slot { ImageView, ButtonImage, ButtonBackground };

// One picture place of one view: an image view's picture, or a button's image or background for a state.
struct SlotKey {
    // Compared by address only; the view itself is reached through Request::view.
    const View* view = nullptr;
    Slot slot = Slot::ImageView;
    ControlState state = ControlState::Normal;
    auto operator<=>(const SlotKey&) const = default;
};

// The casts rely on the slot matching the view type: ImageView comes only from
// setImage(ImageView&), and the button slots come only from the Button overloads.
void apply(View& view, const SlotKey& key, graphics::ImagePtr image)
{
    switch (key.slot) {
    case Slot::ImageView:
        static_cast<ImageView&>(view).setImage(std::move(image));
        break;
    case Slot::ButtonImage:
        static_cast<Button&>(view).setImage(std::move(image), key.state);
        break;
    case Slot::ButtonBackground:
        static_cast<Button&>(view).setBackgroundImage(std::move(image), key.state);
        break;
    }
}

}

struct ImageFiller::Impl : std::enable_shared_from_this<Impl> {
    // What one place waits for. The downloader holds it weakly, so a place given another address or cancelled
    // drops its request simply by letting it go.
    struct Request : net::ImageDownloaderDelegate {
        std::weak_ptr<Impl> filler;
        SlotKey key;
        std::weak_ptr<View> view;

        void didFinishWithImage(const std::string&, const graphics::ImagePtr& image) override
        {
            auto strong = view.lock();
            // end() runs first, so the entry is cleared even when the view is gone.
            if (end() && strong)
                apply(*strong, key, image);
        }
        // A failed download leaves the placeholder in place.
        void didFailWithError(const std::string&, const net::ImageDownloadError&) override { end(); }

        // Whether this is still what its place waits for; it stops being so now.
        bool end()
        {
            auto owner = filler.lock();
            if (!owner)
                return false;
            auto found = owner->wanted.find(key);
            // A different Request under the key means a newer fill took the place, so the stale
            // result is dropped.
            if (found == owner->wanted.end() || found->second.get() != this)
                return false;
            owner->wanted.erase(found);
            return true;
        }
    };

    explicit Impl(net::ImageDownloader& downloader)
        : downloader(downloader)
    {
    }

    void fill(View& view, Slot slot, ControlState state, const std::string& address, graphics::ImagePtr placeholder)
    {
        foundation::RunLoop::assertMainThread();
        SlotKey key { &view, slot, state };
        if (auto image = downloader.memoryCachedImage(address)) {
            // Dropping any pending request keeps an older download from overwriting this image
            // later.
            wanted.erase(key);
            apply(view, key, std::move(image));
            return;
        }
        apply(view, key, std::move(placeholder));
        auto request = std::make_shared<Request>();
        request->filler = weak_from_this();
        request->key = key;
        request->view = view.weak_from_this();
        // Stored before the download starts, so a callback made from inside downloadWithURL
        // already finds its entry.
        wanted[key] = request;
        downloader.downloadWithURL(address, request);
    }

    net::ImageDownloader& downloader;
    std::map<SlotKey, std::shared_ptr<Request>> wanted;
};

// The Impl is shared so that Requests can watch its lifetime through weak pointers; the downloader
// is held by reference.
ImageFiller::ImageFiller(net::ImageDownloader& downloader)
    : m_impl(std::make_shared<Impl>(downloader))
{
}

ImageFiller::~ImageFiller() = default;

ImageFiller& ImageFiller::shared()
{
    static foundation::NoDestructor<ImageFiller> filler(net::ImageDownloader::shared());
    return filler.get();
}

void ImageFiller::setImage(ImageView& view, const std::string& address, graphics::ImagePtr placeholder)
{
    m_impl->fill(view, Slot::ImageView, ControlState::Normal, address, std::move(placeholder));
}

void ImageFiller::setImage(Button& button, const std::string& address, graphics::ImagePtr placeholder,
    ControlState state)
{
    m_impl->fill(button, Slot::ButtonImage, state, address, std::move(placeholder));
}

void ImageFiller::setBackgroundImage(Button& button, const std::string& address, graphics::ImagePtr placeholder,
    ControlState state)
{
    m_impl->fill(button, Slot::ButtonBackground, state, address, std::move(placeholder));
}

void ImageFiller::cancelImageLoads(const View& view)
{
    foundation::RunLoop::assertMainThread();
    // Every slot of the view is dropped, so its downloads then find no entry and apply nothing.
    std::erase_if(m_impl->wanted, [&](const auto& entry) { return entry.first.view == &view; });
}

}
