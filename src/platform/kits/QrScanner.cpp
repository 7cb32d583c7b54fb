/*
 * Turns images into codes through the decoder module. Settings are checked by the decoder and
 * appended in order. A scan converts the image to grey and copies the pixels and settings into a
 * detached worker thread. The caller then waits on shared state up to the budget. The decoded
 * bytes become UTF-8 text, either kept as they are or widened from ISO-8859-1.
 */
#include "platform/kits/QrScanner.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Image.h"
#include "platform/kits/QrDecoderModule.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

namespace kits {

namespace {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        // A lead byte that matches no pattern, such as a stray continuation byte 0x80, gets length
        // 0 and is rejected; leads 0xC0 and 0xC1 would only encode overlong forms, and leads above
        // 0xF4 exceed U+10FFFF.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > bytes.size() || (length == 2 && lead < 0xC2) || (length == 4 && lead > 0xF4))
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        // After these leads the second byte's range is narrower.
        if (length > 2) {
            auto second = static_cast<unsigned char>(bytes[i + 1]);
            // E0 80 is an overlong three-byte form and ED A0 starts a surrogate; both are rejected
            // here.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
                || (lead == 0xF4 && second > 0x8F))
                return false;
        }
        i += length;
    }
    return true;
}

// A code's bytes as text: UTF-8 as written, anything else read as ISO-8859-1, the QR codes' default.
std::string textOf(std::string bytes)
{
    // Valid UTF-8 passes unchanged, so pure ASCII is never rewritten.
    if (isUtf8(bytes))
        return bytes;
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            // Each high byte becomes two bytes: 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The decode itself, on the worker thread; it owns copies of everything it reads.
struct Decode {
    // The worker and the waiting caller share this through a shared_ptr, so it survives a caller
    // that gave up after its budget.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::vector<QrSymbol> symbols;
};

}

QrScanner::QrScanner()
    : m_module(&QrDecoderModule::shared())
{
}

QrScanner::QrScanner(QrDecoderModule& module)
    : m_module(&module)
{
}

bool QrScanner::setSymbology(Symbology symbology, SymbologyConfig config, int value)
{
    const QrDecoderSetting setting { static_cast<int>(symbology), static_cast<int>(config), value };
    const QrDecoder* decoder = m_module->decoder();
    // Nothing is appended on refusal, so the list holds only accepted settings, applied in the
    // order they were set.
    if (!decoder || !decoder->acceptsSetting(setting))
        return false;
    m_settings.push_back(setting);
    return true;
}

std::vector<std::uint8_t> QrScanner::greyPixels(const graphics::Image& image)
{
    const auto& rgba = image.pixels();
    // Each RGBA pixel is four bytes, giving one grey byte per pixel.
    std::vector<std::uint8_t> grey(rgba.size() / 4);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        double luma = 0.299 * rgba[i * 4] + 0.587 * rgba[i * 4 + 1] + 0.114 * rgba[i * 4 + 2];
        double alpha = rgba[i * 4 + 3] / 255.0;
        // Alpha blends the luma toward white: a fully transparent pixel gives 255, and an opaque
        // (255,0,0) gives 76.245 + 0.5, truncated to 76.
        grey[i] = static_cast<std::uint8_t>(luma * alpha + 255 * (1 - alpha) + 0.5);
    }
    return grey;
}

std::vector<QrSymbol> QrScanner::scanImage(const graphics::Image& image, double budgetSeconds) const
{
    // Empty images return before the module is loaded or a thread is started.
    if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return {};
    const QrDecoder* decoder = m_module->decoder();
    if (!decoder) {
        foundation::Log::write("code scanner: " + m_module->error());
        return {};
    }
    auto decode = std::make_shared<Decode>();
    auto width = static_cast<unsigned>(image.pixelWidth());
    auto height = static_cast<unsigned>(image.pixelHeight());
    // The lambda captures its own grey buffer and settings, so the caller's image and scanner may
    // be gone before the decode ends.
    foundation::Thread::detach([decode, decoder, grey = greyPixels(image), width, height, settings = m_settings] {
        std::vector<QrDecodedSymbol> decoded;
        std::string failure;
        std::vector<QrSymbol> symbols;
        if (decoder->decode(grey.data(), width, height, settings, decoded, failure)) {
            for (auto& symbol : decoded)
                symbols.push_back({ static_cast<Symbology>(symbol.type), textOf(std::move(symbol.bytes)) });
        } else {
            foundation::Log::write("code scanner: " + failure);
        }
        // The result is published under the lock before notifying, so the waiter sees done and
        // symbols together.
        std::lock_guard lock(decode->mutex);
        decode->symbols = std::move(symbols);
        decode->done = true;
        decode->finished.notify_all();
    });
    std::unique_lock lock(decode->mutex);
    // On timeout the worker keeps running; its later result lands in the shared state and is
    // discarded.
    if (!decode->finished.wait_for(lock, std::chrono::duration<double>(budgetSeconds), [&] { return decode->done; })) {
        foundation::Log::write("code scanner: the frame took too long and gives no result");
        return {};
    }
    return std::move(decode->symbols);
}

}
