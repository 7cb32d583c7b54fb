/*
 * Reads the binary property list format straight from the bytes given to open, which checks the
 * magic and the trailer and keeps the sizes and offsets it names. Each accessor turns an object
 * reference into an offset through the offset table, then into a header whose count is checked to
 * fit before the offset table, so every later payload read stays inside the object area. Accessors
 * such as text, find and arrayItem read one object at a time without building anything, while
 * value converts a whole subtree into Value, sharing containers met more than once and charging a
 * size budget. asciiText returns views into those same bytes.
 */
#include "platform/foundation/BinaryPropertyListReader.h"

#include "platform/foundation/PropertyListNode.h"

#include <bit>
#include <cstring>
#include <unordered_map>

namespace foundation {

namespace {

// Every file begins with these eight bytes; the trailer holds everything else needed to find the
// objects.
constexpr std::string_view magic = "bplist00";
constexpr std::size_t trailerSize = 32;

// The high nibble of an object's first byte; the low nibble carries a width or a count.
enum Marker : std::uint8_t {
    Simple = 0x0,
    Int = 0x1,
    RealNumber = 0x2,
    DateNumber = 0x3,
    Bytes = 0x4,
    Ascii = 0x5,
    Utf16 = 0x6,
    UidNumber = 0x8,
    ArrayOf = 0xA,
    DictionaryOf = 0xD,
};

// Callers pass widths of 1 to 8 and bytes already known to be in range; odd widths go byte by
// byte, so bytes 01 02 03 give 0x010203.
std::uint64_t readBigEndian(const char* data, std::size_t size)
{
    // The common widths load in one go; this is the innermost step of every read.
    auto load = [data]<typename T>(T) {
        T value;
        std::memcpy(&value, data, sizeof value);
        // Big-endian hosts keep the loaded bytes as they are; little-endian hosts reverse them.
        if constexpr (std::endian::native == std::endian::little) {
            if constexpr (sizeof value == 2)
                value = __builtin_bswap16(value);
            else if constexpr (sizeof value == 4)
                value = __builtin_bswap32(value);
            else
                value = __builtin_bswap64(value);
        }
        return static_cast<std::uint64_t>(value);
    };
    switch (size) {
    case 1:
        return static_cast<unsigned char>(data[0]);
    case 2:
        return load(std::uint16_t());
    case 4:
        return load(std::uint32_t());
    case 8:
        return load(std::uint64_t());
    default:
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(data[i]);
        return value;
    }
}

// Writes the UTF-8 form of `c` at `out`; returns the bytes written.
std::size_t putUtf8(char* out, char32_t c)
{
    // Example: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9, two bytes.
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    // Only code points from U+10000 up reach here; the largest that utf8FromUtf16 can make is
    // U+10FFFF.
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// UTF-16BE code units as UTF-8; unpaired surrogates and U+0000 become U+FFFD, and `hadNul` tells of the latter.
std::string utf8FromUtf16(const char* data, std::size_t units, bool& hadNul)
{
    // A unit never takes more than three bytes; a pair of them takes four.
    std::string out(units * 3, '\0');
    std::size_t length = 0;
    auto unit = [&](std::size_t i) { return static_cast<char16_t>(readBigEndian(data + 2 * i, 2)); };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = U+1F600, and both units are consumed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        } else if (c == 0) {
            hadNul = true;
            c = 0xFFFD;
        }
        length += putUtf8(out.data() + length, c);
    }
    out.resize(length);
    return out;
}

// Converted texts and data may not outgrow the file by more than this, so that many references to one large
// object cannot make a small file expand without bound.
constexpr std::size_t expansionFactor = 64;

}

