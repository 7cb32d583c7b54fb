// Property lists (Info.plist, preferences): a list that reads writes back, binary and XML, as the same value.
#include "FuzzSupport.h"

#include "platform/foundation/PropertyList.h"

using foundation::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto value = PropertyList::decode(bytesOf(data, size));
    if (!value)
        return 0;
    FUZZ_CHECK(PropertyList::isPropertyListValue(*value));
    auto binary = PropertyList::encodeBinary(*value);
    FUZZ_CHECK(binary);
    auto fromBinary = PropertyList::decode(*binary);
    FUZZ_CHECK(fromBinary && *fromBinary == *value);
    auto xml = PropertyList::encodeXml(*value);
    FUZZ_CHECK(xml);
    auto fromXml = PropertyList::decode(*xml);
    FUZZ_CHECK(fromXml && *fromXml == *value);
    return 0;
}
