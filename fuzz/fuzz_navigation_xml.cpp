// The navigation and sharing-keys files: only elements with the attributes their mode needs are kept, as texts.
#include "FuzzSupport.h"

#include "app/UXml.h"
#include "platform/foundation/Bundle.h"

namespace {

bool hasText(const foundation::Value& element, const char* name)
{
    const std::string* text = element[name].textPointer();
    return text && !text->empty();
}

void checkAllTexts(const foundation::Value& element)
{
    FUZZ_CHECK(element.isDictionary());
    for (const auto& [name, value] : *element.dictionary())
        FUZZ_CHECK(value.isText());
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static runs once per process, pointing the main bundle at the scratch folder before the
    // first parse, so every run reads the navigation.xml written below.
    static const bool ready = [] {
        foundation::Bundle::setMainBundlePath(fuzzScratchFolder());
        return true;
    }();
    (void)ready;
    // Each input replaces the previous file's contents.
    writeFuzzFile(fuzzScratchFolder() / "navigation.xml", bytesOf(data, size));

    // Every element kept in the "daohang" mode must hold only texts and non-empty name, type and
    // bid.
    for (const auto& element : UXml().jiexiXML("navigation", "daohang")) {
        checkAllTexts(element);
        FUZZ_CHECK(hasText(element, "name") && hasText(element, "type") && hasText(element, "bid"));
    }
    // Every "share" element must have a non-empty AppKey or AppId.
    for (const auto& element : UXml().jiexiXML("navigation", "share")) {
        checkAllTexts(element);
        FUZZ_CHECK(hasText(element, "AppKey") || hasText(element, "AppId"));
    }
    // A mode other than those two must give no elements for any input.
    FUZZ_CHECK(UXml().jiexiXML("navigation", "other").empty());
    return 0;
}
