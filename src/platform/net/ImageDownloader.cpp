/*
 * Serves pictures by address from a memory cache, then a disk cache, then an HTTP GET, merging
 * concurrent requests for one address into one background load. Each request gets an id, held with
 * its weak delegate in a main-thread map. The loading thread collects the waiting ids under a
 * mutex and posts them to the main run loop, where each id is answered at most once. State lives
 * in a shared Impl that tasks capture by shared pointer, so pending work can outlive the
 * ImageDownloader.
 */
#include "platform/net/ImageDownloader.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoding.h"
#include "platform/net/ImageDiskCache.h"
#include "platform/net/ImageMemoryCache.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace net {

namespace {

struct DelegateRequest {
    std::weak_ptr<ImageDownloaderDelegate> delegate;
    // The delegate's raw address, kept so cancelForDelegate can match requests even after the weak
    // pointer has expired.
    const ImageDownloaderDelegate* key = nullptr;
};

struct LoadResult {
    graphics::ImagePtr image;
    // Read only when image is null.
    ImageDownloadError error;
};

// The requests that wait for one address.
using Waiters = std::vector<std::uint64_t>;

bool isLoadable(const std::string& address)
{
    auto url = foundation::Url::create(address);
    if (!url || url->host().empty())
        return false;
    const auto scheme = foundation::asciiLowercased(url->scheme());
    return scheme == "http" || scheme == "https";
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
    // Atomic because setTimeout runs on the caller's thread while fetch reads the value on
    // background threads.
    std::atomic<double> timeout { defaultTimeout };

    // Addresses being loaded. The loading thread takes its waiters out itself, so a load whose answer never
    // reaches the main loop (a reset loop) does not keep later requests waiting forever.
    std::mutex loadsMutex;
    // Maps an address to the ids waiting for it; an entry exists only while its load is in flight,
    // from try_emplace until extract.
    std::unordered_map<std::string, Waiters> loads;

    // Main thread only.
    std::map<std::uint64_t, DelegateRequest> requests;
    // Starts at 1 and only grows, so an id is not reused within one downloader.
    std::uint64_t nextRequest = 1;

    // Adds a waiter for `address`, starting its load unless one runs.
    template<typename AddWaiter>
    void wait(const std::string& address, AddWaiter addWaiter)
    {
        bool start = false;
        {
            std::lock_guard lock(loadsMutex);
            // The caller that inserts the entry starts the load; later callers only join its
            // waiter list.
            auto [entry, inserted] = loads.try_emplace(address);
            addWaiter(entry->second);
            start = inserted;
        }
        if (!start)
            return;
        // The thread captures the Impl by shared pointer, which keeps the caches and maps alive
        // until the thread ends.
        foundation::Thread::detach([self = shared_from_this(), address] {
            auto result = self->fetch(address);
            Waiters waiters;
            {
                std::lock_guard lock(self->loadsMutex);
                // Waiters are taken out before posting, so a request that arrives after this point
                // starts a new load instead of joining one whose answer is already on its way.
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
        // A disk hit also fills memory, so later requests are answered from memory without
        // starting a thread.
        if (auto image = disk.read(address)) {
            memory.put(address, image);
            return { image, {} };
        }
        HttpClient client;
        // A new client for each fetch; the call blocks this background thread until the transfer
        // ends.
        auto result = client.get(address, {}, timeout.load());
        if (!result)
            return { nullptr, { ImageDownloadErrorKind::Transfer, 0, result.error().message } };
        const auto& response = result.response();
        if (!response.isSuccessful()) {
            const int status = response.statusCode();
            return { nullptr, { ImageDownloadErrorKind::HttpStatus, status, "HTTP status " + std::to_string(status) } };
        }
        const auto& body = response.body();
        // The body is decoded before it is stored, so bytes that are not a picture never reach the
        // disk cache.
        auto image = decodeDownloadedImage({ reinterpret_cast<const std::uint8_t*>(body.data()), body.size() }, address);
        if (!image)
            return { nullptr, { ImageDownloadErrorKind::NotAnImage, 0, "the response is not a PNG or JPEG picture" } };
        // A failed disk write is ignored; the picture is still returned and kept in memory.
        disk.write(address, body);
        memory.put(address, image);
        return { image, {} };
    }

    void finish(const std::string& address, const LoadResult& result, const Waiters& waiters)
    {
        for (auto id : waiters)
            deliver(id, address, result);
    }

    void deliver(std::uint64_t id, const std::string& address, const LoadResult& result)
    {
        // An id missing from the map was cancelled or already answered, and is skipped.
        auto found = requests.find(id);
        if (found == requests.end())
            return;
        auto delegate = found->second.delegate.lock();
        // The entry is erased before the delegate is called, so the delegate may start new
        // requests or cancel others from inside its callback.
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
        // Posting keeps answers off the caller's stack, even for cache hits and bad addresses.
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
    // put ignores a null picture, so a disk miss leaves memory unchanged.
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

void ImageDownloader::downloadWithURL(const std::string& address, std::weak_ptr<ImageDownloaderDelegate> delegate)
{
    foundation::RunLoop::assertMainThread();
    auto strong = delegate.lock();
    if (!strong)
        return;
    auto id = m_impl->nextRequest++;
    // The request is registered before any early answer is posted, so cancelForDelegate can still
    // stop it.
    m_impl->requests[id] = { std::move(delegate), strong.get() };
    if (!isLoadable(address)) {
        m_impl->postDelivery(id, address, { nullptr, { ImageDownloadErrorKind::BadAddress, 0, "not an http or https address" } });
        return;
    }
    if (auto image = m_impl->memory.get(address)) {
        m_impl->postDelivery(id, address, { std::move(image), {} });
        return;
    }
    // The lambda runs under loadsMutex and appends this id to the address's waiter list.
    m_impl->wait(address, [id](Waiters& waiters) { waiters.push_back(id); });
}

void ImageDownloader::cancelForDelegate(const ImageDownloaderDelegate* delegate)
{
    foundation::RunLoop::assertMainThread();
    // Matches by pointer only, so every pending request of that delegate is removed; ids still in
    // waiter lists are then skipped by deliver.
    std::erase_if(m_impl->requests, [&](const auto& entry) { return entry.second.key == delegate; });
}

}
