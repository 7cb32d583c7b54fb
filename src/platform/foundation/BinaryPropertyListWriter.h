#pragma once

// Platform-internal: writes binary property lists ("bplist00") without an intermediate node tree.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace foundation {

// Collects objects, then lays them out in one pass. Objects refer to each other by the references this writer
// hands out; a container may be reserved first and filled once its contents have references. Texts and data are
// referred to, not copied: they must outlive take(). Equal UIDs and equal texts added through sharedText() are
// written once. One thread.
class BinaryPropertyListWriter {
public:
    using Reference = std::uint64_t;

    Reference addBool(bool value);
    Reference addInteger(std::int64_t value);
    Reference addReal(double value);
    Reference addDate(Date date);
    Reference addData(std::span<const std::uint8_t> bytes);
    Reference addText(std::string_view text);
    // The one text object for this text, made on first use.
    Reference sharedText(std::string_view text);
    Reference addUid(std::uint64_t value);

    // A container whose contents are given later with setArray or setDictionary.
    Reference reserve();
    void setArray(Reference container, std::span<const Reference> items);
    void setDictionary(Reference container, std::span<const Reference> keys, std::span<const Reference> values);
    Reference addArray(std::span<const Reference> items);
    Reference addDictionary(std::span<const Reference> keys, std::span<const Reference> values);

    // The objects of a property-list value; nothing when it is, or holds, absent or null.
    std::optional<Reference> addValue(const Value& value);

    // The file with `top` as its root object. The writer is empty afterwards.
    std::string take(Reference top);

private:
    enum class Kind : std::uint8_t { Bool, Integer, Real, Date, Data, Text, Uid, Array, Dictionary };
    struct Object {
        Kind kind;
        // Integer and UID values, real and date bits, or the first entry in m_references for containers.
        std::uint64_t number = 0;
        // Bytes for data and texts, entries for arrays, key-value pairs for dictionaries.
        std::uint64_t count = 0;
        const void* pointer = nullptr;
    };

    Reference add(Object object);
    // The bytes the object takes in the file.
    std::size_t objectSize(const Object& object, unsigned referenceSize);
    void writeObject(std::string& out, const Object& object, unsigned referenceSize);
    // The UTF-16 form of a text that is not plain ASCII, in m_units.
    void convertToUtf16(std::string_view text);

    std::vector<Object> m_objects;
    std::vector<Reference> m_references;
    // UID values are archive indexes, so a vector indexed by value stays small and dense.
    std::vector<Reference> m_uids;
    std::unordered_map<std::string_view, Reference> m_texts;
    std::u16string m_units;
};

}
