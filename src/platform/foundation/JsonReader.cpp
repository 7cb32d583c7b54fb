#include "platform/foundation/JsonReader.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>

namespace foundation {

namespace {

using namespace simdjson;

Value fromElement(dom::element element, Dictionary::KeySharing& sharing)
{
    switch (element.type()) {
    case dom::element_type::OBJECT: {
        const dom::object object = element.get_object().value_unsafe();
        // Sorting the borrowed keys first lets the dictionary take its entries already in order,
        // which costs far less than sorting the built entries.
        struct Field {
            std::string_view key;
            dom::element value;
        };
        constexpr std::size_t inlineFields = 32;
        Field inlineBuffer[inlineFields];
        std::vector<Field> heapBuffer;
        const std::size_t count = object.size();
        Field* fields = inlineBuffer;
        if (count > inlineFields) {
            heapBuffer.resize(count);
            fields = heapBuffer.data();
        }
        std::size_t filled = 0;
        for (const auto field : object)
            fields[filled++] = Field { field.key, field.value };
        auto keyLess = [](const Field& a, const Field& b) { return a.key < b.key; };
        if (filled <= inlineFields) {
            for (std::size_t i = 1; i < filled; ++i) {
                const Field moving = fields[i];
                std::size_t j = i;
                for (; j > 0 && keyLess(moving, fields[j - 1]); --j)
                    fields[j] = fields[j - 1];
                fields[j] = moving;
            }
        } else {
            std::stable_sort(fields, fields + filled, keyLess);
        }
        std::vector<Dictionary::Entry> entries;
        entries.reserve(filled);
        for (std::size_t i = 0; i < filled; ++i) {
            // Of repeated keys the last one counts, as for repeated assignment.
            if (i + 1 < filled && fields[i + 1].key == fields[i].key)
                continue;
            entries.emplace_back(std::string(fields[i].key), fromElement(fields[i].value, sharing));
        }
        return Value(Dictionary::fromEntries(std::move(entries), &sharing));
    }
    case dom::element_type::ARRAY: {
        const dom::array array = element.get_array().value_unsafe();
        Array items;
        items.reserve(array.size());
        for (const auto item : array)
            items.push_back(fromElement(item, sharing));
        return Value(std::move(items));
    }
    case dom::element_type::STRING:
        return Value(element.get_string().value_unsafe());
    case dom::element_type::INT64:
        return Value(element.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        // Only values above the int64 range arrive here.
        return Value(static_cast<double>(element.get_uint64().value_unsafe()));
    case dom::element_type::DOUBLE:
        return Value(element.get_double().value_unsafe());
    case dom::element_type::BOOL:
        return Value(element.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
        return Value::null();
    }
    return Value();
}

bool isPlainInteger(std::string_view token)
{
    std::size_t i = token.starts_with('-') ? 1 : 0;
    if (i >= token.size() || token[i] < '1' || token[i] > '9')
        return false;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9')
            return false;
    }
    return true;
}

std::optional<Value> hugeInteger(std::string_view token)
{
    double real = 0;
    if (!isPlainInteger(token) || std::from_chars(token.data(), token.data() + token.size(), real).ec != std::errc())
        return std::nullopt;
    return Value(real);
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isJsonSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isJsonSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// How deep the slower reader below goes. Its frames are large (several kilobytes in sanitizer builds), so it stops
// well before the tree parser's limit rather than run out of stack on a background thread.
constexpr std::size_t onDemandMaximumDepth = 256;

// The slower reader for documents with integers beyond 64 bits, which the tree parser refuses.
template<typename Node>
std::optional<Value> fromOnDemand(Node& node, Dictionary::KeySharing& sharing, std::size_t depth = 0)
{
    if (depth >= onDemandMaximumDepth)
        return std::nullopt;
    ondemand::json_type type;
    if (node.type().get(type))
        return std::nullopt;
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        if (node.get_object().get(object))
            return std::nullopt;
        std::vector<Dictionary::Entry> entries;
        for (auto field : object) {
            std::string_view key;
            if (field.error() || field.unescaped_key().get(key))
                return std::nullopt;
            ondemand::value item = field.value();
            auto value = fromOnDemand(item, sharing, depth + 1);
            if (!value)
                return std::nullopt;
            entries.emplace_back(std::string(key), std::move(*value));
        }
        return Value(Dictionary::fromEntries(std::move(entries), &sharing));
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        if (node.get_array().get(array))
            return std::nullopt;
        Array items;
        for (auto element : array) {
            ondemand::value item;
            if (element.get(item))
                return std::nullopt;
            auto value = fromOnDemand(item, sharing, depth + 1);
            if (!value)
                return std::nullopt;
            items.push_back(std::move(*value));
        }
        return Value(std::move(items));
    }
    case ondemand::json_type::string: {
        std::string_view text;
        if (node.get_string().get(text))
            return std::nullopt;
        return Value(text);
    }
    case ondemand::json_type::number: {
        ondemand::number number;
        if (!node.get_number().get(number)) {
            if (number.is_int64())
                return Value(number.get_int64());
            if (number.is_uint64())
                return Value(static_cast<double>(number.get_uint64()));
            return Value(number.get_double());
        }
        return hugeInteger(trimmed(node.raw_json_token()));
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        if (node.get_bool().get(flag))
            return std::nullopt;
        return Value(flag);
    }
    case ondemand::json_type::null: {
        bool isNull = false;
        if (node.is_null().get(isNull) || !isNull)
            return std::nullopt;
        return Value::null();
    }
    }
    return std::nullopt;
}

std::optional<Value> parseOnDemand(const padded_string& json)
{
    // A scalar document that the tree parser refused for its number can only be that one huge integer.
    const std::string_view whole = trimmed(std::string_view(json.data(), json.size()));
    if (!whole.starts_with('[') && !whole.starts_with('{'))
        return hugeInteger(whole);
    thread_local ondemand::parser parser;
    ondemand::document document;
    if (parser.iterate(json).get(document))
        return std::nullopt;
    Dictionary::KeySharing sharing;
    auto value = fromOnDemand(document, sharing);
    // Only a document read to its very end has no trailing content.
    if (!value || document.current_location().error() != OUT_OF_BOUNDS)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Value> JsonReader::parse(std::string_view json, Fragments fragments)
{
    if (json.starts_with("\xEF\xBB\xBF"))
        json.remove_prefix(3);
    // One parser per thread keeps its buffers between calls.
    thread_local dom::parser parser;
    const padded_string padded(json);
    dom::element root;
    const error_code error = parser.parse(padded).get(root);
    std::optional<Value> value;
    if (!error) {
        Dictionary::KeySharing sharing;
        value = fromElement(root, sharing);
    }
    else if (error == NUMBER_ERROR)
        value = parseOnDemand(padded);
    if (value && fragments == Fragments::Rejected && !value->isArray() && !value->isDictionary())
        return std::nullopt;
    return value;
}

std::optional<Value> JsonReader::parse(const Data& json, Fragments fragments)
{
    return parse(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()), fragments);
}

} // namespace foundation
