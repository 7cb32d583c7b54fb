#pragma once

#include "photos/KZPhotoProtocol.h"
#include "platform/foundation/Url.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/ImageDownloaderDelegate.h"

#include <memory>
#include <optional>
#include <string>

// A photo loaded from an address through the shared image downloader and its decoder. Made only through
// photoWithURL(); the downloader and the decoder hold it weakly. Main thread only.
class KZPhoto final : public KZPhotoProtocol,
                      public net::ImageDownloaderDelegate,
                      public net::ImageDecoderDelegate,
                      public std::enable_shared_from_this<KZPhoto> {
    struct CreateKey {
        explicit CreateKey() = default;
    };

public:
    KZPhoto(CreateKey, std::optional<foundation::Url> url);
    ~KZPhoto() override;

    // A photo of the address (none: a photo that never has a picture).
    static std::shared_ptr<KZPhoto> photoWithURL(std::optional<foundation::Url> url);

    const std::optional<foundation::Url>& photoURL() const { return m_photoURL; }

    graphics::ImagePtr underlyingImage() const override { return m_underlyingImage; }
    void setUnderlyingImage(graphics::ImagePtr image) { m_underlyingImage = std::move(image); }
    std::optional<std::string> caption() const override { return m_caption; }
    void setCaption(std::optional<std::string> caption) { m_caption = std::move(caption); }

    void loadUnderlyingImageAndNotify() override;
    void unloadUnderlyingImage() override;

    void didFinishWithImage(const std::string& address, const graphics::ImagePtr& image) override;
    void didFailWithError(const std::string& address, const net::ImageDownloadError& error) override;
    void didFinishDecodingImage(const graphics::ImagePtr& image) override;

private:
    void decode(graphics::ImagePtr image);
    void imageLoadingComplete();

    std::optional<foundation::Url> m_photoURL;
    graphics::ImagePtr m_underlyingImage;
    std::optional<std::string> m_caption;
    // A load is under way; an unload ends it, so that a late answer does not bring the picture back.
    bool m_loading = false;
};
