#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/PropertyListNode.h"
#include "platform/foundation/Sandbox.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace foundation {

namespace {

constexpr std::uint64_t archiveVersion = 100000;
constexpr const char* rootKey = "root";

PlistNode classDescription(std::initializer_list<const char*> hierarchy)
{
    PlistNode description(plist_new_dict());
    PlistNode classes(plist_new_array());
    for (auto* name : hierarchy)
        plist_array_append_item(classes.get(), plist_new_string(name));
    plist_dict_set_item(description.get(), "$classes", classes.release());
    plist_dict_set_item(description.get(), "$classname", plist_new_string(*hierarchy.begin()));
    return description;
}

class Encoder {
public:
    Encoder() { m_objects.emplace_back(plist_new_string("$null")); }

    // The UID index of the object, or nothing when it holds absent.
    std::optional<std::uint64_t> encode(const Value& value)
    {
        switch (value.type()) {
        case ValueType::Absent:
            return std::nullopt;
        case ValueType::Null: {
            auto node = newObject(classReference("NSNull"));
            return add(std::move(node));
        }
        case ValueType::Text: {
            // Equal texts share one entry, as they would share one immutable string.
            auto [it, inserted] = m_texts.try_emplace(*value.textPointer(), m_objects.size());
            if (inserted)
                m_objects.push_back(plistStringNode(*value.textPointer()));
            return it->second;
        }
        case ValueType::Bool:
        case ValueType::Integer:
        case ValueType::Real:
        case ValueType::Data:
            return add(plistNodeFromValue(value));
        case ValueType::Date: {
            auto node = newObject(classReference("NSDate"));
            plist_dict_set_item(node.get(), "NS.time",
                plist_new_real(value.asDate()->timeIntervalSince1970 - referenceDateOffset));
            return add(std::move(node));
        }
        case ValueType::Array: {
            auto index = reserve();
            PlistNode references(plist_new_array());
            for (auto& item : *value.array()) {
                auto uid = encode(item);
                if (!uid)
                    return std::nullopt;
                plist_array_append_item(references.get(), plist_new_uid(*uid));
            }
            auto node = newObject(classReference("NSMutableArray"));
            plist_dict_set_item(node.get(), "NS.objects", references.release());
            m_objects[index] = std::move(node);
            return index;
        }
        case ValueType::Dictionary: {
            auto index = reserve();
            PlistNode keys(plist_new_array());
            PlistNode objects(plist_new_array());
            for (auto& [key, item] : *value.dictionary()) {
                auto keyUid = encode(Value(key));
                auto uid = encode(item);
                if (!keyUid || !uid)
                    return std::nullopt;
                plist_array_append_item(keys.get(), plist_new_uid(*keyUid));
                plist_array_append_item(objects.get(), plist_new_uid(*uid));
            }
            auto node = newObject(classReference("NSMutableDictionary"));
            plist_dict_set_item(node.get(), "NS.keys", keys.release());
            plist_dict_set_item(node.get(), "NS.objects", objects.release());
            m_objects[index] = std::move(node);
            return index;
        }
        }
        return std::nullopt;
    }

    PlistNode takeObjects()
    {
        PlistNode array(plist_new_array());
        for (auto& object : m_objects)
            plist_array_append_item(array.get(), object.release());
        m_objects.clear();
        return array;
    }

private:
    std::uint64_t add(PlistNode node)
    {
        m_objects.push_back(std::move(node));
        return m_objects.size() - 1;
    }

    // Containers take their index before their contents, as the platform's archiver numbers them.
    std::uint64_t reserve()
    {
        m_objects.emplace_back();
        return m_objects.size() - 1;
    }

    static PlistNode newObject(std::uint64_t classUid)
    {
        PlistNode node(plist_new_dict());
        plist_dict_set_item(node.get(), "$class", plist_new_uid(classUid));
        return node;
    }

    std::uint64_t classReference(const std::string& name)
    {
        auto found = m_classes.find(name);
        if (found != m_classes.end())
            return found->second;
        PlistNode description;
        if (name == "NSMutableArray")
            description = classDescription({ "NSMutableArray", "NSArray", "NSObject" });
        else if (name == "NSMutableDictionary")
            description = classDescription({ "NSMutableDictionary", "NSDictionary", "NSObject" });
        else if (name == "NSDate")
            description = classDescription({ "NSDate", "NSObject" });
        else
            description = classDescription({ "NSNull", "NSObject" });
        auto index = add(std::move(description));
        m_classes.emplace(name, index);
        return index;
    }

    std::vector<PlistNode> m_objects;
    std::unordered_map<std::string, std::uint64_t> m_texts;
    std::map<std::string, std::uint64_t> m_classes;
};

class Decoder {
public:
    explicit Decoder(plist_t objects)
        : m_objects(objects)
        , m_count(plist_array_get_size(objects))
        , m_state(m_count, State::New)
        , m_decoded(m_count)
    {
    }

    // The object a UID node refers to; nothing when the reference is broken, cyclic or of an unknown kind.
    std::optional<Value> decodeReference(plist_t uidNode, int depth)
    {
        if (!uidNode || plist_get_node_type(uidNode) != PLIST_UID)
            return std::nullopt;
        std::uint64_t index = 0;
        plist_get_uid_val(uidNode, &index);
        if (index >= m_count || depth > maximumPlistDepth)
            return std::nullopt;
        // Shared objects decode once, which also keeps crafted archives from growing exponentially.
        if (m_state[index] == State::Done)
            return m_decoded[index];
        if (m_state[index] == State::InProgress)
            return std::nullopt;
        m_state[index] = State::InProgress;
        auto value = decodeObject(plist_array_get_item(m_objects, static_cast<std::uint32_t>(index)), index, depth);
        if (!value)
            return std::nullopt;
        m_state[index] = State::Done;
        m_decoded[index] = *value;
        return value;
    }

private:
    enum class State { New, InProgress, Done };

