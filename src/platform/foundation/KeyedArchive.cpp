/*
 * Writes and reads keyed archives in binary property-list form. Encoder walks a Value tree and
 * appends each object to the writer, and the object's position in an objects list becomes its UID;
 * containers reserve their slot before their children and fill it afterwards. decodeArchive checks
 * the "$archiver" marker, "$top" and "$objects", then hands the object list to a Decoder. The
 * Decoder follows UIDs recursively, refusing cycles and excessive depth, and charges all returned
 * text against a budget. read maps the file so the Decoder can drop pages as it goes, and falls
 * back to reading the whole file when mapping fails.
 */
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/MappedFile.h"
#include "platform/foundation/PropertyListNode.h"
#include "platform/foundation/Sandbox.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace foundation {

namespace {

// Written under "$version"; decoding never checks it.
constexpr std::uint64_t archiveVersion = 100000;
constexpr const char* rootKey = "root";

using Reference = BinaryPropertyListWriter::Reference;

class Encoder {
public:
    explicit Encoder(BinaryPropertyListWriter& writer)
        : m_writer(writer)
        , m_classKey(writer.sharedText("$class"))
    {
        // Index 0 is always the "$null" text. Decoder::decodeObject reads a non-dictionary at
        // index 0 as null to match.
        m_objects.push_back(writer.addText("$null"));
    }

    // The archive index of the object, or nothing when it holds absent.
    std::optional<std::uint64_t> encode(const Value& value)
    {
        // Absent has no archived form. The nullopt runs up through every enclosing container and
        // fails the whole encode.
        switch (value.type()) {
        case ValueType::Absent:
            return std::nullopt;
        case ValueType::Null: {
            const Reference keys[] = { m_classKey };
            const Reference values[] = { m_writer.addUid(classReference(ArchivedClass::Null)) };
            return add(m_writer.addDictionary(keys, values));
        }
        case ValueType::Text:
            return encodeText(*value.textView());
        case ValueType::Bool:
        case ValueType::Integer:
        case ValueType::Real:
        case ValueType::Data:
            // Booleans, numbers and data are stored as plain property-list scalars with no class
            // description.
            return add(*m_writer.addValue(value));
        case ValueType::Date: {
            const Reference keys[] = { m_classKey, m_writer.sharedText("NS.time") };
            const Reference values[] = { m_writer.addUid(classReference(ArchivedClass::Date)),
                m_writer.addReal(value.asDate()->timeIntervalSince1970 - referenceDateOffset) };
            return add(m_writer.addDictionary(keys, values));
        }
        case ValueType::Array: {
            // Starting from an empty archive, encoding ["a"] gives $null 0, the array 1 and "a" 2.
            // The NSMutableArray description becomes 3, because it is added only after the
            // children.
            const auto index = reserve();
            std::vector<Reference> items;
            items.reserve(value.size());
            for (auto& item : *value.array()) {
                const auto uid = encode(item);
                if (!uid)
                    return std::nullopt;
                items.push_back(m_writer.addUid(*uid));
            }
            const Reference keys[] = { m_classKey, m_writer.sharedText("NS.objects") };
            const Reference values[] = { m_writer.addUid(classReference(ArchivedClass::Array)), m_writer.addArray(items) };
            // Fills the slot that reserve set aside, now that every child has its index.
            m_writer.setDictionary(m_objects[index], keys, values);
            return index;
        }
        case ValueType::Dictionary: {
            const auto index = reserve();
            std::vector<Reference> keyUids, itemUids;
            keyUids.reserve(value.size());
            itemUids.reserve(value.size());
            for (const auto& [key, item] : *value.dictionary()) {
                const auto uid = encode(item);
                if (!uid)
                    return std::nullopt;
                // The value is encoded before its key, so a new key text gets a higher index than
                // the value's objects.
                keyUids.push_back(m_writer.addUid(encodeText(key)));
                itemUids.push_back(m_writer.addUid(*uid));
            }
            const Reference keys[] = { m_classKey, m_writer.sharedText("NS.keys"), m_writer.sharedText("NS.objects") };
            const Reference values[] = { m_writer.addUid(classReference(ArchivedClass::Dictionary)), m_writer.addArray(keyUids), m_writer.addArray(itemUids) };
            m_writer.setDictionary(m_objects[index], keys, values);
            return index;
        }
        }
        return std::nullopt;
    }

    // Takes a snapshot of the list, so it must come after every encode call; anything added later
    // would be left out.
    Reference objects() { return m_writer.addArray(m_objects); }

private:
    enum class ArchivedClass { Null, Date, Array, Dictionary, Count };

    std::uint64_t add(Reference object)
    {
        m_objects.push_back(object);
        // The position in m_objects is the UID that other objects use to refer to it.
        return m_objects.size() - 1;
    }

