#pragma once

// Platform-internal: conversions between Value and libplist node trees, for XML property lists, and the
// text rules every property list follows.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <plist/plist.h>
#include <string>
#include <string_view>

namespace foundation {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
// Owns a libplist node tree.
using PlistNode = std::unique_ptr<void, PlistDeleter>;

// Seconds from 1970-01-01 to 2001-01-01, the reference date of property-list dates.
inline constexpr double referenceDateOffset = 978307200;

// Deeper trees are refused on reading, so that hostile files cannot exhaust the stack.
inline constexpr int maximumPlistDepth = 256;

// A node tree for a property-list value; empty when the value is, or holds, absent or null.
PlistNode plistNodeFromValue(const Value& value);
// The value of a node tree; nothing for UIDs or trees nested deeper than maximumPlistDepth.
std::optional<Value> valueFromPlistNode(plist_t node);

// A single number, text, data or date node as a value; nothing for any other node.
std::optional<Value> scalarFromPlistNode(plist_t node);
// A plist date node for a date.
PlistNode plistDateNode(Date date);

// The text with every ill-formed UTF-8 sequence (overlong forms and encoded surrogates too) and every NUL replaced
// by U+FFFD: property lists keep texts as Unicode and libplist's string nodes end at NUL, so either would
// otherwise be mangled or cut short on the way to the file.
std::string storableText(std::string_view text);
// A string node for a text, made storable first.
PlistNode plistStringNode(std::string_view text);

// The binary property list of a node tree.
std::string binaryFromPlistNode(plist_t node);
// The node tree of a binary or XML property list; empty when the bytes are neither.
PlistNode plistNodeFromMemory(std::string_view bytes);

}
