// Server replies: JSON text reads into a Value that writes back to JSON reading as the same Value, in every style.
#include "FuzzSupport.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"

using foundation::JsonReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto json = bytesOf(data, size);
    auto strict = JsonReader::parse(json);
    auto value = JsonReader::parse(json, JsonReader::Fragments::Allowed);
    if (strict) {
        FUZZ_CHECK(strict->isArray() || strict->isDictionary());
        FUZZ_CHECK(value && *value == *strict);
    }
    if (!value)
        return 0;

    auto compact = foundation::toJson(*value);
    auto again = JsonReader::parse(compact, JsonReader::Fragments::Allowed);
    FUZZ_CHECK(again && *again == *value);
    // Whole reals are written without a fraction and come back as integers (-0.0 as 0), so the text is stable
    // from the second writing on.
    auto second = foundation::toJson(*again);
    auto third = JsonReader::parse(second, JsonReader::Fragments::Allowed);
    FUZZ_CHECK(third && foundation::toJson(*third) == second);
    for (auto style : { foundation::JsonStyle::Spaced, foundation::JsonStyle::Pretty }) {
        auto styled = JsonReader::parse(foundation::toJson(*value, style), JsonReader::Fragments::Allowed);
        FUZZ_CHECK(styled && *styled == *value);
    }
    return 0;
}