    // Containers take their index before their contents, as the platform's archiver numbers them.
    std::uint64_t reserve() { return add(m_writer.reserve()); }

    // Equal texts share one entry, as they would share one immutable string.
    std::uint64_t encodeText(std::string_view text)
    {
        // The map holds views into the caller's texts, so the encoded value must outlive the
        // Encoder. The 0 is a placeholder that is replaced when the text is new.
        auto [it, inserted] = m_texts.try_emplace(text, 0);
        if (inserted)
            it->second = add(m_writer.addText(text));
        return it->second;
    }

    std::uint64_t classReference(ArchivedClass archivedClass)
    {
        // Each class description is built lazily, at most once per archive, and cached by its enum
        // position.
        auto& index = m_classes[static_cast<int>(archivedClass)];
        if (index)
            return *index;
        // Empty names only pad the shorter hierarchies to three entries; the loop below skips
        // them.
        static constexpr std::string_view hierarchies[][3] = {
            { "NSNull", "NSObject", {} },
            { "NSDate", "NSObject", {} },
            { "NSMutableArray", "NSArray", "NSObject" },
            { "NSMutableDictionary", "NSDictionary", "NSObject" },
        };
        const auto& hierarchy = hierarchies[static_cast<int>(archivedClass)];
        std::vector<Reference> classes;
        for (auto name : hierarchy) {
            if (!name.empty())
                classes.push_back(m_writer.sharedText(name));
        }
        const Reference keys[] = { m_writer.sharedText("$classes"), m_writer.sharedText("$classname") };
        // The class name is the first, most derived entry of the hierarchy.
        const Reference values[] = { m_writer.addArray(classes), classes.front() };
        index = add(m_writer.addDictionary(keys, values));
        return *index;
    }

    BinaryPropertyListWriter& m_writer;
    Reference m_classKey;
    std::vector<Reference> m_objects;
    std::unordered_map<std::string_view, std::uint64_t> m_texts;
    std::optional<std::uint64_t> m_classes[static_cast<int>(ArchivedClass::Count)];
};

class Decoder {
public:
    Decoder(const BinaryPropertyListReader& reader, BinaryPropertyListReader::ArrayView objects, std::size_t budget,
        std::function<void()> dropInput)
        : m_reader(reader)
        , m_objects(objects)
        , m_state(m_objects.count, State::New)
        , m_budget(budget)
        , m_dropInput(std::move(dropInput))
    {
    }

    // The object a UID refers to; nothing when the reference is broken, cyclic or of an unknown kind.
    std::optional<Value> decodeReference(BinaryPropertyListReader::Reference uidObject, int depth)
    {
        const auto index = m_reader.uid(uidObject);
        // maximumPlistDepth bounds recursion, so a deeply nested archive fails instead of
        // overflowing the stack.
        if (!index || *index >= m_objects.count || depth > maximumPlistDepth)
            return std::nullopt;
        // Shared objects decode once, which also keeps crafted archives from growing exponentially.
        auto& state = m_state[*index];
        if (state == State::Done)
            return charged(m_decoded.at(*index));
        // An object still in progress is one of its own ancestors, so referring to it would be a
        // cycle.
        if (state == State::InProgress)
            return std::nullopt;
        // The earlier state tells a first decoding (New) from a second one (SeenOnce).
        const State before = state;
        state = State::InProgress;
        // The rows of a long list lie one after another: what was read for the last few thousand objects is
        // seldom read again, and need not be held while the rest is decoded.
        if (m_dropInput && ++m_sinceDrop == dropInterval) {
            m_sinceDrop = 0;
            m_dropInput();
        }
        const auto object = m_reader.arrayItem(m_objects, *index);
        auto value = object ? decodeObject(*object, *index, depth) : std::nullopt;
        // Every failure runs up to decodeArchive and discards the whole archive, so a state left
        // InProgress is never consulted again.
        if (!value)
            return std::nullopt;
        // Most objects are met once (every row of a list): one kept only from its second use on spares a table
        // as long as the archive. An object decoded twice before it is kept still keeps shared trees linear.
        if (before == State::New) {
            m_state[*index] = State::SeenOnce;
            return charged(std::move(*value));
        }
        m_state[*index] = State::Done;
        // The cache keeps a copy and the original is moved out. An object referred to three times
        // is decoded twice and copied once.
        m_decoded.emplace(*index, *value);
        return charged(std::move(*value));
    }

private:
    enum class State : std::uint8_t { New, SeenOnce, InProgress, Done };

