/*
 * Encodes and decodes property lists. Binary output goes through BinaryPropertyListWriter and XML
 * output through a libplist node tree. decode picks the binary reader when the bytes carry the
 * binary prefix and hands everything else to libplist.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/PropertyListNode.h"

namespace foundation {

bool PropertyList::isPropertyListValue(const Value& value)
{
    // Recurses into array items and dictionary values; dictionary keys are not checked.
    switch (value.type()) {
    case ValueType::Absent:
    case ValueType::Null:
        return false;
    case ValueType::Array:
        for (auto& item : *value.array()) {
            if (!isPropertyListValue(item))
                return false;
        }
        return true;
    case ValueType::Dictionary:
        for (const auto& [key, item] : *value.dictionary()) {
            if (!isPropertyListValue(item))
                return false;
        }
        return true;
    default:
        return true;
    }
}

std::optional<std::string> PropertyList::encodeBinary(const Value& value)
{
    BinaryPropertyListWriter writer;
    // Gives nothing when some part of the value cannot be written; otherwise it gives a handle to
    // the top object, which take() needs in order to finish the file.
    auto top = writer.addValue(value);
    if (!top)
        return std::nullopt;
    return writer.take(*top);
}

std::optional<std::string> PropertyList::encodeXml(const Value& value)
{
    auto node = plistNodeFromValue(value);
    if (!node)
        return std::nullopt;
    char* xml = nullptr;
    std::uint32_t length = 0;
    // libplist allocates the text; it is copied into the result and then freed with libplist's own
    // free function.
    plist_to_xml(node.get(), &xml, &length);
    if (!xml)
        return std::nullopt;
    // The length bounds the copy, so nothing depends on a terminating NUL.
    std::string result(xml, length);
    plist_to_xml_free(xml);
    return result;
}

std::optional<Value> PropertyList::decode(std::string_view bytes)
{
    // Binary lists are read here rather than by libplist, which aborts on some damaged ones.
    if (bytes.starts_with("bplist")) {
        auto reader = BinaryPropertyListReader::open(bytes);
        if (!reader)
            return std::nullopt;
        return reader->value(reader->top());
    }
    auto node = plistNodeFromMemory(bytes);
    if (!node)
        return std::nullopt;
    return valueFromPlistNode(node.get());
}

}
