#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Property-list files (libplist), as the platform's property-list serialization reads and writes them.
class PropertyList {
public:
    // True when the value is a property-list value: no absent or null anywhere in it.
    static bool isPropertyListValue(const Value& value);
    // The binary property list of the value; nothing when it is no property-list value.
    static std::optional<std::string> encodeBinary(const Value& value);
    // The XML property list of the value; nothing when it is no property-list value.
    static std::optional<std::string> encodeXml(const Value& value);
    // The value of a binary or XML property list; nothing when the bytes are neither or hold archive UIDs.
    static std::optional<Value> decode(std::string_view bytes);
};

}