    // Texts are copied wherever they are referred to: their total may not outgrow the archive without bound.
    std::optional<Value> charged(Value value)
    {
        // Every text handed out is charged, cached copies included. The budget is 64 times the
        // archive's size, so 1,000 archive bytes allow 64,000 bytes of text.
        if (const auto* text = value.textPointer()) {
            if (text->size() > m_budget)
                return std::nullopt;
            m_budget -= text->size();
        }
        return value;
    }

    std::optional<Value> decodeObject(BinaryPropertyListReader::Reference object, std::uint64_t index, int depth)
    {
        const auto kind = m_reader.kind(object);
        if (kind != BinaryPropertyListReader::Kind::Dictionary) {
            // At index 0 sits the "$null" marker that the encoder always writes; any other
            // non-dictionary object is a plain scalar.
            if (index == 0)
                return Value::null();
            return m_reader.scalar(object);
        }
        std::vector<BinaryPropertyListReader::Reference> keys, values;
        if (!m_reader.dictionaryItems(object, keys, values))
            return std::nullopt;
        std::optional<BinaryPropertyListReader::Reference> classUid, time, string, bytes, objects, objectKeys;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto key = m_reader.asciiText(keys[i]);
            if (!key)
                continue;
            // Keys outside this set land in m_unknown, which is never read, and keys that are not
            // ASCII are skipped. When a key repeats, the last value wins.
            auto& slot = *key == "$class" ? classUid
                : *key == "NS.objects"    ? objects
                : *key == "NS.keys"       ? objectKeys
                : *key == "NS.time"       ? time
                : *key == "NS.string"     ? string
                : *key == "NS.data"       ? bytes
                                          : m_unknown;
            slot = values[i];
        }
        const std::string* className = classUid ? classNameOf(*classUid) : nullptr;
        if (!className)
            return std::nullopt;
        // Apart from NSNull, the kind is chosen by which keys are present, not by the class name.
        // An NSDate without NS.time therefore falls through to the container path and fails
        // without NS.objects.
        if (*className == "NSNull")
            return Value::null();
        if (time) {
            auto seconds = m_reader.scalar(*time);
            if (!seconds || !seconds->isNumber())
                return std::nullopt;
            return Value(Date { seconds->doubleValue() + referenceDateOffset });
        }
        if (string) {
            auto text = m_reader.text(*string);
            return text ? std::optional<Value>(Value(std::move(*text))) : std::nullopt;
        }
        if (bytes) {
            auto data = m_reader.scalar(*bytes);
            return data && data->isData() ? data : std::nullopt;
        }
        std::vector<BinaryPropertyListReader::Reference> items;
        if (!objects || !m_reader.arrayItems(*objects, items))
            return std::nullopt;
        // NS.objects alone makes an array; together with NS.keys of the same length it makes a
        // dictionary.
        if (!objectKeys) {
            Array array;
            array.reserve(items.size());
            for (auto item : items) {
                auto value = decodeReference(item, depth + 1);
                if (!value)
                    return std::nullopt;
                array.push_back(std::move(*value));
            }
            return Value(std::move(array));
        }
        std::vector<BinaryPropertyListReader::Reference> keyItems;
        if (!m_reader.arrayItems(*objectKeys, keyItems) || keyItems.size() != items.size())
            return std::nullopt;
        std::vector<Dictionary::Entry> entries;
        entries.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Keys go through decodeReference as well, so a shared key text is cached and charged
            // like any other object.
            auto key = decodeReference(keyItems[i], depth + 1);
            auto item = decodeReference(items[i], depth + 1);
            if (!key || !key->isText() || !item)
                return std::nullopt;
            entries.emplace_back(*key->textPointer(), std::move(*item));
        }
        // One KeySharing object is passed for every dictionary this decoder builds; the root
        // dictionary at the end is built without it.
        return Value(Dictionary::fromEntries(std::move(entries), &m_keySharing));
    }

    // Every archived object names its class through a "$class" reference to a class description.
    const std::string* classNameOf(BinaryPropertyListReader::Reference classUid)
    {
        // Class descriptions are not tracked in m_state. Their names are cached by index, and a
        // description without "$classname" text refuses the object.
        const auto index = m_reader.uid(classUid);
        const auto object = index ? m_reader.arrayItem(m_objects, *index) : std::nullopt;
        if (!object)
            return nullptr;
        auto found = m_classNames.find(*index);
        if (found != m_classNames.end())
            return &found->second;
        const auto name = m_reader.find(*object, "$classname");
        auto text = name && m_reader.kind(*name) == BinaryPropertyListReader::Kind::Text ? m_reader.text(*name) : std::nullopt;
        if (!text)
            return nullptr;
        return &m_classNames.emplace(*index, std::move(*text)).first->second;
    }

    const BinaryPropertyListReader& m_reader;
    BinaryPropertyListReader::ArrayView m_objects;
    std::vector<State> m_state;
    std::unordered_map<std::uint64_t, Value> m_decoded;
    std::unordered_map<std::uint64_t, std::string> m_classNames;
    std::optional<BinaryPropertyListReader::Reference> m_unknown;
    std::size_t m_budget;
    static constexpr std::size_t dropInterval = 4096;
    std::function<void()> m_dropInput;
    std::size_t m_sinceDrop = 0;
    Dictionary::KeySharing m_keySharing;
};

