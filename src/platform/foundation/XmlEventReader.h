#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

class XmlEventReader;

// An element's attributes in document order.
struct XmlAttributes {
    std::vector<std::pair<std::string, std::string>> items;

    std::optional<std::string_view> value(std::string_view name) const;
    // The attributes as a dictionary of texts, as the platform's parser hands them over.
    Value toDictionary() const;
};

struct XmlParseError {
    std::string message;
    int line = 0;
    int column = 0;
};

struct XmlParseResult {
    std::optional<XmlParseError> error; // nullopt when the whole document parsed
    bool succeeded() const { return !error; }
};

// Receives the events of one parse, on the thread that called parse; must not throw.
// Character data arrives in the pieces the parser delivers ("a&amp;b" as "a", "&", "b"): accumulate it.
class XmlEventDelegate {
public:
    virtual ~XmlEventDelegate() = default;
    virtual void didStartElement(XmlEventReader&, const std::string& elementName, const XmlAttributes& attributes)
    {
        (void)elementName, (void)attributes;
    }
    virtual void foundCharacters(XmlEventReader&, std::string_view text) { (void)text; }
    // CDATA sections go here only; a delegate that ignores them loses them, as on the platform.
    virtual void foundCDATA(XmlEventReader&, std::string_view text) { (void)text; }
    virtual void didEndElement(XmlEventReader&, const std::string& elementName) { (void)elementName; }
    virtual void parseErrorOccurred(XmlEventReader&, const XmlParseError& error) { (void)error; }
};

// An event-driven XML reader over libxml2. Only the predefined entities and character references are replaced;
// entities a DTD declares are refused as undefined, so nothing is fetched and nothing expands without bound.
// Any thread may parse; each reader serves one parse at a time.
class XmlEventReader {
public:
    // The delegate is not owned and must outlive the parse calls.
    explicit XmlEventReader(XmlEventDelegate& delegate) : m_delegate(delegate) { }

    // Delivers events up to the first error, then parseErrorOccurred, and returns that error.
    XmlParseResult parseMemory(std::string_view xml);
    XmlParseResult parseFile(const std::string& path);

    // From a delegate callback: no further events; the parse returns an "aborted" error.
    void abortParsing();

    struct Context;

private:
    XmlEventDelegate& m_delegate;
    Context* m_context = nullptr;
};

} // namespace foundation