std::optional<BinaryPropertyListReader> BinaryPropertyListReader::open(std::string_view bytes)
{
    // The file must hold the magic, at least one object byte and the trailer.
    if (bytes.size() < magic.size() + 1 + trailerSize || bytes.substr(0, magic.size()) != magic)
        return std::nullopt;
    const char* trailer = bytes.data() + bytes.size() - trailerSize;
    BinaryPropertyListReader reader;
    reader.m_bytes = bytes;
    // Trailer layout: byte 6 is the offset width, byte 7 the reference width, then 8-byte fields
    // for object count, top object and offset table position.
    reader.m_offsetSize = static_cast<unsigned char>(trailer[6]);
    reader.m_referenceSize = static_cast<unsigned char>(trailer[7]);
    reader.m_count = readBigEndian(trailer + 8, 8);
    reader.m_top = readBigEndian(trailer + 16, 8);
    const std::uint64_t offsetTable = readBigEndian(trailer + 24, 8);
    const std::size_t tableEnd = bytes.size() - trailerSize;
    // Widths must be 1 to 8 bytes, the top object must exist, and the offset table must lie
    // between the magic and the trailer with room for every entry; dividing the room by the width
    // keeps count times width from overflowing. The next check rejects, for example, 300 objects
    // with 1-byte references, since 299 >> 8 is 1.
    if (reader.m_offsetSize < 1 || reader.m_offsetSize > 8 || reader.m_referenceSize < 1 || reader.m_referenceSize > 8
        || reader.m_count == 0 || reader.m_top >= reader.m_count
        || offsetTable <= magic.size() || offsetTable > tableEnd
        || (tableEnd - offsetTable) / reader.m_offsetSize < reader.m_count)
        return std::nullopt;
    // A reference must be able to name every object.
    if (reader.m_referenceSize < 8 && (reader.m_count - 1) >> (8 * reader.m_referenceSize) != 0)
        return std::nullopt;
    reader.m_offsetTable = static_cast<std::size_t>(offsetTable);
    // Objects end where the offset table begins, so no object's bytes can run into the table or
    // the trailer.
    reader.m_objectsEnd = reader.m_offsetTable;
    // Checking the top object now makes a broken root fail open rather than a later read.
    if (!reader.header(reader.m_top))
        return std::nullopt;
    return reader;
}

// An offset inside the magic or at or past the offset table names no object; open already ensured
// the table holds m_count entries of m_offsetSize bytes.
std::optional<std::size_t> BinaryPropertyListReader::offsetOf(Reference object) const
{
    if (object >= m_count)
        return std::nullopt;
    const std::uint64_t offset = readBigEndian(m_bytes.data() + m_offsetTable + object * m_offsetSize, m_offsetSize);
    if (offset < magic.size() || offset >= m_objectsEnd)
        return std::nullopt;
    return static_cast<std::size_t>(offset);
}

// Callers read positions inside a payload whose size header has already checked; a value naming no
// object is refused.
std::optional<std::uint64_t> BinaryPropertyListReader::readReference(std::size_t position) const
{
    const std::uint64_t reference = readBigEndian(m_bytes.data() + position, m_referenceSize);
    if (reference >= m_count)
        return std::nullopt;
    return reference;
}

