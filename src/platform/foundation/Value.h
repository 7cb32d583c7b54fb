#pragma once

#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class Value;
class Dictionary;

using Array = std::vector<Value>;
using Data = std::vector<std::uint8_t>;

// A point in time, as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double timeIntervalSince1970 = 0;
    friend auto operator<=>(const Date&, const Date&) = default;
};

enum class ValueType { Absent, Null, Bool, Integer, Real, Text, Data, Date, Array, Dictionary };

// A property-list value. Arrays, dictionaries and data live in shared storage, so copies are cheap;
// mutation through mutableArray()/mutableDictionary() copies the storage first when it is shared.
// A Value is safe to read from several threads at once; writers need their own copy.
class Value {
public:
    Value() = default; // absent
    Value(std::nullptr_t) : m_storage(Null {}) { }
    Value(bool value) : m_storage(value) { }
    template<std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T value) : m_storage(static_cast<std::int64_t>(value)) { }
    Value(double value) : m_storage(value) { }
    Value(float value) : m_storage(static_cast<double>(value)) { }
    Value(std::string text) : m_storage(std::move(text)) { }
    Value(std::string_view text) : m_storage(std::string(text)) { }
    Value(const char* text) : m_storage(std::string(text)) { }
    Value(Data data);
    Value(Date date) : m_storage(date) { }
    Value(Array array);
    Value(Dictionary dictionary);
    // A dictionary held in storage shared with others (the rows of one reply made in one block); changing it
    // through this value copies it first.
    explicit Value(std::shared_ptr<Dictionary> dictionary);

    // A text value that refers to `text` where it is, for a reader that keeps the texts beside the values it makes
    // (a block of a reply's rows), so that a text needs no allocation of its own. This value, and any it is moved
    // into, must not outlive `text`; a copy owns its text.
    static Value referringTo(std::string_view text);

    Value(const Value& other) : m_storage(other.m_storage) { ownText(); }
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other)
    {
        m_storage = other.m_storage;
        ownText();
        return *this;
    }
    Value& operator=(Value&&) noexcept = default;
    ~Value() = default;

    static Value null() { return Value(nullptr); }

    ValueType type() const
    {
        const auto index = m_storage.index();
        return index == textReferenceIndex ? ValueType::Text : static_cast<ValueType>(index);
    }
    bool isAbsent() const { return type() == ValueType::Absent; }
    bool isNull() const { return type() == ValueType::Null; }
    bool isNullOrAbsent() const { return isAbsent() || isNull(); }
    bool isBool() const { return type() == ValueType::Bool; }
    bool isInteger() const { return type() == ValueType::Integer; }
    bool isReal() const { return type() == ValueType::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isText() const { return type() == ValueType::Text; }
    bool isData() const { return type() == ValueType::Data; }
    bool isDate() const { return type() == ValueType::Date; }
    bool isArray() const { return type() == ValueType::Array; }
    bool isDictionary() const { return type() == ValueType::Dictionary; }

    // Strict getters: a value only when the type fits (numbers convert among themselves).
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const; // reals truncate toward zero
    std::optional<double> asReal() const;
    std::optional<std::string> asText() const;
    std::optional<Date> asDate() const;
    // The text; a text read where it is is spelled out as a string of its own at the first call.
    const std::string* textPointer() const;
    // The text without a copy, valid while this value is unchanged; nullopt for another type.
    std::optional<std::string_view> textView() const;
    const Data* data() const;
    const Array* array() const;
    const Dictionary* dictionary() const;

    // The text, or the fallback when this is no text.
    std::string textOr(std::string_view fallback) const;

    // Conversions as NSNumber and NSString answer intValue, longLongValue, doubleValue, boolValue:
    // texts are read by their leading number, other non-numbers give 0 / false.
    int intValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    bool boolValue() const;

    // Element count of an array or dictionary, 0 otherwise.
    std::size_t size() const;
    // Absent for a missing key, an index out of range, or a value of another type.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](std::size_t index) const;
    const Value& operator[](int index) const;
    bool contains(std::string_view key) const;

    // Copy-on-write access; an absent or null value becomes an empty array/dictionary first.
    // Asserts when the value holds another type.
    Array& mutableArray();
    Dictionary& mutableDictionary();
    void append(Value item) { mutableArray().push_back(std::move(item)); }
    void set(std::string key, Value value);

    // Numbers compare by value (1 == 1.0 == true); everything else by type and contents.
    friend bool operator==(const Value&, const Value&);

private:
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };
    // A text kept elsewhere (see referringTo), with the string textPointer() made of it once asked.
    class TextReference {
    public:
        explicit TextReference(std::string_view text) : m_text(text) { }
        TextReference(const TextReference& other) : m_text(other.m_text) { }
        // Moving needs the value to itself, so the spelled string moves without atomic exchanges.
        TextReference(TextReference&& other) noexcept
            : m_text(other.m_text)
            , m_spelled(other.m_spelled.load(std::memory_order_relaxed))
        {
            other.m_spelled.store(nullptr, std::memory_order_relaxed);
        }
        TextReference& operator=(const TextReference& other)
        {
            m_text = other.m_text;
            forget(nullptr);
            return *this;
        }
        TextReference& operator=(TextReference&& other) noexcept
        {
            if (this != &other) {
                m_text = other.m_text;
                forget(other.m_spelled.load(std::memory_order_relaxed));
                other.m_spelled.store(nullptr, std::memory_order_relaxed);
            }
            return *this;
        }
        ~TextReference() { std::unique_ptr<const std::string> spelled(m_spelled.load(std::memory_order_relaxed)); }
        std::string_view text() const { return m_text; }
        const std::string& spelled() const;
        friend bool operator==(const TextReference& a, const TextReference& b) { return a.m_text == b.m_text; }

    private:
        // Drops the spelled string, holding `next` in its place.
        void forget(const std::string* next) { std::unique_ptr<const std::string>(m_spelled.exchange(next, std::memory_order_relaxed)); }

        std::string_view m_text;
        // Owned; set once by the first textPointer() call, from any reading thread.
        mutable std::atomic<const std::string*> m_spelled { nullptr };
    };
    using Storage = std::variant<std::monostate, Null, bool, std::int64_t, double, std::string,
        std::shared_ptr<Data>, Date, std::shared_ptr<Array>, std::shared_ptr<Dictionary>, TextReference>;
    static constexpr std::size_t textReferenceIndex = 10;

    // A copy owns its text: a referred text is copied out.
    void ownText()
    {
        if (m_storage.index() == textReferenceIndex) [[unlikely]]
            m_storage = std::string(std::get<TextReference>(m_storage).text());
    }

    Storage m_storage;
};

