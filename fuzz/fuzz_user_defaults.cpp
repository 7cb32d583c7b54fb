// A preferences file left by an earlier version: its dictionary is what the defaults hold, anything else leaves
// them empty; either way they write out and read back as the same values.
#include "FuzzSupport.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

using foundation::UserDefaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = bytesOf(data, size);
    auto path = fuzzScratchFolder() / "defaults.plist";
    std::filesystem::remove_all(fuzzScratchFolder());
    std::filesystem::create_directories(fuzzScratchFolder());
    writeFuzzFile(path, bytes);

    foundation::Dictionary loaded;
    bool comparable = true;
    {
        UserDefaults defaults(path);
        loaded = defaults.dictionaryRepresentation();
        auto decoded = foundation::PropertyList::decode(bytes);
        comparable = !holdsNaN(foundation::Value(loaded));
        if (decoded && decoded->isDictionary())
            FUZZ_CHECK(!comparable || loaded == *decoded->dictionary());
        else
            FUZZ_CHECK(loaded.empty());
        // A change makes the file be written from the values held.
        FUZZ_CHECK(defaults.setObject(true, "fuzz.written"));
        FUZZ_CHECK(defaults.synchronize());
    }
    UserDefaults reread(path);
    loaded.set("fuzz.written", true);
    FUZZ_CHECK(!comparable || reread.dictionaryRepresentation() == loaded);
    return 0;
}