// Returns the marker, the element count and where the payload starts, guaranteeing count times the
// element width fits before m_objectsEnd.
std::optional<BinaryPropertyListReader::Header> BinaryPropertyListReader::header(Reference object) const
{
    const auto offset = offsetOf(object);
    if (!offset)
        return std::nullopt;
    Header result;
    result.marker = static_cast<std::uint8_t>(m_bytes[*offset]);
    const std::uint8_t type = result.marker >> 4;
    const std::uint8_t info = result.marker & 0x0F;
    std::size_t position = *offset + 1;
    // Cannot underflow, since offsetOf keeps the offset below m_objectsEnd.
    const std::size_t available = m_objectsEnd - position;
    std::uint64_t unit = 0;
    switch (type) {
    case Simple:
        // Only null (0x00), false (0x08) and true (0x09) are accepted; these carry no payload.
        if (info != 0x0 && info != 0x8 && info != 0x9)
            return std::nullopt;
        result.payload = position;
        return result;
    case Int:
        // Low nibble n means 2^n bytes, so info 4 is a 16-byte integer.
        if (info > 4)
            return std::nullopt;
        result.count = std::uint64_t(1) << info;
        unit = 1;
        break;
    case RealNumber:
        // Only 4-byte and 8-byte reals.
        if (info != 2 && info != 3)
            return std::nullopt;
        result.count = std::uint64_t(1) << info;
        unit = 1;
        break;
    case DateNumber:
        if (info != 3)
            return std::nullopt;
        result.count = 8;
        unit = 1;
        break;
    case UidNumber:
        if (info > 7)
            return std::nullopt;
        // A UID takes info + 1 bytes, 1 to 8.
        result.count = info + 1u;
        unit = 1;
        break;
    case Bytes:
    case Ascii:
    case Utf16:
    case ArrayOf:
    case DictionaryOf:
        result.count = info;
        if (info == 0x0F) {
            // A longer count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (available < 1)
                return std::nullopt;
            const auto countMarker = static_cast<std::uint8_t>(m_bytes[position]);
            // The count integer's own width is 2^info bytes, so info 0 to 3 gives 1, 2, 4 or 8.
            if ((countMarker >> 4) != Int || (countMarker & 0x0F) > 3)
                return std::nullopt;
            const std::size_t size = std::size_t(1) << (countMarker & 0x0F);
            if (available < 1 + size)
                return std::nullopt;
            result.count = readBigEndian(m_bytes.data() + position + 1, size);
            position += 1 + size;
        }
        // Bytes per element: two per UTF-16 unit, one reference per array item, and two per
        // dictionary entry since all keys come first and all values after; three entries with
        // 2-byte references need 12 bytes.
        unit = type == Utf16 ? 2 : type == ArrayOf ? m_referenceSize : type == DictionaryOf ? 2 * m_referenceSize : 1;
        break;
    default:
        return std::nullopt;
    }
    // Dividing instead of multiplying keeps a huge crafted count from overflowing past the check.
    if (result.count > (m_objectsEnd - position) / unit)
        return std::nullopt;
    result.payload = position;
    return result;
}

BinaryPropertyListReader::Kind BinaryPropertyListReader::kind(Reference object) const
{
    const auto found = header(object);
    if (!found)
        return Kind::Invalid;
    switch (found->marker >> 4) {
    case Simple:
        // Of the simple markers header allows, only 0x00 is null; the other two are the booleans.
        return found->marker == 0x00 ? Kind::Null : Kind::Bool;
    case Int:
        return Kind::Integer;
    case RealNumber:
        return Kind::Real;
    case DateNumber:
        return Kind::Date;
    case Bytes:
        return Kind::Data;
    case Ascii:
    case Utf16:
        return Kind::Text;
    case UidNumber:
        return Kind::Uid;
    case ArrayOf:
        return Kind::Array;
    case DictionaryOf:
        return Kind::Dictionary;
    default:
        return Kind::Invalid;
    }
}

// UTF-16 text with NUL comes back with U+FFFD in its place; unlike key, this does not refuse it.
std::optional<std::string> BinaryPropertyListReader::text(Reference object) const
{
    const auto found = header(object);
    if (!found)
        return std::nullopt;
    const char* payload = m_bytes.data() + found->payload;
    if ((found->marker >> 4) == Ascii)
        return storableText(std::string_view(payload, found->count));
    if ((found->marker >> 4) == Utf16) {
        bool hadNul = false;
        return utf8FromUtf16(payload, found->count, hadNul);
    }
    return std::nullopt;
}

// Only ASCII text can be returned as a view into the file bytes without conversion.
std::optional<std::string_view> BinaryPropertyListReader::asciiText(Reference object) const
{
    const auto found = header(object);
    if (!found || (found->marker >> 4) != Ascii)
        return std::nullopt;
    return m_bytes.substr(found->payload, found->count);
}

// Keys with an embedded NUL are refused in either encoding, so no dictionary key carries one.
std::optional<std::string> BinaryPropertyListReader::key(Reference object) const
{
    const auto found = header(object);
    if (!found)
        return std::nullopt;
    const char* payload = m_bytes.data() + found->payload;
    if ((found->marker >> 4) == Ascii) {
        if (std::memchr(payload, 0, found->count))
            return std::nullopt;
        return storableText(std::string_view(payload, found->count));
    }
    if ((found->marker >> 4) != Utf16)
        return std::nullopt;
    bool hadNul = false;
    auto text = utf8FromUtf16(payload, found->count, hadNul);
    if (hadNul)
        return std::nullopt;
    return text;
}

