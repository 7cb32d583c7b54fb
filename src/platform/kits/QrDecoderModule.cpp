/*
 * Loads the decoder module on first use and keeps the outcome. decoder() and error() both trigger
 * the load, which runs once under call_once. A failed load is recorded as an error message and is
 * not retried.
 */
#include "platform/kits/QrDecoderModule.h"

#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/NoDestructor.h"

#ifndef PORTAL_QR_DECODER_MODULE
// The build may define this path; without one, both arguments name the same file.
#define PORTAL_QR_DECODER_MODULE "libportal_zbar.so"
#endif

namespace kits {

QrDecoderModule::QrDecoderModule(std::vector<std::filesystem::path> candidates)
    : m_candidates(std::move(candidates))
{
}

QrDecoderModule& QrDecoderModule::shared()
{
    static foundation::NoDestructor<QrDecoderModule> module(
        foundation::LoadableModule::candidates("libportal_zbar.so", PORTAL_QR_DECODER_MODULE));
    return module.get();
}

const QrDecoder* QrDecoderModule::decoder()
{
    // call_once lets concurrent first callers load the module only once.
    std::call_once(m_loaded, [this] {
        const auto entry = foundation::LoadableModule::open(m_candidates, qrDecoderEntrySymbol);
        if (entry.symbol)
            m_decoder = reinterpret_cast<QrDecoderEntry>(entry.symbol)();
        // This covers both a missing entry symbol and an entry function that returns null; "no
        // decoder" is used when open reported no error text.
        if (!m_decoder)
            m_error = "the code decoder cannot be loaded: " + (entry.error.empty() ? std::string("no decoder") : entry.error);
    });
    return m_decoder;
}

std::string QrDecoderModule::error()
{
    // The load runs first, so the error reflects the actual outcome.
    decoder();
    return m_error;
}

}
