/*
 * Implements Value, a tagged union of absent, null, bool, integer, real, text, date, data, array
 * and dictionary. Data, arrays and dictionaries sit behind shared pointers, so copies share them,
 * and mutableArray() or mutableDictionary() copy only when another Value still holds the same one.
 * Dictionary keeps its sorted keys in a key list that KeySharing lets many dictionaries hold,
 * beside a parallel list of values that is either owned or read from a shared block until a change
 * needs its own copy. The rest writes description text and reads numbers and flags out of text
 * leniently, saturating instead of failing.
 */
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace foundation {

namespace {

const Value& absentValue()
{
    // One shared absent value, so lookups that miss can still return a reference.
    static const Value absent;
    return absent;
}

// NaN gives 0 and out-of-range values saturate, while the rest truncate toward zero: -2.7 gives -2
// and 1e19 gives INT64_MAX. The double nearest INT64_MAX is 2^63, so the >= test catches it before
// the cast.
std::int64_t clampToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

// An integer and a real compare exactly, not by converting the integer to double. So 3.0 equals 3
// and 3.5 does not, and 2^63 as a real equals no integer, even though INT64_MAX converts to that
// same double.
bool numbersEqual(const Value& a, const Value& b)
{
    if (a.isReal() || b.isReal()) {
        if (a.isReal() && b.isReal())
            return *a.asReal() == *b.asReal();
        const double real = a.isReal() ? *a.asReal() : *b.asReal();
        const std::int64_t integer = a.isReal() ? *b.asInteger() : *a.asInteger();
        // Compare exactly: a real equals an integer only when it is that very whole number.
        if (real != std::trunc(real) || real < -9223372036854775808.0 || real >= 9223372036854775808.0)
            return false;
        return static_cast<std::int64_t>(real) == integer;
    }
    return *a.asInteger() == *b.asInteger();
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    return i;
}

// Reads [space][sign]digits, saturating at the given limits.
std::int64_t scanInteger(std::string_view text, std::int64_t minimum, std::int64_t maximum)
{
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The negative limit is |minimum|, computed as -(minimum + 1) + 1 so that negating INT64_MIN
    // never overflows; for INT_MIN it is 2147483648.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(minimum + 1)) + 1 : static_cast<std::uint64_t>(maximum);
    std::uint64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // magnitude * 10 + digit exceeds limit exactly when magnitude > (limit - digit) / 10. Once
        // saturated the magnitude stays at limit, so "99999999999" with int limits gives INT_MAX.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    // A negative magnitude equal to the limit maps to minimum itself, since negating it would
    // overflow: "-9223372036854775808" gives INT64_MIN.
    return magnitude == limit ? minimum : -static_cast<std::int64_t>(magnitude);
}

void appendIndent(std::string& out, int level)
{
    out.append(static_cast<std::size_t>(level) * 4, ' ');
}

// Empty text, or any byte outside letters, digits and _ . $ / :, needs quotes. So "path/to" prints
// bare, while "a b" and any non-ASCII text are quoted.
bool needsQuotes(std::string_view text)
{
    if (text.empty())
        return true;
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        const bool alphanumeric = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        return !alphanumeric && c != '_' && c != '.' && c != '$' && c != '/' && c != ':';
    });
}

void appendQuoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '"' || byte == '\\')
                out.push_back('\\');
            if (byte == '\n')
                out += "\\n";
            else
                out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        // Non-ASCII characters print as \Uxxxx, as the property-list description writes them.
        int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text, like a stray continuation byte, is taken as
        // one byte and printed as its own value.
        if (i + static_cast<std::size_t>(length) > text.size())
            length = 1;
        // The mask keeps the lead byte's payload bits (0x1F, 0x0F or 0x07 for two, three or four
        // bytes), then each continuation byte adds six bits: C3 A9 gives 0xE9, printed "\U00e9".
        char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        auto appendUnit = [&out](unsigned unit) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\U%04x", unit & 0xFFFF);
            out += buffer;
        };
        if (code >= 0x10000) {
            code -= 0x10000;
            appendUnit(0xD800 + static_cast<unsigned>(code >> 10));
            appendUnit(0xDC00 + static_cast<unsigned>(code & 0x3FF));
        } else {
            appendUnit(static_cast<unsigned>(code));
        }
        i += static_cast<std::size_t>(length);
    }
    out.push_back('"');
}

