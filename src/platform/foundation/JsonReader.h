#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Reads UTF-8 JSON into a Value: objects become dictionaries, arrays arrays, null null; integers stay integers
// (beyond the 64-bit range they become reals), other numbers reals. Safe to call from any thread.
class JsonReader {
public:
    enum class Fragments {
        Rejected, // the top level must be an object or an array, as the platform's reader wants by default
        Allowed,
    };

    // How many arrays and objects deep a document may nest; deeper ones are refused. A value this deep, and every
    // walk over it (describing, writing, archiving, destroying), fits the stack of any thread in every build.
    static constexpr std::size_t maximumDepth = 256;

    // Nullopt for anything that is not one whole, valid JSON text (a leading UTF-8 byte-order mark is skipped).
    static std::optional<Value> parse(std::string_view json, Fragments fragments = Fragments::Rejected);
    static std::optional<Value> parse(const char* json, Fragments fragments = Fragments::Rejected);
    // A string or data whose spare capacity holds the parser's padding (64 bytes) is read where it is, uncopied.
    static std::optional<Value> parse(const std::string& json, Fragments fragments = Fragments::Rejected);
    static std::optional<Value> parse(const Data& json, Fragments fragments = Fragments::Rejected);
};

} // namespace foundation