    std::optional<Value> decodeObject(plist_t node, std::uint64_t index, int depth)
    {
        if (!node)
            return std::nullopt;
        if (plist_get_node_type(node) != PLIST_DICT) {
            if (index == 0)
                return Value::null();
            return scalarFromPlistNode(node);
        }
        auto className = classNameOf(node, depth);
        if (!className)
            return std::nullopt;
        if (*className == "NSNull")
            return Value::null();
        if (auto* time = plist_dict_get_item(node, "NS.time")) {
            auto seconds = scalarFromPlistNode(time);
            if (!seconds || !seconds->isNumber())
                return std::nullopt;
            return Value(Date { seconds->doubleValue() + referenceDateOffset });
        }
        if (auto* string = plist_dict_get_item(node, "NS.string")) {
            auto text = scalarFromPlistNode(string);
            return text && text->isText() ? text : std::nullopt;
        }
        if (auto* bytes = plist_dict_get_item(node, "NS.data")) {
            auto data = scalarFromPlistNode(bytes);
            return data && data->isData() ? data : std::nullopt;
        }
        auto* objects = plist_dict_get_item(node, "NS.objects");
        if (!objects || plist_get_node_type(objects) != PLIST_ARRAY)
            return std::nullopt;
        auto size = plist_array_get_size(objects);
        auto* keys = plist_dict_get_item(node, "NS.keys");
        if (!keys) {
            Array array;
            array.reserve(size);
            for (std::uint32_t i = 0; i < size; ++i) {
                auto item = decodeReference(plist_array_get_item(objects, i), depth + 1);
                if (!item)
                    return std::nullopt;
                array.push_back(std::move(*item));
            }
            return Value(std::move(array));
        }
        if (plist_get_node_type(keys) != PLIST_ARRAY || plist_array_get_size(keys) != size)
            return std::nullopt;
        std::vector<Dictionary::Entry> entries;
        entries.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            auto key = decodeReference(plist_array_get_item(keys, i), depth + 1);
            auto item = decodeReference(plist_array_get_item(objects, i), depth + 1);
            if (!key || !key->isText() || !item)
                return std::nullopt;
            entries.emplace_back(*key->asText(), std::move(*item));
        }
        return Value(Dictionary::fromEntries(std::move(entries)));
    }

    // Every archived object names its class through a "$class" reference to a class description.
    std::optional<std::string> classNameOf(plist_t node, int depth)
    {
        auto* reference = plist_dict_get_item(node, "$class");
        if (!reference || plist_get_node_type(reference) != PLIST_UID || depth > maximumPlistDepth)
            return std::nullopt;
        std::uint64_t index = 0;
        plist_get_uid_val(reference, &index);
        if (index >= m_count)
            return std::nullopt;
        auto* description = plist_array_get_item(m_objects, static_cast<std::uint32_t>(index));
        auto* name = description ? plist_dict_get_item(description, "$classname") : nullptr;
        if (!name || plist_get_node_type(name) != PLIST_STRING)
            return std::nullopt;
        return scalarFromPlistNode(name)->asText();
    }

    plist_t m_objects;
    std::uint32_t m_count;
    std::vector<State> m_state;
    std::vector<Value> m_decoded;
};

}

std::optional<std::string> KeyedArchive::encode(const Dictionary& roots)
{
    Encoder encoder;
    PlistNode top(plist_new_dict());
    for (auto& [key, value] : roots) {
        auto uid = encoder.encode(value);
        if (!uid)
            return std::nullopt;
        plist_dict_set_item(top.get(), storableText(key).c_str(), plist_new_uid(*uid));
    }
    PlistNode archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(archiveVersion));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive.get(), "$top", top.release());
    plist_dict_set_item(archive.get(), "$objects", encoder.takeObjects().release());
    return binaryFromPlistNode(archive.get());
}

std::optional<Dictionary> KeyedArchive::decode(std::string_view bytes)
{
    auto archive = plistNodeFromBinary(bytes);
    if (!archive || plist_get_node_type(archive.get()) != PLIST_DICT)
        return std::nullopt;
    auto* archiver = plist_dict_get_item(archive.get(), "$archiver");
    auto* top = plist_dict_get_item(archive.get(), "$top");
    auto* objects = plist_dict_get_item(archive.get(), "$objects");
    if (!archiver || plist_get_node_type(archiver) != PLIST_STRING
        || plist_string_val_compare(archiver, "NSKeyedArchiver") != 0
        || !top || plist_get_node_type(top) != PLIST_DICT
        || !objects || plist_get_node_type(objects) != PLIST_ARRAY)
        return std::nullopt;

    Decoder decoder(objects);
    std::vector<Dictionary::Entry> roots;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(top, &iterator);
    bool ok = true;
    for (;;) {
        char* key = nullptr;
        plist_t reference = nullptr;
        plist_dict_next_item(top, iterator, &key, &reference);
        if (!reference) {
            std::free(key);
            break;
        }
        std::string name = storableText(key ? key : "");
        std::free(key);
        auto value = decoder.decodeReference(reference, 0);
        if (!value) {
            ok = false;
            break;
        }
        roots.emplace_back(std::move(name), std::move(*value));
    }
    std::free(iterator);
    if (!ok)
        return std::nullopt;
    return Dictionary::fromEntries(std::move(roots));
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
    auto bytes = Sandbox::readTextFile(path);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

bool KeyedArchive::archiveRootObject(const Value& object, const std::filesystem::path& path)
{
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