void appendDescription(std::string& out, const Value& value, int level);

// Formats a value inside an array or dictionary. Null prints "<null>" instead of "(null)", text is
// quoted when needsQuotes() says so, and a nested container gets one more indent before its
// opening bracket.
void appendNested(std::string& out, const Value& value, int level)
{
    switch (value.type()) {
    case ValueType::Null:
        out += "<null>";
        return;
    case ValueType::Text:
        if (needsQuotes(*value.textView()))
            appendQuoted(out, *value.textView());
        else
            out += *value.textView();
        return;
    case ValueType::Array:
    case ValueType::Dictionary:
        appendIndent(out, level);
        appendDescription(out, value, level);
        return;
    default:
        appendDescription(out, value, level);
    }
}

// Top-level layout: booleans as 1 or 0, reals through describeReal() and text as it is. Containers
// put one entry per line, indented four spaces per level, with array items split by commas and
// dictionary entries each ended by ";" in key order.
void appendDescription(std::string& out, const Value& value, int level)
{
    switch (value.type()) {
    case ValueType::Absent:
    case ValueType::Null:
        out += "(null)";
        return;
    case ValueType::Bool:
        out += *value.asBool() ? "1" : "0";
        return;
    case ValueType::Integer:
        out += std::to_string(*value.asInteger());
        return;
    case ValueType::Real:
        out += describeReal(*value.asReal());
        return;
    case ValueType::Text:
        out += *value.textView();
        return;
    case ValueType::Data: {
        out.push_back('<');
        const Data& bytes = *value.data();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Data prints as lower-case hex in groups of four bytes: bytes 01 02 03 04 05 give
            // "<01020304 05>".
            if (i > 0 && i % 4 == 0)
                out.push_back(' ');
            char buffer[3];
            std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
            out += buffer;
        }
        out.push_back('>');
        return;
    }
    case ValueType::Date: {
        // The seconds are floored, not truncated, so -0.5 gives the second before the epoch,
        // 1969-12-31 23:59:59 +0000, always in UTC.
        const auto seconds = static_cast<std::time_t>(std::floor(value.asDate()->timeIntervalSince1970));
        std::tm parts {};
        gmtime_r(&seconds, &parts);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
        out += buffer;
        return;
    }
    case ValueType::Array: {
        out += "(\n";
        const Array& items = *value.array();
        for (std::size_t i = 0; i < items.size(); ++i) {
            appendIndent(out, level + 1);
            appendNested(out, items[i], level + 1);
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        appendIndent(out, level);
        out += ")";
        return;
    }
    case ValueType::Dictionary: {
        out += "{\n";
        for (const auto& [key, item] : *value.dictionary()) {
            appendIndent(out, level + 1);
            if (needsQuotes(key))
                appendQuoted(out, key);
            else
                out += key;
            out += " = ";
            appendNested(out, item, level + 1);
            out += ";\n";
        }
        appendIndent(out, level);
        out += "}";
        return;
    }
    }
}

} // namespace

// Containers are held by shared_ptr, so copying a Value shares them until a mutable accessor
// copies.
Value::Value(Data data) : m_storage(std::make_shared<Data>(std::move(data))) { }
Value::Value(Array array) : m_storage(std::make_shared<Array>(std::move(array))) { }
Value::Value(Dictionary dictionary) : m_storage(std::make_shared<Dictionary>(std::move(dictionary))) { }
// A dictionary already in a shared_ptr is taken as it is; it must not be null, which the assert
// checks in debug builds.
Value::Value(std::shared_ptr<Dictionary> dictionary) : m_storage(std::move(dictionary)) { assert(std::get<std::shared_ptr<Dictionary>>(m_storage)); }

