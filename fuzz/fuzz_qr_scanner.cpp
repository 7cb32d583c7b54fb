// Scanned frames: a small grey picture (width and height from the first two bytes, 4 to 256 pixels, then one byte
// a pixel, white where the input runs out) decodes within the scanner's budget into codes of known types whose
// texts are well-formed UTF-8, as the scanner promises.
#include "FuzzSupport.h"

#include "platform/graphics/Image.h"
#include "platform/kits/QrScanner.h"

#include <chrono>
#include <set>

using kits::QrScanner;
using kits::Symbology;

namespace {

constexpr int smallest = 4;
constexpr int sides = 253; // 4 to 256

bool isKnown(Symbology type)
{
    static const std::set<Symbology> known = { Symbology::Ean8, Symbology::UpcE, Symbology::Isbn10, Symbology::UpcA,
        Symbology::Ean13, Symbology::Isbn13, Symbology::I25, Symbology::Databar, Symbology::DatabarExpanded,
        Symbology::Codabar, Symbology::Code39, Symbology::Pdf417, Symbology::QrCode, Symbology::Code93, Symbology::Code128 };
    return known.contains(type);
}

}

// zbar 0.23 loses three small blocks on some frames inside the library (a plain C caller that destroys its image
// and scanner loses them too); nothing of ours can free them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libzbar.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int width = smallest + data[0] % sides;
    const int height = smallest + data[1] % sides;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgba(pixels * 4, 0xFF);
    for (std::size_t i = 0; i < pixels && i + 2 < size; ++i)
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = data[i + 2];
    const graphics::Image frame(width, height, std::move(rgba));
    FUZZ_CHECK(QrScanner::greyPixels(frame).size() == pixels);

    const QrScanner scanner;
    const auto start = std::chrono::steady_clock::now();
    const auto symbols = scanner.scanImage(frame);
    // Past the budget the scanner gives up and reports nothing: a frame that takes zbar that long is a finding.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    FUZZ_CHECK(spent.count() < QrScanner::defaultBudgetSeconds);
    for (const auto& symbol : symbols) {
        FUZZ_CHECK(isKnown(symbol.type));
        FUZZ_CHECK(isWellFormedUtf8(symbol.data));
    }
    return 0;
}
