/*
 * Tests KZPhoto loading. loadUnderlyingImageAndNotify fetches through the shared ImageDownloader
 * and posts KZPHOTO_LOADING_DID_END_NOTIFICATION once for each load that finishes, whether or not
 * a picture came. Calls made while a load is running share that load. Unloading drops the picture
 * and cancels a pending load without a notification, and destroying a loading photo posts nothing.
 * A picture given to a photo without an address survives unloading. Ends records, at each
 * notification, whether the photo had its picture.
 */
#include "photos/KZPhoto.h"
#include "photos/PhotoBrowserHarness.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/ImageDownloader.h"

#include <gtest/gtest.h>

using photos_test::PhotoBrowserHarness;

namespace {

// Every loading notification, by whether the photo had its picture then.
struct Ends {
    // The observer listens only to this photo's sender, and its callback captures this, so results
    // fill in on this object.
    explicit Ends(const KZPhotoProtocol& photo)
        : m_photo(photo)
        , m_observation(foundation::NotificationCenter::defaultCenter().addObserver(KZPHOTO_LOADING_DID_END_NOTIFICATION,
              photo.notificationSender(), [this](const foundation::Notification&) {
                  // Reads the picture at the moment of posting, so a finished load without a
                  // picture records "none".
                  results.push_back(m_photo.underlyingImage() ? "picture" : "none");
              }))
    {
    }
    std::vector<std::string> results;

private:
    const KZPhotoProtocol& m_photo;
    foundation::Observation m_observation;
};

}

TEST(KZPhotoTests, LoadsThroughTheDownloaderAndPostsAtEveryEnd)
{
    PhotoBrowserHarness h;
    h.server.reply("/a.png", support::Reply::bytes(support::blankPng(30, 20), "image/png"));
    h.server.reply("/missing.png", support::Reply::notFound());
    auto& downloader = net::ImageDownloader::shared();

    auto photo = KZPhoto::photoWithURL(foundation::Url::create(h.server.url("/a.png")));
    Ends ends(*photo);
    photo->loadUnderlyingImageAndNotify();
    // A second request while loading joins the first.
    photo->loadUnderlyingImageAndNotify();
    // Nothing is posted synchronously, even for the second call.
    EXPECT_TRUE(ends.results.empty());
    h.settleLoads();
    // Two calls while loading give a single notification.
    EXPECT_EQ(ends.results, (std::vector<std::string> { "picture" }));
    ASSERT_NE(photo->underlyingImage(), nullptr);
    EXPECT_EQ(photo->underlyingImage()->size(), (graphics::Size { 30, 20 }));

    // Unloaded, it loads again from the downloader's cache without a request.
    photo->unloadUnderlyingImage();
    EXPECT_EQ(photo->underlyingImage(), nullptr);
    // The memory cache is emptied, yet the reload below needs no server request.
    downloader.clearMemory();
    photo->loadUnderlyingImageAndNotify();
    h.settleLoads();
    EXPECT_EQ(ends.results, (std::vector<std::string> { "picture", "picture" }));
    EXPECT_EQ(h.server.requestsTo("/a.png").size(), 1u);

    // A failure ends without a picture; so does a photo without an address, on a later turn.
    auto missing = KZPhoto::photoWithURL(foundation::Url::create(h.server.url("/missing.png")));
    auto nowhere = KZPhoto::photoWithURL(std::nullopt);
    Ends missingEnds(*missing);
    Ends nowhereEnds(*nowhere);
    missing->loadUnderlyingImageAndNotify();
    nowhere->loadUnderlyingImageAndNotify();
    // A photo without an address does not post during the call; it posts on a later turn of the
    // run loop.
    EXPECT_TRUE(nowhereEnds.results.empty());
    h.settleLoads();
    EXPECT_EQ(missingEnds.results, (std::vector<std::string> { "none" }));
    EXPECT_EQ(nowhereEnds.results, (std::vector<std::string> { "none" }));
}

TEST(KZPhotoTests, UnloadingOrDestroyingCancelsTheLoad)
{
    PhotoBrowserHarness h;
    h.server.reply("/slow.png", support::Reply::bytes(support::blankPng(30, 20), "image/png"));
    h.server.delay("/slow.png", 0.3);
    std::string address = h.server.url("/slow.png");

    auto photo = KZPhoto::photoWithURL(foundation::Url::create(address));
    Ends ends(*photo);
    photo->loadUnderlyingImageAndNotify();
    photo->unloadUnderlyingImage();
    auto destroyed = KZPhoto::photoWithURL(foundation::Url::create(address));
    destroyed->loadUnderlyingImageAndNotify();
    int destroyedEnds = 0;
    // A null sender makes this observer see every loading-end notification, from any photo.
    auto observation = foundation::NotificationCenter::defaultCenter().addObserver(KZPHOTO_LOADING_DID_END_NOTIFICATION,
        nullptr, [&](const foundation::Notification&) { ++destroyedEnds; });
    destroyed.reset();
    h.settleLoads();
    // The unloaded photo posts nothing, even after the delayed reply comes in.
    EXPECT_TRUE(ends.results.empty());
    EXPECT_EQ(photo->underlyingImage(), nullptr);
    // Neither the unloaded photo nor the destroyed one posted after this observer was added.
    EXPECT_EQ(destroyedEnds, 0);

    // A photo whose picture was given without an address keeps it when unloaded.
    auto given = KZPhoto::photoWithURL(std::nullopt);
    given->setUnderlyingImage(graphics::Image::solid({ 4, 4 }, graphics::Color::red()));
    given->unloadUnderlyingImage();
    EXPECT_NE(given->underlyingImage(), nullptr);
}