// Numbers convert, so any non-zero value, NaN included, is true. Text and other kinds give
// nothing, since text is read only by boolValue().
std::optional<bool> Value::asBool() const
{
    switch (type()) {
    case ValueType::Bool:
        return std::get<bool>(m_storage);
    case ValueType::Integer:
        return std::get<std::int64_t>(m_storage) != 0;
    case ValueType::Real:
        return std::get<double>(m_storage) != 0;
    default:
        return std::nullopt;
    }
}

// Reals go through clampToInteger(), so 2.9 gives 2 and NaN gives 0.
std::optional<std::int64_t> Value::asInteger() const
{
    switch (type()) {
    case ValueType::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case ValueType::Integer:
        return std::get<std::int64_t>(m_storage);
    case ValueType::Real:
        return clampToInteger(std::get<double>(m_storage));
    default:
        return std::nullopt;
    }
}

std::optional<double> Value::asReal() const
{
    switch (type()) {
    case ValueType::Bool:
        return std::get<bool>(m_storage) ? 1.0 : 0.0;
    case ValueType::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_storage));
    case ValueType::Real:
        return std::get<double>(m_storage);
    default:
        return std::nullopt;
    }
}

// The text is kept as a TextReference rather than a std::string; a std::string is made only when
// textPointer() asks for one.
Value Value::referringTo(std::string_view text)
{
    Value value;
    value.m_storage.emplace<TextReference>(text);
    return value;
}

// Spells the text out as a std::string once, on first request, and publishes it through an atomic
// pointer so that concurrent readers all get the same object.
const std::string& Value::TextReference::spelled() const
{
    if (const auto* made = m_spelled.load(std::memory_order_acquire))
        return *made;
    // The copy is built before the race. When another reader stores first, compare_exchange_strong
    // writes the winner's pointer into none and this copy is freed with made.
    auto made = std::make_unique<const std::string>(m_text);
    const std::string* none = nullptr;
    // Another reader may have spelled it out meanwhile; both keep to the first.
    if (!m_spelled.compare_exchange_strong(none, made.get(), std::memory_order_acq_rel))
        return *none;
    // On success the string now belongs to m_spelled, so made gives up ownership.
    return *made.release();
}

// Forces a TextReference to spell out its std::string; textView() below gives a view without that
// cost.
const std::string* Value::textPointer() const
{
    if (auto* text = std::get_if<std::string>(&m_storage))
        return text;
    if (auto* reference = std::get_if<TextReference>(&m_storage))
        return &reference->spelled();
    return nullptr;
}

std::optional<std::string_view> Value::textView() const
{
    if (auto* text = std::get_if<std::string>(&m_storage))
        return *text;
    if (auto* reference = std::get_if<TextReference>(&m_storage))
        return reference->text();
    return std::nullopt;
}

std::optional<std::string> Value::asText() const
{
    if (auto text = textView())
        return std::string(*text);
    return std::nullopt;
}

std::optional<Date> Value::asDate() const
{
    if (auto* date = std::get_if<Date>(&m_storage))
        return *date;
    return std::nullopt;
}

// Null for any other kind, so these accessors double as type tests.
const Data* Value::data() const
{
    auto* data = std::get_if<std::shared_ptr<Data>>(&m_storage);
    return data ? data->get() : nullptr;
}

const Array* Value::array() const
{
    auto* array = std::get_if<std::shared_ptr<Array>>(&m_storage);
    return array ? array->get() : nullptr;
}

const Dictionary* Value::dictionary() const
{
    auto* dictionary = std::get_if<std::shared_ptr<Dictionary>>(&m_storage);
    return dictionary ? dictionary->get() : nullptr;
}

std::string Value::textOr(std::string_view fallback) const
{
    return std::string(textView().value_or(fallback));
}

