#include "platform/foundation/JsonReader.h"

#include <simdjson.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace foundation {

namespace {

using namespace simdjson;

// Room for up to `capacity` objects, made one after another in place; it destroys those made when it goes.
template<typename T>
class Block {
public:
    explicit Block(std::size_t capacity) : m_items(std::allocator<T>().allocate(capacity)), m_capacity(capacity) { }
    ~Block()
    {
        std::destroy_n(m_items, m_made);
        std::allocator<T>().deallocate(m_items, m_capacity);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::size_t room() const { return m_capacity - m_made; }
    T* next() const { return m_items + m_made; }
    // Makes the next object from what `make` returns, in place rather than moved there.
    template<typename Make>
    T* make(Make&& make)
    {
        assert(room() > 0);
        T* item = ::new (static_cast<void*>(m_items + m_made)) T(make());
        ++m_made;
        return item;
    }

private:
    T* m_items;
    std::size_t m_capacity;
    std::size_t m_made = 0;
};

// The characters of a block's longer texts, copied in one after another, so that a text needs no allocation of its
// own; it goes with the block, after the values that refer to it.
class TextStore {
public:
    std::string_view keep(std::string_view text)
    {
        if (static_cast<std::size_t>(m_end - m_next) < text.size()) {
            const std::size_t size = std::max(chunkSize, text.size());
            m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
            m_next = m_chunks.back().get();
            m_end = m_next + size;
        }
        char* kept = std::copy(text.begin(), text.end(), m_next) - text.size();
        m_next += text.size();
        return { kept, text.size() };
    }

private:
    static constexpr std::size_t chunkSize = 16 * 1024;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

// The longest text a string holds without an allocation of its own.
const std::size_t shortText = std::string().capacity();

// The values of a run of a list's rows, made in one piece, with the texts they refer to.
struct ValueBlock {
    explicit ValueBlock(std::size_t capacity) : values(capacity) { }
    // Declared first, so that it goes after the values.
    TextStore texts;
    Block<Value> values;
};

// Builds the values of one parse. The keys stay in the parser's buffer, which outlives the builder.
class TreeBuilder {
public:
    Value build(dom::element element);

private:
    // An object's keys in the order the text gives them, the fields that make the dictionary in key order (a
    // repeated key counts once, its last time, as for repeated assignment), and the shared list of those keys.
    struct Shape {
        std::vector<std::string_view> keys;
        std::vector<std::uint32_t> order;
        std::shared_ptr<std::vector<std::string>> keyList;
    };
    struct Field {
        std::string_view key;
        dom::element value;
    };

    // Apart from build() and each other, so that a nesting level costs the call stack only the frames it uses.
    [[gnu::noinline]] Value buildArray(dom::array array);
    // With `values`, the dictionary's values are made there when they fit.
    [[gnu::noinline]] Dictionary buildObject(dom::object object, const std::shared_ptr<ValueBlock>* block = nullptr);
    // Valid until the next call: building nested values may put another shape in its place.
    const Shape& shapeOf(std::span<const Field> fields);

    Dictionary::KeySharing m_sharing;
    // The fields of the objects under construction, innermost last: one pair of stacks for the whole parse keeps
    // deep nesting off the call stack and spares each object allocations of its own.
    std::vector<Field> m_fields;
    std::vector<dom::element> m_ordered;
    // The rows of a list share one shape: the text's own key order finds it without sorting or copying keys.
    static constexpr std::size_t rememberedShapes = 8;
    std::vector<std::unique_ptr<const Shape>> m_shapes;
    std::size_t m_lastShape = 0;
    std::size_t m_nextShape = 0;
};

const TreeBuilder::Shape& TreeBuilder::shapeOf(std::span<const Field> fields)
{
    auto sameKeys = [&](const Shape& shape) {
        if (shape.keys.size() != fields.size())
            return false;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (shape.keys[i] != fields[i].key)
                return false;
        }
        return true;
    };
    for (std::size_t tried = 0; tried < m_shapes.size(); ++tried) {
        const std::size_t index = (m_lastShape + tried) % m_shapes.size();
        if (sameKeys(*m_shapes[index])) {
            m_lastShape = index;
            return *m_shapes[index];
        }
    }
    auto shape = std::make_unique<Shape>();
    shape->keys.reserve(fields.size());
    for (const auto& field : fields)
        shape->keys.push_back(field.key);
    std::vector<std::uint32_t> sorted(fields.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return fields[a].key < fields[b].key; });
    std::vector<std::string_view> keys;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i + 1 < sorted.size() && fields[sorted[i + 1]].key == fields[sorted[i]].key)
            continue;
        shape->order.push_back(sorted[i]);
        keys.push_back(fields[sorted[i]].key);
    }
    shape->keyList = m_sharing.share(std::span<const std::string_view>(keys));
    if (m_shapes.size() < rememberedShapes) {
        m_lastShape = m_shapes.size();
        m_shapes.push_back(std::move(shape));
    } else {
        m_lastShape = m_nextShape++ % rememberedShapes;
        m_shapes[m_lastShape] = std::move(shape);
    }
    return *m_shapes[m_lastShape];
}