// A dictionary with text keys kept in sorted (byte-wise) order. The keys are held apart from the values, so
// that dictionaries with the same keys (the rows of one list) can share one key list; a change to a shared list's
// keys copies it first.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    // What iterating yields: a key and its value, both read-only and valid while the dictionary is unchanged.
    using Item = std::pair<const std::string&, const Value&>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Item;
        using reference = Item;
        using difference_type = std::ptrdiff_t;
        struct pointer {
            Item item;
            const Item* operator->() const { return &item; }
        };

        const_iterator() = default;
        Item operator*() const { return { *m_key, *m_value }; }
        pointer operator->() const { return { **this }; }
        const_iterator& operator++()
        {
            ++m_key;
            ++m_value;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_value == b.m_value; }

    private:
        friend class Dictionary;
        const_iterator(const std::string* key, const Value* value) : m_key(key), m_value(value) { }
        const std::string* m_key = nullptr;
        const Value* m_value = nullptr;
    };

    // Lends its key lists to the dictionaries made through it with the same keys. One per parse or decode, on
    // one thread; the lists stay with the dictionaries when it goes.
    class KeySharing {
    public:
        std::shared_ptr<std::vector<std::string>> share(std::vector<std::string> keys);
        // The same for keys still in the reader's buffer (sorted, distinct): texts are copied only for a new list.
        std::shared_ptr<std::vector<std::string>> share(std::span<const std::string_view> keys);

    private:
        template<typename Keys>
        std::shared_ptr<std::vector<std::string>> find(const Keys& keys);
        void remember(const std::shared_ptr<std::vector<std::string>>& list);

        // Rows mostly come one shape after another: a few recent lists find nearly every match.
        static constexpr std::size_t remembered = 8;
        std::vector<std::shared_ptr<std::vector<std::string>>> m_recent;
        std::size_t m_next = 0;
        // Where the last match was, tried first.
        std::size_t m_lastMatch = 0;
    };

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);
    // Sorts the entries; of duplicate keys the last one wins.
    static Dictionary fromEntries(std::vector<Entry> entries, KeySharing* sharing = nullptr);
    // Keys already sorted and distinct, with their values in the same order.
    static Dictionary fromSortedKeys(std::shared_ptr<std::vector<std::string>> keys, std::vector<Value> values);
    // The same with the values in storage shared with other dictionaries (`values` points at the first of
    // `count`); they are read there and copied out at the first change.
    static Dictionary fromSortedKeys(std::shared_ptr<std::vector<std::string>> keys, std::shared_ptr<const Value> values, std::size_t count);

    const Value* find(std::string_view key) const;
    const Value& operator[](std::string_view key) const; // absent when missing
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string key, Value value);
    bool remove(std::string_view key);
    void clear();
    void reserve(std::size_t count);

    // The entry at `index` in key order; index < size().
    Item at(std::size_t index) const { return { (*m_keys)[index], values()[index] }; }
    std::size_t size() const { return m_sharedValues ? m_sharedCount : m_values.size(); }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return { m_keys ? m_keys->data() : nullptr, values() }; }
    const_iterator end() const { return { m_keys ? m_keys->data() + m_keys->size() : nullptr, values() + size() }; }

    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    // The index of the first key not below `key`.
    std::size_t lowerBound(std::string_view key) const;
    // The key list, copied first when another dictionary shares it.
    std::vector<std::string>& ownKeys();
    const Value* values() const { return m_sharedValues ? m_sharedValues.get() : m_values.data(); }
    // The values in a vector of this dictionary's own, copied out of shared storage first.
    std::vector<Value>& ownValues();

    std::shared_ptr<std::vector<std::string>> m_keys;
    std::vector<Value> m_values;
    // Set instead of m_values while the values live in storage shared with other dictionaries.
    std::shared_ptr<const Value> m_sharedValues;
    std::size_t m_sharedCount = 0;
};

// The value as Objective-C's "%@" prints it: "(null)" for absent or null, texts as they are,
// numbers as NSNumber prints them (shortest round-trip digits, true as 1), collections in property-list style.
std::string describe(const Value& value);

// Shortest round-trip text of a real, in "%g" layout (1.5, 0.1, 100, 1e+20).
std::string describeReal(double value);

// NSString's intValue / longLongValue / doubleValue / boolValue: leading white space, an optional sign,
// then leading digits; 0 when there are none. Integers saturate at their type's range.
int intValue(std::string_view text);
std::int64_t longLongValue(std::string_view text);
double doubleValue(std::string_view text);
bool boolValue(std::string_view text);

} // namespace foundation
