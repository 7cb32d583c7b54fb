#include "platform/net/ImageDownloader.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoding.h"
#include "platform/net/ImageDiskCache.h"
#include "platform/net/ImageMemoryCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace net {

namespace {

enum class Slot { ImageView, ButtonImage, ButtonBackground };

// One picture place of one view: an image view's picture, or a button's image or background for a state.
struct SlotKey {
    const ui::View* view = nullptr;
    Slot slot = Slot::ImageView;
    ui::ControlState state = ui::ControlState::Normal;
    auto operator<=>(const SlotKey&) const = default;
};

struct Wanted {
    std::weak_ptr<ui::View> view;
    std::string address;
};

struct DelegateRequest {
    std::weak_ptr<ImageDownloaderDelegate> delegate;
    const ImageDownloaderDelegate* key = nullptr;
};

struct LoadResult {
    graphics::ImagePtr image;
    ImageDownloadError error;
};

// Who waits for one address.
struct Waiters {
    std::vector<SlotKey> views;
    std::vector<std::uint64_t> requests;
};

bool isLoadable(const std::string& address)
{
    auto url = foundation::Url::create(address);
    if (!url || url->host().empty())
        return false;
    auto scheme = url->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

void apply(ui::View& view, const SlotKey& key, graphics::ImagePtr image)
{
    switch (key.slot) {
    case Slot::ImageView:
        static_cast<ui::ImageView&>(view).setImage(std::move(image));
        break;
    case Slot::ButtonImage:
        static_cast<ui::Button&>(view).setImage(std::move(image), key.state);
        break;
    case Slot::ButtonBackground:
        static_cast<ui::Button&>(view).setBackgroundImage(std::move(image), key.state);
        break;
    }
}

}

struct ImageDownloader::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(std::string folderName)
        : disk(std::move(folderName))
        , memory(defaultMemoryCapacity)
    {
    }

    ImageDiskCache disk;
    ImageMemoryCache memory;
    std::atomic<double> timeout { defaultTimeout };

    // Addresses being loaded. The loading thread takes its waiters out itself, so a load whose answer never
    // reaches the main loop (a reset loop) does not keep later requests waiting forever.
    std::mutex loadsMutex;
    std::unordered_map<std::string, Waiters> loads;

    // Main thread only.
    std::map<SlotKey, Wanted> wanted;
    std::map<std::uint64_t, DelegateRequest> requests;
    std::uint64_t nextRequest = 1;

    void fill(ui::View& view, Slot slot, ui::ControlState state, const std::string& address, graphics::ImagePtr placeholder)
    {
        foundation::RunLoop::assertMainThread();
        SlotKey key { &view, slot, state };
        if (auto image = memory.get(address)) {
            wanted.erase(key);
            apply(view, key, std::move(image));
            return;
        }
        apply(view, key, std::move(placeholder));
        if (!isLoadable(address)) {
            wanted.erase(key);
            return;
        }
        wanted[key] = { view.weak_from_this(), address };
        wait(address, [&](Waiters& waiters) {
            if (std::find(waiters.views.begin(), waiters.views.end(), key) == waiters.views.end())
                waiters.views.push_back(key);
        });
    }

    // Adds a waiter for `address`, starting its load unless one runs.
    template<typename AddWaiter>
    void wait(const std::string& address, AddWaiter addWaiter)
    {
        bool start = false;
        {
            std::lock_guard lock(loadsMutex);
            auto [entry, inserted] = loads.try_emplace(address);
            addWaiter(entry->second);
            start = inserted;
        }
        if (!start)
            return;
        foundation::Thread::detach([self = shared_from_this(), address] {
            auto result = self->fetch(address);
            Waiters waiters;
            {
                std::lock_guard lock(self->loadsMutex);
                auto node = self->loads.extract(address);
                if (!node.empty())
                    waiters = std::move(node.mapped());
            }
            foundation::RunLoop::main().post([self, address, result = std::move(result), waiters = std::move(waiters)] {
                self->finish(address, result, waiters);
            });
        });
    }

    // Background thread: disk, then network.
    LoadResult fetch(const std::string& address)
    {
        if (auto image = disk.read(address)) {
            memory.put(address, image);
            return { image, {} };
        }
        HttpClient client;
        auto result = client.get(address, {}, timeout.load());
        if (!result)
            return { nullptr, { ImageDownloadErrorKind::Transfer, 0, result.error().message } };
        const auto& response = result.response();
        int status = response.statusCode();
        if (status < 200 || status >= 300)
            return { nullptr, { ImageDownloadErrorKind::HttpStatus, status, "HTTP status " + std::to_string(status) } };
        const auto& body = response.body();
        auto image = decodeDownloadedImage({ reinterpret_cast<const std::uint8_t*>(body.data()), body.size() }, address);
        if (!image)
            return { nullptr, { ImageDownloadErrorKind::NotAnImage, 0, "the response is not a PNG or JPEG picture" } };
        disk.write(address, body);
        memory.put(address, image);
        return { image, {} };
    }