Dictionary TreeBuilder::buildObject(dom::object object, const std::shared_ptr<ValueBlock>* block)
{
    const std::size_t fieldsBase = m_fields.size();
    for (const auto field : object)
        m_fields.push_back(Field { field.key, field.value });
    const std::size_t filled = m_fields.size() - fieldsBase;
    if (filled == 0)
        return Dictionary();
    // Held here, since building the values below may put other shapes in its place.
    const Shape& shape = shapeOf(std::span<const Field>(m_fields.data() + fieldsBase, filled));
    auto keyList = shape.keyList;
    const std::size_t distinct = shape.order.size();
    // The fields' values in key order, taken before building them moves the shape.
    const std::size_t base = m_ordered.size();
    for (std::size_t i = 0; i < distinct; ++i)
        m_ordered.push_back(m_fields[fieldsBase + shape.order[i]].value);
    m_fields.resize(fieldsBase);
    // Nested objects grow the stack of elements, so each is read by its index, not through a pointer.
    auto buildField = [&](std::size_t i) {
        const dom::element element = m_ordered[base + i];
        return build(element);
    };
    Dictionary result;
    if (block && (*block)->values.room() >= distinct) {
        // Values built below go to blocks of their own, so these stay side by side.
        Block<Value>& values = (*block)->values;
        std::shared_ptr<const Value> first(*block, values.next());
        for (std::size_t i = 0; i < distinct; ++i) {
            values.make([&] {
                const dom::element element = m_ordered[base + i];
                // A text longer than a string holds in itself refers to the block's copy.
                if (element.type() == dom::element_type::STRING) {
                    const std::string_view text = element.get_string().value_unsafe();
                    if (text.size() > shortText)
                        return Value::referringTo((*block)->texts.keep(text));
                }
                return buildField(i);
            });
        }
        result = Dictionary::fromSortedKeys(std::move(keyList), std::move(first), distinct);
    } else {
        std::vector<Value> own;
        own.reserve(distinct);
        for (std::size_t i = 0; i < distinct; ++i)
            own.push_back(buildField(i));
        result = Dictionary::fromSortedKeys(std::move(keyList), std::move(own));
    }
    m_ordered.resize(base);
    return result;
}

Value TreeBuilder::buildArray(dom::array array)
{
    Array items;
    items.reserve(array.size());
    // The rows of a list are made in blocks, the dictionaries in one piece and their values in another,
    // rather than one by one; a row kept alone keeps its block.
    constexpr std::size_t rowsPerBlock = 64;
    std::shared_ptr<Block<Dictionary>> rows;
    std::shared_ptr<ValueBlock> values;
    const auto end = array.end();
    for (auto it = array.begin(); it != end; ++it) {
        const dom::element item = *it;
        if (item.type() != dom::element_type::OBJECT) {
            items.push_back(build(item));
            continue;
        }
        if (!rows || rows->room() == 0) {
            std::size_t rowsInBlock = 0;
            std::size_t fieldCount = 0;
            for (auto ahead = it; ahead != end && rowsInBlock < rowsPerBlock; ++ahead) {
                const dom::element next = *ahead;
                if (next.type() == dom::element_type::OBJECT) {
                    ++rowsInBlock;
                    fieldCount += next.get_object().value_unsafe().size();
                }
            }
            rows = std::make_shared<Block<Dictionary>>(rowsInBlock);
            values = std::make_shared<ValueBlock>(fieldCount);
        }
        Dictionary* row = rows->make([&] { return buildObject(item.get_object().value_unsafe(), &values); });
        items.push_back(Value(std::shared_ptr<Dictionary>(rows, row)));
    }
    return Value(std::move(items));
}