// Text is read by intValue(text), saturating at the int range ("  42abc" gives 42). A real is
// clamped to that range with NaN as 0, so 1e12 gives INT_MAX. Other kinds go through asInteger().
int Value::intValue() const
{
    if (auto text = textView())
        return foundation::intValue(*text);
    if (isReal()) {
        const double real = std::get<double>(m_storage);
        if (std::isnan(real))
            return 0;
        return static_cast<int>(std::clamp(real, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    return static_cast<int>(asInteger().value_or(0));
}

// Text is read by longLongValue(), saturating at the int64 range; other kinds go through
// asInteger() or give 0.
std::int64_t Value::integerValue() const
{
    if (auto text = textView())
        return longLongValue(*text);
    return asInteger().value_or(0);
}

// Text is read by doubleValue(text), so "1e400" gives infinity; other kinds go through asReal() or
// give 0.
double Value::doubleValue() const
{
    if (auto text = textView())
        return foundation::doubleValue(*text);
    return asReal().value_or(0);
}

// Text is read by boolValue(text), so "YES" and "12" are true; other kinds go through asBool() or
// give false.
bool Value::boolValue() const
{
    if (auto text = textView())
        return foundation::boolValue(*text);
    return asBool().value_or(false);
}

// The entry count of an array or dictionary; 0 for every other kind.
std::size_t Value::size() const
{
    if (auto* items = array())
        return items->size();
    if (auto* entries = dictionary())
        return entries->size();
    return 0;
}

// A missing key, an index past the end, or a value of the wrong kind answers the shared absent
// value, so lookups can chain, as in v["a"][0]["b"].
const Value& Value::operator[](std::string_view key) const
{
    if (auto* entries = dictionary()) {
        if (auto* found = entries->find(key))
            return *found;
    }
    return absentValue();
}

const Value& Value::operator[](std::size_t index) const
{
    if (auto* items = array(); items && index < items->size())
        return (*items)[index];
    return absentValue();
}

const Value& Value::operator[](int index) const
{
    // A negative index answers absent rather than being converted to a huge size_t.
    if (index < 0)
        return absentValue();
    return (*this)[static_cast<std::size_t>(index)];
}

bool Value::contains(std::string_view key) const
{
    auto* entries = dictionary();
    return entries && entries->contains(key);
}

Array& Value::mutableArray()
{
    // Null or absent becomes an empty array, so building can start from a default Value.
    if (isNullOrAbsent())
        m_storage = std::make_shared<Array>();
    auto* shared = std::get_if<std::shared_ptr<Array>>(&m_storage);
    assert(shared && "mutableArray() on a value that is no array");
    // Copy on write: when another Value shares this array, this one gets its own copy first, so
    // the others keep the old contents.
    if (shared->use_count() > 1)
        *shared = std::make_shared<Array>(**shared);
    return **shared;
}

Dictionary& Value::mutableDictionary()
{
    if (isNullOrAbsent())
        m_storage = std::make_shared<Dictionary>();
    auto* shared = std::get_if<std::shared_ptr<Dictionary>>(&m_storage);
    assert(shared && "mutableDictionary() on a value that is no dictionary");
    if (shared->use_count() > 1)
        *shared = std::make_shared<Dictionary>(**shared);
    return **shared;
}

// Through mutableDictionary(), a null or absent value becomes a dictionary first, and a shared one
// is copied.
void Value::set(std::string key, Value value)
{
    mutableDictionary().set(std::move(key), std::move(value));
}

bool operator==(const Value& a, const Value& b)
{
    // Numbers compare by value across kinds before the type test, so integer 1 equals real 1.0.
    if (a.isNumber() && b.isNumber())
        return numbersEqual(a, b);
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case ValueType::Data:
        return *a.data() == *b.data();
    case ValueType::Array:
        // Values sharing the same storage are equal without walking the elements.
        return a.array() == b.array() || *a.array() == *b.array();
    case ValueType::Dictionary:
        return a.dictionary() == b.dictionary() || *a.dictionary() == *b.dictionary();
    case ValueType::Text:
        // Text compares by characters through textView().
        return *a.textView() == *b.textView();
    default:
        // The remaining kinds compare the stored variant itself.
        return a.m_storage == b.m_storage;
    }
}

// The entries go through fromEntries(), so they may be unsorted or repeated: {{"b", 1}, {"a", 2},
// {"b", 3}} gives a = 2, b = 3.
Dictionary::Dictionary(std::initializer_list<Entry> entries)
    : Dictionary(fromEntries(std::vector<Entry>(entries)))
{
}

Dictionary Dictionary::fromEntries(std::vector<Entry> entries, KeySharing* sharing)
{
    auto keyLess = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    // Keys already in strictly ascending order skip both the sorting and the duplicate pass.
    const bool strictlySorted = std::adjacent_find(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return !(a.first < b.first);
    }) == entries.end();
    Dictionary dictionary;
    if (!strictlySorted) {
        // Small dictionaries (most JSON rows) sort in place without the scratch buffer stable_sort allocates.
        if (entries.size() <= 32) {
            // Insertion sort moves an entry only past strictly greater keys, so like stable_sort
            // it keeps equal keys in input order, which the duplicate pass relies on.
            for (std::size_t i = 1; i < entries.size(); ++i) {
                if (!keyLess(entries[i], entries[i - 1]))
                    continue;
                Entry moving = std::move(entries[i]);
                std::size_t j = i;
                for (; j > 0 && keyLess(moving, entries[j - 1]); --j)
                    entries[j] = std::move(entries[j - 1]);
                entries[j] = std::move(moving);
            }
        } else {
            std::stable_sort(entries.begin(), entries.end(), keyLess);
        }
        // Of equal keys keep the last, as repeated assignment would.
        std::size_t out = 0;
        // out counts the kept entries, and an entry whose key equals the last kept one overwrites
        // it. With keys a, a, b, the second a replaces the first, b moves to slot 1, and two
        // entries remain.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (out > 0 && entries[out - 1].first == entries[i].first)
                entries[out - 1] = std::move(entries[i]);
            else if (out != i)
                entries[out++] = std::move(entries[i]);
            else
                ++out;
        }
        entries.resize(out);
    }
    dictionary.m_values.reserve(entries.size());
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    // Keys and values are split into parallel lists at the same index.
    for (auto& [key, value] : entries) {
        keys.push_back(std::move(key));
        dictionary.m_values.push_back(std::move(value));
    }
    // An empty dictionary keeps no key list at all. With a KeySharing, the list may be one already
    // held by other dictionaries.
    if (!keys.empty())
        dictionary.m_keys = sharing ? sharing->share(std::move(keys)) : std::make_shared<std::vector<std::string>>(std::move(keys));
    return dictionary;
}

