/*
 * Delivers pictures to a weakly held delegate by posting to the main run loop; raw bytes are first
 * decoded on a detached thread.
 */
#include "platform/net/ImageDecoder.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDecoding.h"

namespace net {

namespace {

void report(graphics::ImagePtr image, std::weak_ptr<ImageDecoderDelegate> delegate)
{
    // The delegate is locked only when the posted task runs on the main thread, so one destroyed
    // meanwhile is skipped.
    foundation::RunLoop::main().post([image = std::move(image), delegate = std::move(delegate)] {
        if (auto strong = delegate.lock())
            strong->didFinishDecodingImage(image);
    });
}

}

void ImageDecoder::decodeImage(graphics::ImagePtr image, std::weak_ptr<ImageDecoderDelegate> delegate)
{
    report(std::move(image), std::move(delegate));
}

void ImageDecoder::decodeData(std::string bytes, std::string address, std::weak_ptr<ImageDecoderDelegate> delegate)
{
    // The lambda owns the bytes, so the span built over them stays valid for the whole decode.
    foundation::Thread::detach([bytes = std::move(bytes), address = std::move(address), delegate = std::move(delegate)] {
        auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        report(decodeDownloadedImage(data, address), delegate);
    });
}

}