Value TreeBuilder::build(dom::element element)
{
    switch (element.type()) {
    case dom::element_type::OBJECT:
        return Value(buildObject(element.get_object().value_unsafe()));
    case dom::element_type::ARRAY:
        return buildArray(element.get_array().value_unsafe());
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

// The slower reader for documents with integers beyond 64 bits, which the tree parser refuses. `depth` counts the
// arrays and objects around the node.
template<typename Node>
std::optional<Value> fromOnDemand(Node& node, Dictionary::KeySharing& sharing, std::size_t depth = 0)
{
    ondemand::json_type type;
    if (node.type().get(type))
        return std::nullopt;
    if ((type == ondemand::json_type::object || type == ondemand::json_type::array) && depth >= JsonReader::maximumDepth)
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

// A parser's buffers grow to fit the largest document it read, about fifteen times its size, and stay. A thread
// keeps them for documents up to this size, as list pages are; after a larger one they are given back at once,
// so that one large reply does not hold hundreds of megabytes for the life of the thread.
constexpr std::size_t largestDocumentWithKeptBuffers = std::size_t(1) << 20;

template<typename Parser>
void giveBackBuffersAfter(Parser& parser, std::size_t documentSize)
{
    if (documentSize > largestDocumentWithKeptBuffers)
        parser = Parser();
}

std::optional<Value> parseOnDemand(padded_string_view json)
{
    // A scalar document that the tree parser refused for its number can only be that one huge integer.
    const std::string_view whole = trimmed(std::string_view(json.data(), json.size()));
    if (!whole.starts_with('[') && !whole.starts_with('{'))
        return hugeInteger(whole);
    thread_local ondemand::parser parser;
    std::optional<Value> value;
    if (ondemand::document document; !parser.iterate(json).get(document)) {
        Dictionary::KeySharing sharing;
        value = fromOnDemand(document, sharing);
        // Only a document read to its very end has no trailing content.
        if (value && document.current_location().error() != OUT_OF_BOUNDS)
            value.reset();
    }
    giveBackBuffersAfter(parser, json.size());
    return value;
}

// `room` is how many bytes past the end of the text the caller's buffer holds: with enough of them for the
// parser's padding, the text is read where it is rather than copied first.
std::optional<Value> parseText(std::string_view json, std::size_t room, JsonReader::Fragments fragments)
{
    if (json.starts_with("\xEF\xBB\xBF"))
        json.remove_prefix(3);
    // Nothing is no JSON; the parser must not be handed the null pointer of an empty buffer.
    if (json.empty())
        return std::nullopt;
    const bool padded = room >= SIMDJSON_PADDING;
    // One parser per thread keeps its buffers between calls, among them the one it copies unpadded text into.
    thread_local dom::parser parser;
    // A new parser (also one whose buffers were given back) nests as deep as the library allows until told; the
    // library's limit is the first depth it refuses.
    constexpr std::size_t refusedDepth = JsonReader::maximumDepth + 1;
    if (parser.max_depth() != refusedDepth && parser.allocate(json.size(), refusedDepth))
        return std::nullopt;
    dom::element root;
    const error_code error = parser.parse(json.data(), json.size(), !padded).get(root);
    std::optional<Value> value;
    if (!error) {
        value = TreeBuilder().build(root);
    } else if (error == NUMBER_ERROR) {
        if (padded) {
            value = parseOnDemand(padded_string_view(json, json.size() + room));
        } else {
            const padded_string copy(json);
            value = parseOnDemand(copy);
        }
    }
    giveBackBuffersAfter(parser, json.size());
    if (value && fragments == JsonReader::Fragments::Rejected && !value->isArray() && !value->isDictionary())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Value> JsonReader::parse(std::string_view json, Fragments fragments)
{
    return parseText(json, 0, fragments);
}

std::optional<Value> JsonReader::parse(const std::string& json, Fragments fragments)
{
    return parseText(json, json.capacity() - json.size(), fragments);
}

std::optional<Value> JsonReader::parse(const char* json, Fragments fragments)
{
    return parseText(json, 0, fragments);
}

std::optional<Value> JsonReader::parse(const Data& json, Fragments fragments)
{
    return parseText(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()), json.capacity() - json.size(), fragments);
}

} // namespace foundation