// The caller hands in keys that are already sorted and unique, one per value; an empty dictionary
// drops the key list.
Dictionary Dictionary::fromSortedKeys(std::shared_ptr<std::vector<std::string>> keys, std::vector<Value> values)
{
    assert((keys ? keys->size() : 0) == values.size());
    Dictionary dictionary;
    if (!values.empty()) {
        dictionary.m_keys = std::move(keys);
        dictionary.m_values = std::move(values);
    }
    return dictionary;
}

// The values stay in a shared block of count Values and are read in place until ownValues() copies
// them.
Dictionary Dictionary::fromSortedKeys(std::shared_ptr<std::vector<std::string>> keys, std::shared_ptr<const Value> values, std::size_t count)
{
    assert((keys ? keys->size() : 0) == count);
    Dictionary dictionary;
    if (count > 0) {
        dictionary.m_keys = std::move(keys);
        dictionary.m_sharedValues = std::move(values);
        dictionary.m_sharedCount = count;
    }
    return dictionary;
}

std::vector<Value>& Dictionary::ownValues()
{
    if (m_sharedValues) {
        // The first change copies the shared values into m_values and lets go of the block; later
        // calls return m_values as it is.
        m_values.assign(m_sharedValues.get(), m_sharedValues.get() + m_sharedCount);
        m_sharedValues.reset();
        m_sharedCount = 0;
    }
    return m_values;
}