std::optional<Dictionary> decodeArchive(std::string_view bytes, std::function<void()> dropInput)
{
    auto reader = BinaryPropertyListReader::open(bytes);
    if (!reader)
        return std::nullopt;
    const auto archive = reader->top();
    const auto archiver = reader->find(archive, "$archiver");
    const auto top = reader->find(archive, "$top");
    const auto objects = reader->find(archive, "$objects");
    std::vector<BinaryPropertyListReader::Reference> rootKeys, rootValues;
    const auto objectList = objects ? reader->array(*objects) : std::nullopt;
    // "$version" is not read. An archive needs the "NSKeyedArchiver" marker, a "$top" dictionary
    // and an "$objects" array.
    if (!archiver || !reader->textEquals(*archiver, "NSKeyedArchiver")
        || !top || !reader->dictionaryItems(*top, rootKeys, rootValues) || !objectList)
        return std::nullopt;

    // The budget is a multiple of the archive's length, so the total decoded text grows at most
    // linearly with the input.
    Decoder decoder(*reader, *objectList, bytes.size() * 64, std::move(dropInput));
    std::vector<Dictionary::Entry> roots;
    roots.reserve(rootKeys.size());
    for (std::size_t i = 0; i < rootKeys.size(); ++i) {
        auto name = reader->key(rootKeys[i]);
        // Each root starts at depth 0, and all roots share one decoder, so objects they share
        // decode once.
        auto value = decoder.decodeReference(rootValues[i], 0);
        if (!name || !value)
            return std::nullopt;
        roots.emplace_back(std::move(*name), std::move(*value));
    }
    return Dictionary::fromEntries(std::move(roots));
}

}

std::optional<std::string> KeyedArchive::encode(const Dictionary& roots)
{
    BinaryPropertyListWriter writer;
    Encoder encoder(writer);
    // The writer refers to its texts: the stored forms of the root keys live until the file is laid out.
    std::vector<std::string> rootNames;
    // Reserving keeps the vector from reallocating. A reallocation would move short strings'
    // characters and leave the writer's references into them dangling.
    rootNames.reserve(roots.size());
    std::vector<Reference> topKeys, topValues;
    for (const auto& [key, value] : roots) {
        auto uid = encoder.encode(value);
        if (!uid)
            return std::nullopt;
        rootNames.push_back(storableText(key));
        // Root names are plain texts inside "$top", not entries in the object list.
        topKeys.push_back(writer.addText(rootNames.back()));
        topValues.push_back(writer.addUid(*uid));
    }
    const Reference keys[] = { writer.sharedText("$version"), writer.sharedText("$archiver"), writer.sharedText("$top"), writer.sharedText("$objects") };
    // The braced list is evaluated left to right, so encoder.objects() runs after every root has
    // been encoded.
    const Reference values[] = { writer.addInteger(archiveVersion), writer.addText("NSKeyedArchiver"), writer.addDictionary(topKeys, topValues), encoder.objects() };
    return writer.take(writer.addDictionary(keys, values));
}

std::optional<Dictionary> KeyedArchive::decode(std::string_view bytes)
{
    // Decoding from memory passes no callback, so no pages are dropped.
    return decodeArchive(bytes, {});
}

bool KeyedArchive::write(const Dictionary& roots, const std::filesystem::path& path)
{
    auto bytes = encode(roots);
    // Archives are replaced whole but not flushed, as the platform's archiver does; flushing would cost more than
    // the archive itself.
    return bytes && Sandbox::writeFileAtomically(path, *bytes, FilePermissions::Standard, FileDurability::NoFlush);
}

std::optional<Dictionary> KeyedArchive::read(const std::filesystem::path& path)
{
    // Mapped rather than read: a long list's archive is not held whole beside the list it becomes.
    if (auto file = MappedFile::open(path))
        return decodeArchive(file->bytes(), [&file] { file->dropPages(); });
    auto bytes = Sandbox::readTextFile(path);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

bool KeyedArchive::archiveRootObject(const Value& object, const std::filesystem::path& path)
{
    // Under the key "root", the same key unarchiveObjectWithFile looks up.
    return write(Dictionary { { rootKey, object } }, path);
}

Value KeyedArchive::unarchiveObjectWithFile(const std::filesystem::path& path)
{
    auto roots = read(path);
    if (!roots)
        return {};
    return (*roots)[rootKey];
}

}
