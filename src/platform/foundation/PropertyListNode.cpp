/*
 * Converts between Value and libplist node trees in both directions and cleans text before it goes
 * into a node. Reading walks the tree recursively through convert, bounded by maximumPlistDepth,
 * and leaves scalars to scalarFromPlistNode. Writing builds the tree in plistNodeFromValue and
 * passes every string and dictionary key through storableText. PlistNode owns each tree, and each
 * child node is released to its parent as it is appended.
 */
#include "platform/foundation/PropertyListNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>

namespace foundation {

namespace {

std::string text(plist_t node)
{
    std::uint64_t length = 0;
    const char* pointer = plist_get_string_ptr(node, &length);
    // Strings read back are cleaned as well, so a file holding ill-formed UTF-8 still yields valid
    // text.
    return pointer ? storableText(std::string_view(pointer, length)) : std::string();
}

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 when it is ill-formed or NUL.
std::size_t sequenceLength(std::string_view text)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    // NUL counts as ill-formed, so storableText replaces it.
    if (lead < 0x80)
        return lead ? 1 : 0;
    std::size_t length;
    unsigned char low = 0x80, high = 0xbf;
    // 0xc0 and 0xc1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // After 0xe0, a second byte below 0xa0 would make an overlong form; after 0xed, one above
        // 0x9f would encode a surrogate.
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // After 0xf0, a second byte below 0x90 is overlong; after 0xf4, one above 0x8f would go
        // past U+10FFFF.
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else
        return 0;
    // The size is checked before any later byte is read. Example: "\xE2\x82" gives 0, since it is
    // shorter than the 3 bytes its lead needs.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    }
    return length;
}

std::optional<Value> convert(plist_t node, int depth)
{
    // Depth grows by one for each nested array or dictionary, and the top node is depth 0.
    if (depth > maximumPlistDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_ARRAY: {
        Array array;
        std::uint32_t size = plist_array_get_size(node);
        array.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            auto item = convert(plist_array_get_item(node, i), depth + 1);
            // One item that cannot be converted, such as a UID, fails the whole tree.
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        std::vector<Dictionary::Entry> entries;
        entries.reserve(plist_dict_get_size(node));
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // The iterator reports the end with a null item; any key handed back with it is still
            // freed.
            if (!item) {
                std::free(key);
                break;
            }
            std::string name = storableText(key ? key : "");
            std::free(key);
            auto value = convert(item, depth + 1);
            if (!value) {
                // The iterator is freed on the failure path too.
                std::free(iterator);
                return std::nullopt;
            }
            entries.emplace_back(std::move(name), std::move(*value));
        }
        std::free(iterator);
        return Value(Dictionary::fromEntries(std::move(entries)));
    }
    default:
        return scalarFromPlistNode(node);
    }
}

}

std::string storableText(std::string_view text)
{
    // Plain ASCII, by far the most common, needs no decoding.
    std::size_t i = 0;
    // signed char is positive only for bytes 1 to 127, so this stops at the first NUL or non-ASCII
    // byte.
    while (i < text.size() && static_cast<signed char>(text[i]) > 0)
        ++i;
    while (i < text.size()) {
        std::size_t length = sequenceLength(text.substr(i));
        if (!length)
            break;
        i += length;
    }
    // When every sequence was well formed, the text is returned as it is.
    if (i == text.size())
        return std::string(text);
    std::string result(text.substr(0, i));
    while (i < text.size()) {
        std::size_t length = sequenceLength(text.substr(i));
        if (length) {
            result.append(text.substr(i, length));
            i += length;
        } else {
            // Each bad byte is replaced on its own, and scanning resumes at the next byte.
            // Example: "a\xC3(" passes "a", finds that "(" cannot continue 0xC3, and becomes "a",
            // U+FFFD, "(".
            result.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return result;
}

PlistNode plistStringNode(std::string_view text)
{
    return PlistNode(plist_new_string(storableText(text).c_str()));
}

std::optional<Value> scalarFromPlistNode(plist_t node)
{
    if (!node)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        // Any nonzero flag reads as true.
        return Value(flag != 0);
    }
    case PLIST_UINT: {
        // Binary property lists keep integers as signed 64-bit numbers; libplist hands back their bits.
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        // Example: a stored -1 arrives as the bits 0xFFFFFFFFFFFFFFFF, and the cast turns them
        // back into -1.
        return Value(static_cast<std::int64_t>(bits));
    }
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return Value(real);
    }
    case PLIST_STRING:
        return Value(text(node));
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* pointer = plist_get_data_ptr(node, &length);
        auto bytes = reinterpret_cast<const std::uint8_t*>(pointer);
        return Value(pointer ? Data(bytes, bytes + length) : Data());
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // The node counts from the reference date; adding referenceDateOffset turns that into
        // seconds since 1970.
        return Value(Date { referenceDateOffset + seconds + microseconds / 1e6 });
    }
    default:
        return std::nullopt;
    }
}

