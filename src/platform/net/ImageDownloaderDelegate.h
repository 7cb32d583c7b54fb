#pragma once

#include "platform/graphics/Forward.h"

#include <string>

namespace net {

enum class ImageDownloadErrorKind {
    // The address is not an http or https URL.
    BadAddress,
    // No response came (see message).
    Transfer,
    // The server answered with a status outside 200-299.
    HttpStatus,
    // The bytes received are not a PNG or JPEG picture.
    NotAnImage,
};

struct ImageDownloadError {
    ImageDownloadErrorKind kind = ImageDownloadErrorKind::Transfer;
    // The response status for HttpStatus, else 0.
    int statusCode = 0;
    std::string message;
};

// Told on the main run loop how a download it asked for ended; exactly one of the two per request unless
// cancelled.
class ImageDownloaderDelegate {
public:
    virtual ~ImageDownloaderDelegate() = default;
    virtual void didFinishWithImage(const std::string& address, const graphics::ImagePtr& image) = 0;
    virtual void didFailWithError(const std::string& address, const ImageDownloadError& error) = 0;
};

}
