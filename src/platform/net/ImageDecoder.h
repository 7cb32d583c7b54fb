#pragma once

#include "platform/graphics/Forward.h"

#include <memory>
#include <string>

namespace net {

// Told on the main run loop of a finished decode.
class ImageDecoderDelegate {
public:
    virtual ~ImageDecoderDelegate() = default;
    // The decoded picture, or nullptr when the bytes given were not a picture.
    virtual void didFinishDecodingImage(const graphics::ImagePtr& image) = 0;
};

// Prepares pictures for display away from the main thread. The delegate is held weakly: one destroyed before
// the answer is not called. The answer always comes on a later turn of the main run loop, never inline.
class ImageDecoder {
public:
    // Hands back a picture ready to draw. Pictures are held decoded already, so the same picture comes back.
    static void decodeImage(graphics::ImagePtr image, std::weak_ptr<ImageDecoderDelegate> delegate);
    // Decodes PNG or JPEG bytes on a background thread; the picture's source is `address`.
    static void decodeData(std::string bytes, std::string address, std::weak_ptr<ImageDecoderDelegate> delegate);
};

}