// Compares without converting: the stored count must equal expected's byte length, and each UTF-16
// unit must equal the matching byte of expected taken as unsigned.
bool BinaryPropertyListReader::textEquals(Reference object, std::string_view expected) const
{
    const auto found = header(object);
    if (!found || found->count != expected.size())
        return false;
    const char* payload = m_bytes.data() + found->payload;
    if ((found->marker >> 4) == Ascii)
        return std::memcmp(payload, expected.data(), expected.size()) == 0;
    if ((found->marker >> 4) != Utf16)
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (readBigEndian(payload + 2 * i, 2) != static_cast<unsigned char>(expected[i]))
            return false;
    }
    return true;
}

// The UID payload of 1 to 8 bytes as an unsigned big-endian number.
std::optional<std::uint64_t> BinaryPropertyListReader::uid(Reference object) const
{
    const auto found = header(object);
    if (!found || (found->marker >> 4) != UidNumber)
        return std::nullopt;
    return readBigEndian(m_bytes.data() + found->payload, found->count);
}

// Null, UIDs and containers give nullopt; only leaf values convert here.
std::optional<Value> BinaryPropertyListReader::scalar(Reference object) const
{
    const auto found = header(object);
    if (!found)
        return std::nullopt;
    const char* payload = m_bytes.data() + found->payload;
    switch (found->marker >> 4) {
    case Simple:
        if (found->marker == 0x00)
            return std::nullopt;
        return Value(found->marker == 0x09);
    case Int:
        // Sixteen-byte integers keep their low 64 bits; eight-byte ones are signed.
        return Value(static_cast<std::int64_t>(readBigEndian(payload + (found->count == 16 ? 8 : 0), std::min<std::size_t>(found->count, 8))));
    case RealNumber:
        if (found->count == 4)
            return Value(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(payload, 4)))));
        return Value(std::bit_cast<double>(readBigEndian(payload, 8)));
    case DateNumber:
        // Dates are stored as seconds from a reference date and moved by referenceDateOffset.
        return Value(Date { std::bit_cast<double>(readBigEndian(payload, 8)) + referenceDateOffset });
    case Bytes: {
        auto bytes = reinterpret_cast<const std::uint8_t*>(payload);
        return Value(Data(bytes, bytes + found->count));
    }
    case Ascii:
    case Utf16:
        // header already succeeded for this object, so text cannot fail here.
        return Value(*text(object));
    default:
        return std::nullopt;
    }
}

// Reads header.count references starting at element `first`; dictionaries pass count as first to
// skip past the keys. On failure `out` keeps what was read so far.
bool BinaryPropertyListReader::references(const Header& header, std::uint64_t first, std::vector<Reference>& out) const
{
    out.clear();
    out.reserve(header.count);
    for (std::uint64_t i = 0; i < header.count; ++i) {
        const auto reference = readReference(header.payload + (first + i) * m_referenceSize);
        if (!reference)
            return false;
        out.push_back(*reference);
    }
    return true;
}

bool BinaryPropertyListReader::arrayItems(Reference object, std::vector<Reference>& items) const
{
    const auto found = header(object);
    return found && (found->marker >> 4) == ArrayOf && references(*found, 0, items);
}

// The view keeps payload and count so items can be read one at a time by index without a vector.
std::optional<BinaryPropertyListReader::ArrayView> BinaryPropertyListReader::array(Reference object) const
{
    const auto found = header(object);
    if (!found || (found->marker >> 4) != ArrayOf)
        return std::nullopt;
    return ArrayView { found->payload, found->count };
}

std::optional<BinaryPropertyListReader::Reference> BinaryPropertyListReader::arrayItem(const ArrayView& array, std::uint64_t index) const
{
    if (index >= array.count)
        return std::nullopt;
    return readReference(array.payload + index * m_referenceSize);
}

// keys[i] and values[i] form one entry.
bool BinaryPropertyListReader::dictionaryItems(Reference object, std::vector<Reference>& keys, std::vector<Reference>& values) const
{
    const auto found = header(object);
    return found && (found->marker >> 4) == DictionaryOf && references(*found, 0, keys) && references(*found, found->count, values);
}

