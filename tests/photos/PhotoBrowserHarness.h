#pragma once

#include "photos/KZPhoto.h"
#include "photos/KZPhotoBrowser.h"
#include "photos/KZPhotoBrowserDelegate.h"
#include "photos/KZTapDetectingImageView.h"
#include "photos/KZZoomingScrollView.h"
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

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace photos_test {

// The screen that opens the browser, as the content screens do: it keeps the photos and answers as data source.
class PhotoHost : public ui::ViewController, public KZPhotoBrowserDelegate {
public:
    explicit PhotoHost(CreateKey key)
        : ViewController(key)
    {
    }
    static std::shared_ptr<PhotoHost> create() { return make<PhotoHost>(); }

    unsigned numberOfPhotosInPhotoBrowser(KZPhotoBrowser&) override
    {
        ++countQuestions;
        return static_cast<unsigned>(photos.size());
    }
    std::shared_ptr<KZPhotoProtocol> photoAtIndex(KZPhotoBrowser&, unsigned index) override
    {
        int asked = ++photoQuestions[index];
        if (index >= photos.size() || (nilOnFirstQuestion.count(index) && asked == 1))
            return nullptr;
        return photos[index];
    }

    std::vector<std::shared_ptr<KZPhoto>> photos;
    std::set<unsigned> nilOnFirstQuestion;
    int countQuestions = 0;
    std::map<unsigned, int> photoQuestions;
};

// A phone showing a host screen on a navigation controller with its bar hidden, pictures on a test server, and
// the browser pushed over the host.
class PhotoBrowserHarness {
public:
    explicit PhotoBrowserHarness(support::DeviceProfile profile = {})
        : sim(profile, std::filesystem::path(PORTAL_SOURCE_DIR) / "tests/fixtures/photos")
    {
        EXPECT_TRUE(server.start());
        host = PhotoHost::create();
        host->setTitle("图集");
        navigation = ui::NavigationController::create(host);
        navigation->setNavigationBarHidden(true);
        sim.showController(navigation);
    }

    std::string path(unsigned index) const { return "/p/" + std::to_string(index) + ".png"; }
    std::string address(unsigned index) const { return server.url(path(index)); }

    // Adds `count` photos of that size, captioned "Title N:N/count" as the content screens caption them.
    void addPhotos(unsigned count, graphics::Size size = { 64, 48 })
    {
        for (unsigned i = 0; i < count; ++i) {
            unsigned index = static_cast<unsigned>(host->photos.size());
            server.reply(path(index), support::Reply::bytes(support::blankPng(int(size.width), int(size.height)), "image/png"));
            auto photo = KZPhoto::photoWithURL(foundation::Url::create(address(index)));
            photo->setCaption("Title " + std::to_string(index + 1) + ":" + std::to_string(index + 1) + "/"
                + std::to_string(count));
            host->photos.push_back(std::move(photo));
        }
    }

    // Pushes a browser on page numID, animated, as the screens do, and waits for its pictures.
    void open(int numID)
    {
        auto created = KZPhotoBrowser::create(host);
        created->setDisplayActionButton(true);
        created->setNumID(numID);
        weakBrowser = created;
        navigation->pushViewController(created, true);
        sim.wait(ui::NavigationController::transitionDuration);
        settleLoads();
    }

    std::shared_ptr<KZPhotoBrowser> browser() const { return weakBrowser.lock(); }

    // Layout, downloads, decodes and the neighbours' loads that follow them.
    void settleLoads()
    {
        for (int round = 0; round < 6; ++round) {
            sim.tree();
            sim.settle();
        }
    }

    ui::ScrollView& pagingView() const
    {
        return *std::static_pointer_cast<ui::ScrollView>(browser()->view()->subviews().front());
    }
    KZZoomingScrollView* page(unsigned index) const
    {
        return sim.window()->viewWithTag<KZZoomingScrollView>(KZPhotoBrowser::pageTagBase + int(index));
    }
    graphics::Rect windowFrame(const ui::View& view) const { return view.convertRectToView(view.bounds(), nullptr); }

    // A finger across the middle of the screen, right to left (next page) or left to right.
    void swipeToNext()
    {
        graphics::Rect b = sim.window()->bounds();
        sim.drag({ b.width() * 0.8, b.height() / 2 }, { b.width() * 0.1, b.height() / 2 });
        sim.wait(0.3);
        settleLoads();
    }
    void swipeToPrevious()
    {
        graphics::Rect b = sim.window()->bounds();
        sim.drag({ b.width() * 0.1, b.height() / 2 }, { b.width() * 0.8, b.height() / 2 });
        sim.wait(0.3);
        settleLoads();
    }

    std::vector<unsigned> photosWithPictures() const
    {
        std::vector<unsigned> loaded;
        for (unsigned i = 0; i < host->photos.size(); ++i) {
            if (host->photos[i]->underlyingImage())
                loaded.push_back(i);
        }
        return loaded;
    }

    support::Simulator sim;
    support::ContentServer server;
    std::shared_ptr<PhotoHost> host;
    std::shared_ptr<ui::NavigationController> navigation;
    std::weak_ptr<KZPhotoBrowser> weakBrowser;
};

}