    void finish(const std::string& address, const LoadResult& result, const Waiters& waiters)
    {
        for (const auto& key : waiters.views) {
            auto found = wanted.find(key);
            if (found == wanted.end() || found->second.address != address)
                continue;
            auto view = found->second.view.lock();
            wanted.erase(found);
            if (view && result.image)
                apply(*view, key, result.image);
        }
        for (auto id : waiters.requests)
            deliver(id, address, result);
    }

    void deliver(std::uint64_t id, const std::string& address, const LoadResult& result)
    {
        auto found = requests.find(id);
        if (found == requests.end())
            return;
        auto delegate = found->second.delegate.lock();
        requests.erase(found);
        if (!delegate)
            return;
        if (result.image)
            delegate->didFinishWithImage(address, result.image);
        else
            delegate->didFailWithError(address, result.error);
    }

    void postDelivery(std::uint64_t id, const std::string& address, LoadResult result)
    {
        foundation::RunLoop::main().post([self = shared_from_this(), id, address, result = std::move(result)] {
            self->deliver(id, address, result);
        });
    }
};

ImageDownloader::ImageDownloader(std::string cacheFolderName)
    : m_impl(std::make_shared<Impl>(std::move(cacheFolderName)))
{
}

ImageDownloader::~ImageDownloader() = default;

ImageDownloader& ImageDownloader::shared()
{
    static foundation::NoDestructor<ImageDownloader> downloader;
    return downloader.get();
}

graphics::ImagePtr ImageDownloader::cachedImage(const std::string& address) const
{
    if (auto image = m_impl->memory.get(address))
        return image;
    auto image = m_impl->disk.read(address);
    m_impl->memory.put(address, image);
    return image;
}

graphics::ImagePtr ImageDownloader::memoryCachedImage(const std::string& address) const
{
    return m_impl->memory.get(address);
}

void ImageDownloader::clearMemory()
{
    m_impl->memory.clear();
}

void ImageDownloader::clearDisk()
{
    m_impl->disk.clear();
}

void ImageDownloader::setMemoryCapacity(std::size_t bytes)
{
    m_impl->memory.setCapacity(bytes);
}

std::size_t ImageDownloader::memoryCost() const { return m_impl->memory.cost(); }

void ImageDownloader::setTimeout(double seconds)
{
    m_impl->timeout = seconds;
}

std::filesystem::path ImageDownloader::diskCachePath(const std::string& address) const
{
    return m_impl->disk.pathFor(address);
}

void ImageDownloader::setImage(ui::ImageView& view, const std::string& address, graphics::ImagePtr placeholder)
{
    m_impl->fill(view, Slot::ImageView, ui::ControlState::Normal, address, std::move(placeholder));
}

void ImageDownloader::setImage(ui::Button& button, const std::string& address, graphics::ImagePtr placeholder,
    ui::ControlState state)
{
    m_impl->fill(button, Slot::ButtonImage, state, address, std::move(placeholder));
}

void ImageDownloader::setBackgroundImage(ui::Button& button, const std::string& address, graphics::ImagePtr placeholder,
    ui::ControlState state)
{
    m_impl->fill(button, Slot::ButtonBackground, state, address, std::move(placeholder));
}

void ImageDownloader::cancelImageLoads(const ui::View& view)
{
    foundation::RunLoop::assertMainThread();
    std::erase_if(m_impl->wanted, [&](const auto& entry) { return entry.first.view == &view; });
}

void ImageDownloader::downloadWithURL(const std::string& address, std::weak_ptr<ImageDownloaderDelegate> delegate)
{
    foundation::RunLoop::assertMainThread();
    auto strong = delegate.lock();
    if (!strong)
        return;
    auto id = m_impl->nextRequest++;
    m_impl->requests[id] = { std::move(delegate), strong.get() };
    if (!isLoadable(address)) {
        m_impl->postDelivery(id, address, { nullptr, { ImageDownloadErrorKind::BadAddress, 0, "not an http or https address" } });
        return;
    }
    if (auto image = m_impl->memory.get(address)) {
        m_impl->postDelivery(id, address, { std::move(image), {} });
        return;
    }
    m_impl->wait(address, [id](Waiters& waiters) { waiters.requests.push_back(id); });
}

void ImageDownloader::cancelForDelegate(const ImageDownloaderDelegate* delegate)
{
    foundation::RunLoop::assertMainThread();
    std::erase_if(m_impl->requests, [&](const auto& entry) { return entry.second.key == delegate; });
}

}
