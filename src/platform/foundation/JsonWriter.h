#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace foundation {

enum class JsonStyle {
    Compact, // {"a":[1,2]}
    Spaced,  // {"a": [1, 2]} on one line
    Pretty,  // one member per line, indented by two spaces
};

// JSON text of a value: dictionaries in their sorted key order, absent as null, data as Base64 text,
// dates as ISO 8601 UTC text, non-finite reals as null. Invalid UTF-8 in texts becomes U+FFFD.
std::string toJson(const Value& value, JsonStyle style = JsonStyle::Compact);

// Appends `text` as a quoted, escaped JSON string, for writers that keep their own key order.
void appendJsonString(std::string& out, std::string_view text);

} // namespace foundation