// Searches the remembered lists starting at the last match, so rows that repeat the same keys
// match on the first try. Keys compare as string_view, so this works for both std::string and
// std::string_view lists.
template<typename Keys>
std::shared_ptr<std::vector<std::string>> Dictionary::KeySharing::find(const Keys& keys)
{
    const std::size_t count = m_recent.size();
    for (std::size_t tried = 0; tried < count; ++tried) {
        const std::size_t index = (m_lastMatch + tried) % count;
        const auto& list = *m_recent[index];
        if (list.size() == keys.size() && std::equal(list.begin(), list.end(), keys.begin(), [](const std::string& a, const auto& b) {
                return std::string_view(a) == std::string_view(b);
            })) {
            m_lastMatch = index;
            return m_recent[index];
        }
    }
    return nullptr;
}

// Fills up to remembered lists, then overwrites the slots in turn through m_next; the new list
// becomes the last match.
void Dictionary::KeySharing::remember(const std::shared_ptr<std::vector<std::string>>& list)
{
    if (m_recent.size() < remembered) {
        m_lastMatch = m_recent.size();
        m_recent.push_back(list);
        return;
    }
    m_lastMatch = m_next++ % remembered;
    m_recent[m_lastMatch] = list;
}

// Equal key lists give back one shared list, so dictionaries built with the same keys hold a
// single copy of them.
std::shared_ptr<std::vector<std::string>> Dictionary::KeySharing::share(std::vector<std::string> keys)
{
    if (auto list = find(keys))
        return list;
    auto list = std::make_shared<std::vector<std::string>>(std::move(keys));
    remember(list);
    return list;
}

std::shared_ptr<std::vector<std::string>> Dictionary::KeySharing::share(std::span<const std::string_view> keys)
{
    if (auto list = find(keys))
        return list;
    // Only a list not seen before is copied into strings.
    auto list = std::make_shared<std::vector<std::string>>(keys.begin(), keys.end());
    remember(list);
    return list;
}

// Binary search over the sorted keys, giving the index where key is or would be inserted; 0 when
// there is no key list.
std::size_t Dictionary::lowerBound(std::string_view key) const
{
    if (!m_keys)
        return 0;
    auto it = std::lower_bound(m_keys->begin(), m_keys->end(), key,
        [](const std::string& candidate, std::string_view k) { return std::string_view(candidate) < k; });
    return static_cast<std::size_t>(it - m_keys->begin());
}

std::vector<std::string>& Dictionary::ownKeys()
{
    // A list no other dictionary holds may change in place; readers on other threads hold their own copies.
    if (!m_keys)
        m_keys = std::make_shared<std::vector<std::string>>();
    else if (m_keys.use_count() > 1)
        m_keys = std::make_shared<std::vector<std::string>>(*m_keys);
    return *m_keys;
}

const Value* Dictionary::find(std::string_view key) const
{
    const std::size_t index = lowerBound(key);
    // The index == size() test comes first, so the key list is only read at an index below the
    // size.
    if (index == size() || (*m_keys)[index] != key)
        return nullptr;
    return &values()[index];
}

const Value& Dictionary::operator[](std::string_view key) const
{
    auto* found = find(key);
    return found ? *found : absentValue();
}

