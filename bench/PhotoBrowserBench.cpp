#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "photos/KZPhotoBrowserDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "support/ContentServer.h"
#include "support/Pictures.h"
#include "support/Simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

// Budgets: paging through 200 photos of one megapixel each, the browser's photos hold at most three decoded
// pictures at any time (the peak_decoded counter; cache_peak_mb is the image downloader's memory cache beside
// it), and a page turn costs under 1 ms of the browser's own work beyond decoding (time per iteration of
// photoBrowserPageTurn, whose photos hand over ready pictures).

namespace {

constexpr unsigned photoCount = 200;
constexpr int side = 1000;

// Decoded pictures held by the photos of one run, and the most at any time.
struct Census {
    int held = 0;
    int peak = 0;
    void add()
    {
        ++held;
        peak = std::max(peak, held);
    }
};

// A photo whose "decoding" hands over a ready picture on the next turn of the run loop, as the decoder answers.
class ReadyPhoto : public KZPhotoProtocol, public std::enable_shared_from_this<ReadyPhoto> {
public:
    ReadyPhoto(graphics::ImagePtr picture, Census& census)
        : m_picture(std::move(picture))
        , m_census(census)
    {
    }
    ~ReadyPhoto() override { unloadUnderlyingImage(); }

    graphics::ImagePtr underlyingImage() const override { return m_image; }
    void loadUnderlyingImageAndNotify() override
    {
        foundation::RunLoop::main().post([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self)
                return;
            if (!self->m_image)
                self->m_census.add();
            self->m_image = self->m_picture;
            foundation::NotificationCenter::defaultCenter().post(KZPHOTO_LOADING_DID_END_NOTIFICATION, {}, self->notificationSender());
        });
    }
    void unloadUnderlyingImage() override
    {
        if (m_image)
            --m_census.held;
        m_image = nullptr;
    }
    std::optional<std::string> caption() const override { return "Photo:1/200"; }

private:
    graphics::ImagePtr m_picture;
    graphics::ImagePtr m_image;
    Census& m_census;
};

class Photos : public KZPhotoBrowserDelegate {
public:
    unsigned numberOfPhotosInPhotoBrowser(KZPhotoBrowser&) override { return static_cast<unsigned>(list.size()); }
    std::shared_ptr<KZPhotoProtocol> photoAtIndex(KZPhotoBrowser&, unsigned index) override
    {
        return index < list.size() ? list[index] : nullptr;
    }
    std::vector<std::shared_ptr<KZPhotoProtocol>> list;
};

// A browser pushed on a navigation controller of the simulator's window, on page 0 and active.
std::shared_ptr<KZPhotoBrowser> openBrowser(support::Simulator& sim, const std::shared_ptr<Photos>& photos)
{
    auto navigation = ui::NavigationController::create(ui::ViewController::create());
    navigation->setNavigationBarHidden(true);
    sim.showController(navigation);
    auto browser = KZPhotoBrowser::create(photos);
    navigation->pushViewController(browser, false);
    sim.window()->layoutIfNeeded();
    return browser;
}

ui::ScrollView& pagingView(KZPhotoBrowser& browser)
{
    return static_cast<ui::ScrollView&>(*browser.view()->subviews().front());
}

// One page turn forward and back through the whole list: the offset change, tiling, page reuse, unloading,
// the loading notifications and the layout of the page shown.
void photoBrowserPageTurn(benchmark::State& state)
{
    support::Simulator sim;
    std::vector<graphics::ImagePtr> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(graphics::Image::solid({ side, side }, graphics::Color::white()));
    Census census;
    auto photos = std::make_shared<Photos>();
    for (unsigned i = 0; i < photoCount; ++i)
        photos->list.push_back(std::make_shared<ReadyPhoto>(pictures[i % pictures.size()], census));
    auto browser = openBrowser(sim, photos);
    foundation::RunLoop::main().runPending();
    ui::ScrollView& paging = pagingView(*browser);
    double width = paging.bounds().width();

    int page = 0;
    int step = 1;
    for (auto _ : state) {
        if (page + step < 0 || page + step >= int(photoCount))
            step = -step;
        page += step;
        paging.setContentOffset({ width * page, 0 });
        foundation::RunLoop::main().runPending();
        sim.window()->layoutIfNeeded();
    }
    if (browser->currentPageIndex() != unsigned(page))
        state.SkipWithError("the browser did not follow the pages");
    if (census.peak > 3)
        state.SkipWithError("more than three decoded pictures at once");
    state.counters["peak_decoded"] = census.peak;
}
BENCHMARK(photoBrowserPageTurn)->Unit(benchmark::kMicrosecond);

// The same through the image downloader: 200 pictures of 1000 × 1000 pixels downloaded from a loopback server,
// decoded, shown and paged through once.
void photoBrowserPagingThroughDownloads(benchmark::State& state)
{
    support::Simulator sim;
    support::ContentServer server;
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    std::string bytes = support::blankPng(side, side);
    auto photos = std::make_shared<Photos>();
    std::vector<std::shared_ptr<KZPhoto>> kept;
    for (unsigned i = 0; i < photoCount; ++i) {
        std::string path = "/p/" + std::to_string(i) + ".png";
        server.reply(path, support::Reply::bytes(bytes, "image/png"));
        auto photo = KZPhoto::photoWithURL(foundation::Url::create(server.url(path)));
        kept.push_back(photo);
        photos->list.push_back(photo);
    }
    int peak = 0;
    std::size_t cachePeak = 0;
    auto measure = [&] {
        int held = static_cast<int>(std::count_if(kept.begin(), kept.end(), [](const auto& p) { return p->underlyingImage() != nullptr; }));
        peak = std::max(peak, held);
        cachePeak = std::max(cachePeak, net::ImageDownloader::shared().memoryCost());
    };
    auto observation = foundation::NotificationCenter::defaultCenter().addObserver(KZPHOTO_LOADING_DID_END_NOTIFICATION,
        nullptr, [&](const foundation::Notification&) { measure(); });

    for (auto _ : state) {
        net::ImageDownloader::shared().clearMemory();
        net::ImageDownloader::shared().clearDisk();
        auto browser = openBrowser(sim, photos);
        ui::ScrollView& paging = pagingView(*browser);
        double width = paging.bounds().width();
        for (unsigned page = 0; page < photoCount; ++page) {
            paging.setContentOffset({ width * page, 0 });
            sim.settle();
            sim.settle();
            measure();
        }
        sim.window()->rootViewController()->view()->removeFromSuperview();
    }
    if (peak > 3)
        state.SkipWithError("more than three decoded pictures at once");
    state.counters["peak_decoded"] = peak;
    state.counters["cache_peak_mb"] = double(cachePeak) / (1024 * 1024);
}
BENCHMARK(photoBrowserPagingThroughDownloads)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
