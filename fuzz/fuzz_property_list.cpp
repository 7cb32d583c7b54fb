// Property lists (Info.plist, preferences): a list that reads writes back, binary and XML, as the same value.
#include "FuzzSupport.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <climits>
#include <cmath>

using foundation::PropertyList;
using foundation::Value;

namespace {

// XML property lists keep dates to the second, within 32-bit seconds of 2001.
bool xmlKeepsDates(const Value& value)
{
    if (auto date = value.asDate()) {
        double seconds = date->timeIntervalSince1970 - 978307200;
        return seconds == std::floor(seconds) && seconds >= INT32_MIN && seconds <= INT32_MAX;
    }
    if (const auto* array = value.array())
        return std::all_of(array->begin(), array->end(), xmlKeepsDates);
    if (const auto* dictionary = value.dictionary())
        return std::all_of(dictionary->begin(), dictionary->end(), [](const auto& entry) { return xmlKeepsDates(entry.second); });
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto value = PropertyList::decode(bytesOf(data, size));
    if (!value)
        return 0;
    FUZZ_CHECK(PropertyList::isPropertyListValue(*value));
    auto binary = PropertyList::encodeBinary(*value);
    FUZZ_CHECK(binary);
    auto fromBinary = PropertyList::decode(*binary);
    FUZZ_CHECK(fromBinary);
    // A value holding NaN cannot be compared; its bytes must still be stable.
    bool comparable = !holdsNaN(*value);
    if (comparable)
        FUZZ_CHECK(*fromBinary == *value);
    FUZZ_CHECK(PropertyList::encodeBinary(*fromBinary) == binary);
    auto xml = PropertyList::encodeXml(*value);
    FUZZ_CHECK(xml);
    auto fromXml = PropertyList::decode(*xml);
    FUZZ_CHECK(fromXml);
    if (xmlKeepsDates(*value) && comparable)
        FUZZ_CHECK(*fromXml == *value);
    FUZZ_CHECK(PropertyList::encodeXml(*fromXml) == xml);
    return 0;
}
