/*
 * Decodes barcodes in an 8-bit grey frame with zbar and offers both operations through one static
 * decoder table returned by an exported C function. acceptsSetting tries a setting on a throwaway
 * scanner. decode builds a fresh scanner and image for each frame, applies the raw-bytes QR option
 * and then the caller's settings, scans, and appends each symbol found.
 */
#include "platform/kits/QrDecoder.h"

#include <zbar.h>

#include <memory>

namespace {

struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* scanner) const { zbar::zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};
using ScannerHandle = std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDeleter>;
using ImageHandle = std::unique_ptr<zbar::zbar_image_t, ImageDeleter>;

// True only when zbar returns 0 for the option; the setting's numbers are passed straight through
// as zbar's symbol type and config codes.
bool apply(zbar::zbar_image_scanner_t* scanner, const kits::QrDecoderSetting& setting)
{
    return zbar::zbar_image_scanner_set_config(scanner, static_cast<zbar::zbar_symbol_type_t>(setting.symbology),
               static_cast<zbar::zbar_config_t>(setting.config), setting.value)
        == 0;
}

bool acceptsSetting(const kits::QrDecoderSetting& setting)
{
    // A throwaway scanner, so a probed setting never carries over into a decode.
    ScannerHandle probe(zbar::zbar_image_scanner_create());
    return probe && apply(probe.get(), setting);
}

bool decode(const std::uint8_t* grey, unsigned width, unsigned height, const std::vector<kits::QrDecoderSetting>& settings,
    std::vector<kits::QrDecodedSymbol>& symbols, std::string& failure)
{
    ScannerHandle scanner(zbar::zbar_image_scanner_create());
    ImageHandle image(zbar::zbar_image_create());
    if (!scanner || !image) {
        failure = "zbar could not be set up";
        return false;
    }
    // zbar guesses the character set of QR bytes and takes short UTF-8 Chinese for Shift-JIS; the bytes come raw.
    if (!apply(scanner.get(), { zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1 })) {
        failure = "zbar refused raw QR bytes";
        return false;
    }
    // Applied after the raw-bytes option, so a caller's setting for that same option wins.
    for (const auto& setting : settings) {
        if (!apply(scanner.get(), setting)) {
            failure = "zbar refused a setting";
            return false;
        }
    }
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), width, height);
    // One byte per pixel, with the size multiplied as unsigned long; with no cleanup handler, zbar
    // does not free the buffer, which stays the caller's.
    zbar::zbar_image_set_data(image.get(), grey, static_cast<unsigned long>(width) * height, nullptr);
    if (zbar::zbar_scan_image(scanner.get(), image.get()) < 0) {
        failure = "zbar could not scan the frame";
        return false;
    }
    // Symbols are appended to whatever the vector already holds, and finding none is still
    // success. Data is taken by its length, so raw bytes after a NUL survive.
    for (const auto* symbol = zbar::zbar_image_first_symbol(image.get()); symbol; symbol = zbar::zbar_symbol_next(symbol)) {
        const char* data = zbar::zbar_symbol_get_data(symbol);
        symbols.push_back({ static_cast<int>(zbar::zbar_symbol_get_type(symbol)),
            data ? std::string(data, zbar::zbar_symbol_get_data_length(symbol)) : std::string() });
    }
    return true;
}

const kits::QrDecoder zbarDecoder { acceptsSetting, decode };

}

extern "C" __attribute__((visibility("default"))) const kits::QrDecoder* portalQrDecoder() { return &zbarDecoder; }
