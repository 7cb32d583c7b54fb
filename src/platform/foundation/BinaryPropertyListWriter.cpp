/*
 * Builds a binary property list in two phases: each add or set call records a small Object in
 * m_objects, with container contents copied into the shared m_references list, and take() then
 * lays everything out. A reference is an index into m_objects, and objects are written in that
 * order. take() first sizes every object to fix the offsets, then writes the header, the objects,
 * the offset table and the 32-byte trailer. sharedText and addUid reuse existing objects through
 * look-up tables. Every reserved container must be set before take().
 */
#include "platform/foundation/BinaryPropertyListWriter.h"

#include "platform/foundation/PropertyListNode.h"

#include <bit>

namespace foundation {

namespace {

// Writes the low `size` bytes, most significant first; 0x1234 with size 2 gives 0x12 then 0x34,
// and any higher bytes are dropped.
void appendBigEndian(std::string& out, std::uint64_t value, unsigned size)
{
    for (unsigned i = size; i-- > 0;)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The fewest of 1, 2, 4 or 8 bytes that hold the number.
unsigned byteSize(std::uint64_t value)
{
    // 300 needs 2 bytes; 70000 needs 4.
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFFu ? 4 : 8;
}

// The file stores widths as powers of two, so the count of trailing zeros is the exponent: 1, 2, 4
// and 8 give 0, 1, 2 and 3.
unsigned log2Size(unsigned size)
{
    return static_cast<unsigned>(std::countr_zero(size));
}

// A count below 15 fits in the marker's low nibble; otherwise the nibble is 0xF and an integer
// object follows, so 20 bytes of data give 0x4F, 0x10, 0x14.
void appendMarker(std::string& out, std::uint8_t type, std::uint64_t count)
{
    if (count < 15) {
        out += static_cast<char>((type << 4) | count);
        return;
    }
    out += static_cast<char>((type << 4) | 0x0F);
    const unsigned size = byteSize(count);
    out += static_cast<char>(0x10 | log2Size(size));
    appendBigEndian(out, count, size);
}

// A NUL or any byte that reads as negative sends the text down the UTF-16 path.
bool isPlainAscii(std::string_view text)
{
    for (char c : text) {
        if (c <= 0)
            return false;
    }
    return true;
}

}

// References are handed out in call order, so reference n is the nth object written and the nth
// offset-table entry.
BinaryPropertyListWriter::Reference BinaryPropertyListWriter::add(Object object)
{
    m_objects.push_back(object);
    return m_objects.size() - 1;
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addBool(bool value)
{
    return add({ .kind = Kind::Bool, .number = value ? 1u : 0u });
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addInteger(std::int64_t value)
{
    // Negative values keep their two's-complement bits; objectSize and writeObject cast back to
    // spot them and give them eight bytes.
    return add({ .kind = Kind::Integer, .number = static_cast<std::uint64_t>(value) });
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addReal(double value)
{
    return add({ .kind = Kind::Real, .number = std::bit_cast<std::uint64_t>(value) });
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addDate(Date date)
{
    // Dates are stored as seconds from the reference date rather than from 1970, hence the
    // subtraction.
    return add({ .kind = Kind::Date, .number = std::bit_cast<std::uint64_t>(date.timeIntervalSince1970 - referenceDateOffset) });
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addData(std::span<const std::uint8_t> bytes)
{
    // Only the pointer and size are kept; the bytes are copied in take().
    return add({ .kind = Kind::Data, .count = bytes.size(), .pointer = bytes.data() });
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addText(std::string_view text)
{
    return add({ .kind = Kind::Text, .count = text.size(), .pointer = text.data() });
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::sharedText(std::string_view text)
{
    // The placeholder 0 is replaced only on first insertion; later calls with equal text return
    // the first object.
    auto [it, inserted] = m_texts.try_emplace(text, 0);
    if (inserted)
        it->second = addText(text);
    return it->second;
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addUid(std::uint64_t value)
{
    constexpr auto none = ~Reference(0);
    // Growing to at least double keeps rising values cheap: size 4 and value 4 give 8 slots, value
    // 100 gives 101.
    if (value >= m_uids.size())
        m_uids.resize(std::max<std::size_t>(value + 1, m_uids.size() * 2), none);
    if (m_uids[value] == none)
        m_uids[value] = add({ .kind = Kind::Uid, .number = value });
    return m_uids[value];
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::reserve()
{
    // An empty array that takes a reference now. If never set, it is written as an empty array.
    return add({ .kind = Kind::Array });
}

void BinaryPropertyListWriter::setArray(Reference container, std::span<const Reference> items)
{
    // `number` records where this container's entries start in m_references.
    m_objects[container] = { .kind = Kind::Array, .number = m_references.size(), .count = items.size() };
    m_references.insert(m_references.end(), items.begin(), items.end());
}

void BinaryPropertyListWriter::setDictionary(Reference container, std::span<const Reference> keys, std::span<const Reference> values)
{
    // Keys are stored first, then values, so writeObject reads 2 × count entries from `number`;
    // values must hold as many entries as keys.
    m_objects[container] = { .kind = Kind::Dictionary, .number = m_references.size(), .count = keys.size() };
    m_references.insert(m_references.end(), keys.begin(), keys.end());
    m_references.insert(m_references.end(), values.begin(), values.end());
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addArray(std::span<const Reference> items)
{
    const auto container = reserve();
    setArray(container, items);
    return container;
}

BinaryPropertyListWriter::Reference BinaryPropertyListWriter::addDictionary(std::span<const Reference> keys, std::span<const Reference> values)
{
    const auto container = reserve();
    setDictionary(container, keys, values);
    return container;
}

// Recurses depth-first. When a null or absent value is met, objects already added for earlier
// items stay in the writer.
std::optional<BinaryPropertyListWriter::Reference> BinaryPropertyListWriter::addValue(const Value& value)
{
    switch (value.type()) {
    case ValueType::Absent:
    case ValueType::Null:
        return std::nullopt;
    case ValueType::Bool:
        return addBool(*value.asBool());
    case ValueType::Integer:
        return addInteger(*value.asInteger());
    case ValueType::Real:
        return addReal(*value.asReal());
    case ValueType::Text:
        return addText(*value.textView());
    case ValueType::Data:
        return addData(*value.data());
    case ValueType::Date:
        return addDate(*value.asDate());
    case ValueType::Array: {
        std::vector<Reference> items;
        items.reserve(value.size());
        for (auto& item : *value.array()) {
            auto reference = addValue(item);
            if (!reference)
                return std::nullopt;
            items.push_back(*reference);
        }
        return addArray(items);
    }
    case ValueType::Dictionary: {
        std::vector<Reference> keys, values;
        keys.reserve(value.size());
        values.reserve(value.size());
        for (const auto& [key, item] : *value.dictionary()) {
            auto reference = addValue(item);
            if (!reference)
                return std::nullopt;
            // The key is added only once its value succeeded. sharedText writes a key that repeats
            // across dictionaries once.
            keys.push_back(sharedText(key));
            values.push_back(*reference);
        }
        return addDictionary(keys, values);
    }
    }
    return std::nullopt;
}

void BinaryPropertyListWriter::convertToUtf16(std::string_view text)
{
    // Relies on `storable` being well-formed UTF-8, so the lead byte alone gives the length and
    // continuation bytes are not checked.
    const std::string storable = storableText(text);
    m_units.clear();
    for (std::size_t i = 0; i < storable.size();) {
        const auto lead = static_cast<unsigned char>(storable[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // `0x7F >> length` keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(storable[i + k]) & 0x3F);
        i += length;
        // Beyond the basic plane a surrogate pair is needed: U+1F600 becomes 0xF600, giving 0xD800
        // + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            m_units += static_cast<char16_t>(0xD800 + (c >> 10));
            m_units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            m_units += static_cast<char16_t>(c);
        }
    }
}

// Every size here must match what writeObject emits byte for byte, or the offsets in take() would
// point into the wrong objects.
std::size_t BinaryPropertyListWriter::objectSize(const Object& object, unsigned referenceSize)
{
    // Mirrors appendMarker: one byte, or the 0xF marker plus an integer marker plus the count's
    // bytes.
    auto marker = [](std::uint64_t count) -> std::size_t { return count < 15 ? 1 : 2 + byteSize(count); };
    switch (object.kind) {
    case Kind::Bool:
        return 1;
    case Kind::Integer:
        return 1 + (static_cast<std::int64_t>(object.number) < 0 ? 8 : byteSize(object.number));
    case Kind::Real:
    case Kind::Date:
        return 9;
    case Kind::Data:
        return marker(object.count) + object.count;
    case Kind::Text: {
        const std::string_view text(static_cast<const char*>(object.pointer), object.count);
        if (isPlainAscii(text))
            return marker(text.size()) + text.size();
        // The text is converted again in writeObject, since m_units holds only the latest
        // conversion.
        convertToUtf16(text);
        // The marker counts UTF-16 units, each taking two bytes.
        return marker(m_units.size()) + 2 * m_units.size();
    }
    case Kind::Uid:
        return 1 + byteSize(object.number);
    case Kind::Array:
        return marker(object.count) + object.count * referenceSize;
    case Kind::Dictionary:
        return marker(object.count) + 2 * object.count * referenceSize;
    }
    return 0;
}

void BinaryPropertyListWriter::writeObject(std::string& out, const Object& object, unsigned referenceSize)
{
    switch (object.kind) {
    case Kind::Bool:
        out += static_cast<char>(object.number ? 0x09 : 0x08);
        return;
    case Kind::Integer: {
        const auto value = static_cast<std::int64_t>(object.number);
        // Negative numbers take eight bytes, the only signed width.
        const unsigned size = value < 0 ? 8 : byteSize(object.number);
        out += static_cast<char>(0x10 | log2Size(size));
        appendBigEndian(out, object.number, size);
        return;
    }
    case Kind::Real:
        // 0x23 is a real of 2^3 = 8 bytes; 0x33 below is the date marker of the same width.
        out += static_cast<char>(0x23);
        appendBigEndian(out, object.number, 8);
        return;
    case Kind::Date:
        out += static_cast<char>(0x33);
        appendBigEndian(out, object.number, 8);
        return;
    case Kind::Data:
        appendMarker(out, 0x4, object.count);
        out.append(static_cast<const char*>(object.pointer), object.count);
        return;
    case Kind::Text: {
        const std::string_view text(static_cast<const char*>(object.pointer), object.count);
        if (isPlainAscii(text)) {
            appendMarker(out, 0x5, text.size());
            out.append(text);
            return;
        }
        // Anything beyond ASCII is kept as UTF-16, after ill-formed sequences and NUL became U+FFFD.
        convertToUtf16(text);
        const std::u16string& units = m_units;
        appendMarker(out, 0x6, units.size());
        for (char16_t unit : units)
            appendBigEndian(out, unit, 2);
        return;
    }
    case Kind::Uid: {
        const unsigned size = byteSize(object.number);
        // UID markers store width minus one, not its log2, so widths 1, 2, 4 and 8 give low
        // nibbles 0, 1, 3 and 7.
        out += static_cast<char>(0x80 | (size - 1));
        appendBigEndian(out, object.number, size);
        return;
    }
    case Kind::Array:
    case Kind::Dictionary: {
        appendMarker(out, object.kind == Kind::Array ? 0xA : 0xD, object.count);
        const std::uint64_t entries = object.kind == Kind::Array ? object.count : 2 * object.count;
        for (std::uint64_t i = 0; i < entries; ++i)
            appendBigEndian(out, m_references[object.number + i], referenceSize);
        return;
    }
    }
}

std::string BinaryPropertyListWriter::take(Reference top)
{
    // The widest reference is the last index: 300 objects need 2-byte references.
    const unsigned referenceSize = byteSize(m_objects.size() - 1);
    // The look-up tables have done their work; their memory goes before the file's arrives.
    m_uids = {};
    m_texts = {};
    // Sizes first, so that the file takes one allocation of exactly its size.
    std::vector<std::uint64_t> offsets;
    offsets.reserve(m_objects.size());
    // Offsets start after the 8-byte "bplist00" header.
    std::uint64_t position = 8;
    for (const auto& object : m_objects) {
        offsets.push_back(position);
        position += objectSize(object, referenceSize);
    }
    // Offsets only grow, so the last one decides the width.
    const unsigned offsetSize = byteSize(offsets.empty() ? 0 : offsets.back());
    std::string out;
    // The 32 covers the trailer.
    out.reserve(position + offsets.size() * offsetSize + 32);
    out.append("bplist00");
    for (const auto& object : m_objects)
        writeObject(out, object, referenceSize);
    const std::uint64_t offsetTable = out.size();
    for (auto offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // Trailer layout: six zero bytes, offset width, reference width, then object count, top object
    // and offset-table position as 8-byte big-endian numbers.
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(referenceSize);
    appendBigEndian(out, m_objects.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, offsetTable, 8);
    // Clearing both lets the writer start a new file and drops the pointers into the caller's
    // texts and data.
    m_objects = {};
    m_references = {};
    return out;
}

}
