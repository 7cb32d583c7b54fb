/*
 * Loads a photo's picture on the main thread, from the shared image downloader's cache or from the
 * network, and passes the bytes to the image decoder. Every path ends in imageLoadingComplete,
 * which clears m_loading and posts KZPHOTO_LOADING_DID_END_NOTIFICATION with the photo's
 * notification sender. A load can end with a picture, a failure or no address. The downloader and
 * decoder answer through the delegate methods. Those methods drop any answer that arrives after
 * unloadUnderlyingImage has cleared m_loading.
 */
#include "photos/KZPhoto.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"

KZPhoto::KZPhoto(CreateKey, std::optional<foundation::Url> url)
    : m_photoURL(std::move(url))
{
}

// Downloads still pending for this photo are cancelled when it is destroyed.
KZPhoto::~KZPhoto() { net::ImageDownloader::shared().cancelForDelegate(this); }

std::shared_ptr<KZPhoto> KZPhoto::photoWithURL(std::optional<foundation::Url> url)
{
    return std::make_shared<KZPhoto>(CreateKey {}, std::move(url));
}

void KZPhoto::loadUnderlyingImageAndNotify()
{
    foundation::RunLoop::assertMainThread();
    // A picture already held ends the call at once, and the notification is posted synchronously.
    if (m_underlyingImage) {
        imageLoadingComplete();
        return;
    }
    // The load under way posts for this request too.
    if (m_loading)
        return;
    m_loading = true;
    if (!m_photoURL) {
        // Ends on a later turn, as every other load does, so that the page asking has been put on screen.
        foundation::RunLoop::main().post([weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock(); self && self->m_loading)
                self->imageLoadingComplete();
        });
        return;
    }
    auto& downloader = net::ImageDownloader::shared();
    const std::string& address = m_photoURL->absoluteString();
    // A cached image skips the network, but it still passes through decode like a downloaded one.
    if (auto cached = downloader.cachedImage(address)) {
        decode(std::move(cached));
        return;
    }
    downloader.downloadWithURL(address, weak_from_this());
}

void KZPhoto::unloadUnderlyingImage()
{
    m_loading = false;
    net::ImageDownloader::shared().cancelForDelegate(this);
    // Only a photo with an address drops its picture. One without an address keeps a picture given
    // through setUnderlyingImage, because it has no way to load it again.
    if (m_underlyingImage && m_photoURL)
        m_underlyingImage = nullptr;
}

void KZPhoto::didFinishWithImage(const std::string&, const graphics::ImagePtr& image)
{
    // After an unload, m_loading is false, so the downloaded image is dropped and no notification
    // is posted.
    if (m_loading)
        decode(image);
}

void KZPhoto::didFailWithError(const std::string&, const net::ImageDownloadError&)
{
    if (!m_loading)
        return;
    // A failure leaves no picture, and observers then see an empty underlyingImage.
    m_underlyingImage = nullptr;
    imageLoadingComplete();
}

void KZPhoto::decode(graphics::ImagePtr image)
{
    // A null image ends the load without a picture.
    if (!image) {
        imageLoadingComplete();
        return;
    }
    net::ImageDecoder::decodeImage(std::move(image), weak_from_this());
}

void KZPhoto::didFinishDecodingImage(const graphics::ImagePtr& image)
{
    if (!m_loading)
        return;
    m_underlyingImage = image;
    imageLoadingComplete();
}

void KZPhoto::imageLoadingComplete()
{
    // Observers of the post may drop their last reference to this photo, so the photo is kept
    // alive until the post returns.
    auto protector = shared_from_this();
    m_loading = false;
    foundation::NotificationCenter::defaultCenter().post(KZPHOTO_LOADING_DID_END_NOTIFICATION, {}, notificationSender());
}
