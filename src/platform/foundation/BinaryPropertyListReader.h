#pragma once

// Platform-internal: reads binary property lists ("bplist00") straight from their bytes.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// A checked view of a binary property list. Objects are read on demand through their references, so a reader
// can walk a keyed archive's object table in one pass; every offset, count and reference is checked against the
// bytes, which must outlive the reader. Any thread, one at a time.
class BinaryPropertyListReader {
public:
    using Reference = std::uint64_t;

    enum class Kind { Null, Bool, Integer, Real, Date, Data, Text, Uid, Array, Dictionary, Invalid };

    // Nothing when the bytes are no binary property list (header, trailer and offset table are checked here).
    static std::optional<BinaryPropertyListReader> open(std::string_view bytes);

    Reference top() const { return m_top; }
    Kind kind(Reference object) const;

    // The text of a text object (ill-formed UTF-16 and NUL become U+FFFD); nothing for any other object.
    std::optional<std::string> text(Reference object) const;
    // True when the object is a text equal to `expected`, which must be ASCII without NUL.
    bool textEquals(Reference object, std::string_view expected) const;
    // The bytes of an ASCII text object as they are in the file; nothing for any other object.
    std::optional<std::string_view> asciiText(Reference object) const;
    // The text of a dictionary key; nothing for other objects and for texts holding U+0000, which no key may hold.
    std::optional<std::string> key(Reference object) const;
    std::optional<std::uint64_t> uid(Reference object) const;
    // A number, text, data or date object as a value; nothing for any other object.
    std::optional<Value> scalar(Reference object) const;

    // The references an array holds; false for any other object or a damaged one.
    bool arrayItems(Reference object, std::vector<Reference>& items) const;
    // Where an array's references stand, to read them one by one without copying a long array's list.
    struct ArrayView {
        std::size_t payload = 0;
        std::uint64_t count = 0;
    };
    std::optional<ArrayView> array(Reference object) const;
    // The reference at `index`; nothing when the index is out of range or the reference is broken.
    std::optional<Reference> arrayItem(const ArrayView& array, std::uint64_t index) const;
    // The references of a dictionary's keys and values, in file order; false for any other object.
    bool dictionaryItems(Reference object, std::vector<Reference>& keys, std::vector<Reference>& values) const;
    // The value of the dictionary entry whose key is the ASCII `key`; nothing when there is none.
    std::optional<Reference> find(Reference dictionary, std::string_view key) const;

    // The whole object as a value. Nothing for UIDs, for cycles, for trees deeper than the property-list depth
    // limit, and for dictionary keys that are no texts or hold U+0000 (such a file counts as damaged).
    std::optional<Value> value(Reference object) const;

private:
    struct Header {
        std::uint8_t marker = 0;
        std::uint64_t count = 0;
        // Where the payload (the bytes, characters or references) begins.
        std::size_t payload = 0;
    };

    BinaryPropertyListReader() = default;
    std::optional<std::size_t> offsetOf(Reference object) const;
    std::optional<Header> header(Reference object) const;
    std::optional<std::uint64_t> readReference(std::size_t position) const;
    bool references(const Header& header, std::uint64_t first, std::vector<Reference>& out) const;
    struct Conversion;
    std::optional<Value> convert(Reference object, int depth, Conversion& conversion) const;

    std::string_view m_bytes;
    std::size_t m_objectsEnd = 0;
    std::size_t m_offsetTable = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    unsigned m_offsetSize = 0;
    unsigned m_referenceSize = 0;
};

}