PlistNode plistDateNode(Date date)
{
    // Property-list dates in libplist hold 32-bit seconds: dates beyond them are clamped (before any conversion,
    // which would be undefined for them), and a date that is no number at all becomes the reference date.
    double sinceReference = date.timeIntervalSince1970 - referenceDateOffset;
    if (std::isnan(sinceReference))
        sinceReference = 0;
    sinceReference = std::clamp<double>(sinceReference, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max());
    double whole = std::floor(sinceReference);
    // Example: 1.9999996 s gives whole = 1 and microseconds = 1000000, which the carry below turns
    // into 2 s and 0.
    auto microseconds = static_cast<std::int32_t>(std::lround((sinceReference - whole) * 1e6));
    auto seconds = static_cast<std::int64_t>(whole);
    if (microseconds >= 1000000) {
        microseconds -= 1000000;
        ++seconds;
    }
    return PlistNode(plist_new_date(static_cast<std::int32_t>(seconds), microseconds));
}

PlistNode plistNodeFromValue(const Value& value)
{
    switch (value.type()) {
    case ValueType::Absent:
    case ValueType::Null:
        return nullptr;
    case ValueType::Bool:
        return PlistNode(plist_new_bool(*value.asBool() ? 1 : 0));
    case ValueType::Integer:
        // libplist has no signed setter; the bits of a negative number are written as the signed integer they are.
        return PlistNode(plist_new_uint(static_cast<std::uint64_t>(*value.asInteger())));
    case ValueType::Real:
        return PlistNode(plist_new_real(*value.asReal()));
    case ValueType::Text:
        return plistStringNode(*value.textView());
    case ValueType::Data: {
        auto& data = *value.data();
        return PlistNode(plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    case ValueType::Date:
        return plistDateNode(*value.asDate());
    case ValueType::Array: {
        PlistNode array(plist_new_array());
        for (auto& item : *value.array()) {
            auto node = plistNodeFromValue(item);
            if (!node)
                return nullptr;
            // release hands the child to the array; on an early return, the partly built array is
            // freed by its PlistNode.
            plist_array_append_item(array.get(), node.release());
        }
        return array;
    }
    case ValueType::Dictionary: {
        PlistNode dictionary(plist_new_dict());
        for (const auto& [key, item] : *value.dictionary()) {
            auto node = plistNodeFromValue(item);
            if (!node)
                return nullptr;
            // Keys are cleaned like strings, since libplist takes them as NUL-terminated text.
            plist_dict_set_item(dictionary.get(), storableText(key).c_str(), node.release());
        }
        return dictionary;
    }
    }
    // Reached only for a type not named above.
    return nullptr;
}

std::optional<Value> valueFromPlistNode(plist_t node)
{
    if (!node)
        return std::nullopt;
    return convert(node, 0);
}

std::string binaryFromPlistNode(plist_t node)
{
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    // A failed conversion leaves bytes null and yields an empty string.
    std::string result(bytes ? bytes : "", bytes ? length : 0);
    if (bytes)
        plist_to_bin_free(bytes);
    return result;
}

PlistNode plistNodeFromMemory(std::string_view bytes)
{
    // libplist takes a 32-bit length, so larger inputs are refused rather than cut short.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    plist_t node = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
    return PlistNode(node);
}

}