void Dictionary::set(std::string key, Value value)
{
    // The index found here stays valid after ownValues() or ownKeys() copy, since the copies hold
    // the same keys in the same order.
    const std::size_t index = lowerBound(key);
    auto& own = ownValues();
    if (index < own.size() && (*m_keys)[index] == key) {
        own[index] = std::move(value);
        return;
    }
    auto& keys = ownKeys();
    // The key and value go in at the same index, keeping the keys sorted and the two lists
    // parallel: keys [a, c] with "b" give [a, b, c].
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(index), std::move(key));
    own.insert(own.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

bool Dictionary::remove(std::string_view key)
{
    const std::size_t index = lowerBound(key);
    // A missing key returns before anything shared is copied.
    if (index == size() || (*m_keys)[index] != key)
        return false;
    auto& keys = ownKeys();
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(index));
    auto& own = ownValues();
    own.erase(own.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void Dictionary::clear()
{
    // Letting go of the key list, instead of clearing it, leaves any other dictionary that holds
    // it unchanged.
    m_keys.reset();
    m_values.clear();
    m_sharedValues.reset();
    m_sharedCount = 0;
}

void Dictionary::reserve(std::size_t count)
{
    // Both lists become this dictionary's own, so reserving never grows a shared one.
    ownValues().reserve(count);
    ownKeys().reserve(count);
}

bool operator==(const Dictionary& a, const Dictionary& b)
{
    if (a.size() != b.size())
        return false;
    // Key lists are compared only when the two dictionaries do not share one; then the values are
    // compared in key order.
    if (a.m_keys != b.m_keys && a.m_keys && b.m_keys && *a.m_keys != *b.m_keys)
        return false;
    return std::equal(a.values(), a.values() + a.size(), b.values());
}

// Text comes back as it is, without quotes; other values use the description layout at indent
// level 0.
std::string describe(const Value& value)
{
    if (auto text = value.textView())
        return std::string(*text);
    std::string out;
    appendDescription(out, value, 0);
    return out;
}

// NaN, the infinities and the two zeros get fixed spellings; other values are formatted below.
std::string describeReal(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    // The shortest digits that read back to the same double, laid out as "%.17g" would lay them out.
    char buffer[64];
    // to_chars gives the shortest digits that round-trip, in scientific form: "1.235e+02" for
    // 123.5, so digits becomes "1235" and exponent 2.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    // The '+' is skipped because from_chars does not accept a leading plus sign.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0), scientific.data() + scientific.size(), exponent);
    std::string out;
    std::string_view mantissa = scientific.substr(0, e);
    if (mantissa.front() == '-') {
        out.push_back('-');
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits.push_back(c);
    }
    // As with %.17g, the form is scientific when the exponent is below -4 or at least 17, with at
    // least two exponent digits: 1e-5 gives "1e-05" and 1e20 gives "1e+20".
    if (exponent < -4 || exponent >= 17) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += tail;
        return out;
    }
    // Small values: 0.001 has exponent -3 and digits "1", giving "0.001".
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    // Whole numbers are padded with zeros: 1e5 has digits "1" and six integer digits, giving
    // "100000". Otherwise 123.5 splits after three digits into "123.5".
    if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
        return out;
    }
    out.append(digits, 0, integerDigits);
    out.push_back('.');
    out.append(digits, integerDigits);
    return out;
}

// Saturates at the int range and ignores whatever follows the digits: "3000000000" gives INT_MAX,
// "-0012x" gives -12 and "abc" gives 0.
int intValue(std::string_view text)
{
    return static_cast<int>(scanInteger(text, INT_MIN, INT_MAX));
}

std::int64_t longLongValue(std::string_view text)
{
    return scanInteger(text, INT64_MIN, INT64_MAX);
}

double doubleValue(std::string_view text)
{
    std::size_t i = skipSpace(text);
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t numberStart = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // Without a digit before or after the point the text reads as 0, so "." and "e5" give 0.
    if (digits == 0)
        return 0;
    // An exponent is taken only when digits follow it, so "2e" and "2e+" read as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    const bool negative = text[start] == '-';
    double value = 0;
    // The sign is kept out of the parsed range and applied afterwards because from_chars rejects a
    // leading '+'. On result_out_of_range from_chars leaves value untouched, so strtod supplies
    // its overflowed or underflowed result: "1e400" gives infinity.
    auto result = std::from_chars(text.data() + numberStart, text.data() + i, value);
    if (result.ec == std::errc::result_out_of_range) {
        const std::string number(text.substr(numberStart, i - numberStart));
        value = std::strtod(number.c_str(), nullptr);
    }
    return negative ? -value : value;
}

// After white space, one sign and any leading zeros, the next character decides: Y, y, T, t or 1
// to 9 means true. So "  +007" and "yes" are true, while "0", "0.5" and "no" are false.
bool boolValue(std::string_view text)
{
    std::size_t i = skipSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace foundation
