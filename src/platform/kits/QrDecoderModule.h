#pragma once

#include "platform/kits/QrDecoder.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace kits {

// The code decoder's module, loaded at its first use and kept for the life of the process. Any thread.
class QrDecoderModule {
public:
    // The first of `candidates` that loads.
    explicit QrDecoderModule(std::vector<std::filesystem::path> candidates);
    // The module next to the program, else where the build put it.
    static QrDecoderModule& shared();

    // Loads the module on the first call; nullptr when it cannot be loaded (see error()).
    const QrDecoder* decoder();
    // Why the module cannot be loaded (loading it if need be); empty when it loads.
    std::string error();

private:
    std::vector<std::filesystem::path> m_candidates;
    std::once_flag m_loaded;
    const QrDecoder* m_decoder = nullptr;
    std::string m_error;
};

}
