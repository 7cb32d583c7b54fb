#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The seam between the code scanner and zbar. zbar lives in a module loaded at the first frame, since with it a
// launch would load video, X11 and D-Bus libraries that only the code reader needs; only the types of this header
// cross the seam, and the module calls nothing of the platform.
namespace kits {

// A symbology setting, numbered as zbar numbers them (see Symbology and SymbologyConfig).
struct QrDecoderSetting {
    int symbology = 0;
    int config = 0;
    int value = 0;
};

// One code as zbar read it: its type and its bytes as they are.
struct QrDecodedSymbol {
    int type = 0;
    std::string bytes;
};

// What the module hands over; its functions may run on any thread, each call on its own.
struct QrDecoder {
    // True when zbar takes the setting.
    bool (*acceptsSetting)(const QrDecoderSetting& setting);
    // The codes in a frame of 8-bit grey, row by row, in zbar's order, with the settings applied over zbar's
    // defaults; false, with `failure` saying why, when zbar fails.
    bool (*decode)(const std::uint8_t* grey, unsigned width, unsigned height, const std::vector<QrDecoderSetting>& settings,
        std::vector<QrDecodedSymbol>& symbols, std::string& failure);
};

using QrDecoderEntry = const QrDecoder* (*)();
// The module's one exported function, a QrDecoderEntry.
inline constexpr const char* qrDecoderEntrySymbol = "portalQrDecoder";

}
