// The settings file of the bundle: whatever it holds, the reader gives text settings without blanks or line ends.
#include "FuzzSupport.h"

#include "app/StringsXML.h"
#include "platform/foundation/Bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        foundation::Bundle::setMainBundlePath(fuzzScratchFolder());
        return true;
    }();
    (void)ready;
    writeFuzzFile(fuzzScratchFolder() / "settings.xml", bytesOf(data, size));

    auto settings = StringsXML().jiexiStringsXML("settings");
    FUZZ_CHECK(settings.isDictionary());
    for (const auto& [key, value] : *settings.dictionary()) {
        const std::string* text = value.textPointer();
        FUZZ_CHECK(text && !text->empty());
        FUZZ_CHECK(text->find_first_of(" \n") == std::string::npos);
    }
    return 0;
}