// Linear scan in stored order, so with duplicate keys the first match wins; key references that
// name no object are skipped.
std::optional<BinaryPropertyListReader::Reference> BinaryPropertyListReader::find(Reference dictionary, std::string_view key) const
{
    const auto found = header(dictionary);
    if (!found || (found->marker >> 4) != DictionaryOf)
        return std::nullopt;
    for (std::uint64_t i = 0; i < found->count; ++i) {
        const auto keyReference = readReference(found->payload + i * m_referenceSize);
        if (keyReference && textEquals(*keyReference, key))
            return readReference(found->payload + (found->count + i) * m_referenceSize);
    }
    return std::nullopt;
}

// State for one value() call, indexed by reference.
struct BinaryPropertyListReader::Conversion {
    enum class State : std::uint8_t { New, InProgress, Done };
    std::vector<State> state;
    // Containers met again are shared rather than converted again, which also keeps crafted files from growing
    // exponentially.
    std::unordered_map<Reference, Value> done;
    std::size_t budget = 0;
    // Shared by every dictionary built during one conversion.
    Dictionary::KeySharing keySharing;
};

std::optional<Value> BinaryPropertyListReader::value(Reference object) const
{
    Conversion conversion;
    conversion.state.assign(m_count, Conversion::State::New);
    // A 1000-byte file may yield at most 64000 bytes of text, data and keys.
    conversion.budget = m_bytes.size() * expansionFactor;
    return convert(object, 0, conversion);
}

std::optional<Value> BinaryPropertyListReader::convert(Reference object, int depth, Conversion& conversion) const
{
    // The depth limit bounds recursion on deeply nested containers.
    if (depth > maximumPlistDepth || object >= m_count)
        return std::nullopt;
    const auto found = header(object);
    if (!found)
        return std::nullopt;
    const std::uint8_t type = found->marker >> 4;
    if (type != ArrayOf && type != DictionaryOf) {
        // UTF-16 is charged three bytes per unit, the most its UTF-8 can take; everything else by
        // its count, so a 10-unit UTF-16 string costs 30.
        const std::uint64_t size = type == Utf16 ? 3 * found->count : found->count;
        if (size > conversion.budget)
            return std::nullopt;
        conversion.budget -= size;
        return scalar(object);
    }
    // The reference stays valid, since nothing resizes the state vector during recursion.
    auto& state = conversion.state[object];
    if (state == Conversion::State::Done)
        return conversion.done[object];
    // A container that holds itself, directly or further down, is a damaged file.
    if (state == Conversion::State::InProgress)
        return std::nullopt;
    // Any failure below returns nullopt all the way up, so an object left InProgress is never
    // looked at again.
    state = Conversion::State::InProgress;
    std::optional<Value> result;
    if (type == ArrayOf) {
        Array array;
        array.reserve(found->count);
        for (std::uint64_t i = 0; i < found->count; ++i) {
            const auto item = readReference(found->payload + i * m_referenceSize);
            auto converted = item ? convert(*item, depth + 1, conversion) : std::nullopt;
            if (!converted)
                return std::nullopt;
            array.push_back(std::move(*converted));
        }
        result = Value(std::move(array));
    } else {
        std::vector<Dictionary::Entry> entries;
        entries.reserve(found->count);
        for (std::uint64_t i = 0; i < found->count; ++i) {
            const auto keyObject = readReference(found->payload + i * m_referenceSize);
            const auto item = readReference(found->payload + (found->count + i) * m_referenceSize);
            if (!keyObject || !item)
                return std::nullopt;
            auto name = key(*keyObject);
            // The key's length is charged before its value is converted.
            if (!name || name->size() > conversion.budget)
                return std::nullopt;
            conversion.budget -= name->size();
            auto converted = convert(*item, depth + 1, conversion);
            if (!converted)
                return std::nullopt;
            entries.emplace_back(std::move(*name), std::move(*converted));
        }
        result = Value(Dictionary::fromEntries(std::move(entries), &conversion.keySharing));
    }
    conversion.state[object] = Conversion::State::Done;
    // Later references to this container get this stored Value instead of being converted again.
    conversion.done.emplace(object, *result);
    return result;
}

}
