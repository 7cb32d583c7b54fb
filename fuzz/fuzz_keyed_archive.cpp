// Cache files: an archive that decodes encodes again, and that archive decodes to the same roots.
#include "FuzzSupport.h"

#include "platform/foundation/KeyedArchive.h"

#include <algorithm>

using foundation::KeyedArchive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto roots = KeyedArchive::decode(bytesOf(data, size));
    if (!roots)
        return 0;
    auto encoded = KeyedArchive::encode(*roots);
    FUZZ_CHECK(encoded);
    auto again = KeyedArchive::decode(*encoded);
    FUZZ_CHECK(again);
    if (!std::any_of(roots->begin(), roots->end(), [](const auto& root) { return holdsNaN(root.second); }))
        FUZZ_CHECK(*again == *roots);
    return 0;
}
