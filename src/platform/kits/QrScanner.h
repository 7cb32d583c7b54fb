#pragma once

#include "platform/graphics/Forward.h"
#include "platform/kits/QrDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kits {

class QrDecoderModule;

// The code types the scanner knows, numbered as zbar numbers them.
enum class Symbology {
    None = 0,
    Ean8 = 8,
    UpcE = 9,
    Isbn10 = 10,
    UpcA = 12,
    Ean13 = 13,
    Isbn13 = 14,
    I25 = 25,
    Databar = 34,
    DatabarExpanded = 35,
    Codabar = 38,
    Code39 = 39,
    Pdf417 = 57,
    QrCode = 64,
    Code93 = 93,
    Code128 = 128,
};

// The settings of a symbology, numbered as zbar numbers them.
enum class SymbologyConfig {
    Enable = 0,
    AddCheck = 1,
    EmitCheck = 2,
    Ascii = 3,
    MinLength = 0x20,
    MaxLength = 0x21,
};

// One code read from a frame.
struct QrSymbol {
    Symbology type = Symbology::None;
    std::string data;
};

// zbar's image scanner: symbology settings over zbar's defaults, and the codes found in a frame. A frame is
// decoded as 8-bit grey ("Y800") on a thread of its own within a time budget; a frame that yields nothing in time
// gives no symbols. zbar is loaded with the first setting or frame; when it cannot be, no setting is taken and no
// frame gives symbols. Any thread, one caller at a time.
class QrScanner {
public:
    static constexpr double defaultBudgetSeconds = 2.0;

    // zbar from the module next to the program.
    QrScanner();
    // zbar from `module`, which outlives the scanner.
    explicit QrScanner(QrDecoderModule& module);

    // `Symbology::None` sets the config for every symbology. False (and nothing recorded) when zbar refuses it or
    // cannot be loaded.
    bool setSymbology(Symbology symbology, SymbologyConfig config, int value);
    // The codes found, in zbar's order; empty when none was found within the budget or zbar failed.
    std::vector<QrSymbol> scanImage(const graphics::Image& image, double budgetSeconds = defaultBudgetSeconds) const;

    // The picture's luma, one byte a pixel, row by row; transparent pixels count as white.
    static std::vector<std::uint8_t> greyPixels(const graphics::Image& image);

private:
    QrDecoderModule* m_module;
    std::vector<QrDecoderSetting> m_settings;
};

}
