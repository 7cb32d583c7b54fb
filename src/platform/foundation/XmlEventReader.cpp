/*
 * Parses an XML document in memory, or one read through Sandbox, with libxml2's push parser fed in
 * a single chunk, and turns its SAX2 callbacks into calls on an XmlEventDelegate. A Context on
 * parseMemory's stack is handed to libxml2 as user data. Each callback gets it back through
 * contextOf, fills the reused name and attribute buffers, and passes the reader itself to the
 * delegate so that the delegate can call abortParsing. m_context points at that Context only while
 * xmlParseChunk runs. The first error-level diagnostic is kept, a generic one is added if the
 * parser found the document malformed without reporting one, and the delegate hears of the error
 * once, after the last event, unless the parse was aborted.
 */
#include "platform/foundation/XmlEventReader.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "platform/foundation/Sandbox.h"

#include <climits>
#include <mutex>

namespace foundation {

// Per-parse state shared by every callback; it lives on parseMemory's stack, so it is valid only
// during that call.
struct XmlEventReader::Context {
    Context(XmlEventReader& reader, XmlEventDelegate& delegate) : reader(reader), delegate(delegate) { }

    XmlEventReader& reader;
    XmlEventDelegate& delegate;
    // Created and freed inside parseMemory; null outside it.
    xmlParserCtxtPtr parser = nullptr;
    // Set by the first error-level diagnostic and never overwritten, so later errors are dropped.
    std::optional<XmlParseError> error;
    // Set by abortParsing; it turns the result into a "parsing aborted" error and suppresses
    // parseErrorOccurred.
    bool aborted = false;
    // Reused for every element, so the delegate's references stay valid only for the duration of
    // its callback.
    XmlAttributes attributes;
    std::string name;
};

namespace {

using Context = XmlEventReader::Context;

// user is the Context pointer given to xmlCreatePushParserCtxt.
Context& contextOf(void* user) { return *static_cast<Context*>(user); }

const char* text(const xmlChar* value) { return reinterpret_cast<const char*>(value); }

// Example: prefix "svg" and local name "rect" give "svg:rect"; a null prefix gives just "rect".
std::string qualifiedName(const xmlChar* prefix, const xmlChar* localName)
{
    if (!prefix)
        return text(localName);
    return std::string(text(prefix)) + ":" + text(localName);
}

// Reports qualified names, with namespace declarations among the attributes, as a parser without
// namespace processing does.
void startElement(void* user, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int namespaceCount,
    const xmlChar** namespaces, int attributeCount, int, const xmlChar** attributes)
{
    auto& context = contextOf(user);
    context.name = qualifiedName(prefix, localName);
    context.attributes.items.clear();
    // namespaces holds namespaceCount prefix/URI pairs; a null prefix is the default namespace, so
    // xmlns="u" becomes ("xmlns", "u") and xmlns:a="u" becomes ("xmlns:a", "u").
    for (int i = 0; i < namespaceCount; ++i) {
        const xmlChar* declaredPrefix = namespaces[2 * i];
        const xmlChar* uri = namespaces[2 * i + 1];
        context.attributes.items.emplace_back(declaredPrefix ? "xmlns:" + std::string(text(declaredPrefix)) : "xmlns",
            uri ? text(uri) : "");
    }
    for (int i = 0; i < attributeCount; ++i) {
        // The value is not NUL-terminated, so its length is end minus start: for a="xy",
        // attribute[4] − attribute[3] is 2.
        const xmlChar** attribute = attributes + 5 * i; // local name, prefix, URI, value start, value end
        context.attributes.items.emplace_back(qualifiedName(attribute[1], attribute[0]),
            std::string(text(attribute[3]), static_cast<std::size_t>(attribute[4] - attribute[3])));
    }
    // Namespace declarations come before ordinary attributes in items.
    context.delegate.didStartElement(context.reader, context.name, context.attributes);
}

void endElement(void* user, const xmlChar* localName, const xmlChar* prefix, const xmlChar*)
{
    auto& context = contextOf(user);
    context.name = qualifiedName(prefix, localName);
    context.delegate.didEndElement(context.reader, context.name);
}

void characters(void* user, const xmlChar* characters, int length)
{
    auto& context = contextOf(user);
    context.delegate.foundCharacters(context.reader, std::string_view(text(characters), static_cast<std::size_t>(length)));
}

void cdataBlock(void* user, const xmlChar* characters, int length)
{
    auto& context = contextOf(user);
    context.delegate.foundCDATA(context.reader, std::string_view(text(characters), static_cast<std::size_t>(length)));
}

// Keeps the first error for the result instead of libxml2's default printing to standard error.
void structuredError(void* user, xmlErrorPtr error)
{
    auto& context = contextOf(user);
    // Warnings rank below XML_ERR_ERROR and are ignored; an error already kept makes this a no-op.
    if (!error || error->level < XML_ERR_ERROR || context.error)
        return;
    std::string message = error->message ? error->message : "XML parse error";
    // Strips the trailing newline and spaces that libxml2's messages carry.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // int2 is taken as the column.
    context.error = XmlParseError { std::move(message), error->line, error->int2 };
}

xmlSAXHandler makeHandler()
{
    xmlSAXHandler handler {};
    // XML_SAX2_MAGIC tells libxml2 to call the namespace-aware startElementNs and endElementNs.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = startElement;
    handler.endElementNs = endElement;
    handler.characters = characters;
    // Whitespace the parser deems ignorable still reaches foundCharacters.
    handler.ignorableWhitespace = characters;
    handler.cdataBlock = cdataBlock;
    handler.serror = structuredError;
    return handler;
}

void initializeLibrary()
{
    // call_once makes xmlInitParser run exactly once even when several threads parse concurrently.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

std::optional<std::string_view> XmlAttributes::value(std::string_view name) const
{
    // Linear scan in document order; the first matching key wins.
    for (const auto& [key, value] : items) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

Value XmlAttributes::toDictionary() const
{
    std::vector<Dictionary::Entry> entries;
    entries.reserve(items.size());
    for (const auto& [key, value] : items)
        entries.emplace_back(key, Value(value));
    return Value(Dictionary::fromEntries(std::move(entries)));
}

XmlParseResult XmlEventReader::parseMemory(std::string_view xml)
{
    initializeLibrary();
    // xmlParseChunk takes the length as an int.
    if (xml.size() > static_cast<std::size_t>(INT_MAX))
        return { XmlParseError { "document too large", 0, 0 } };
    // libxml2 calls a document without an element "extra content at the end", which sends a reader looking for
    // content that is not there.
    if (xml.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        XmlParseError error { "the document is empty", 1, 1 };
        m_delegate.parseErrorOccurred(*this, error);
        return { error };
    }
    Context context(*this, m_delegate);
    xmlSAXHandler handler = makeHandler();
    // Predefined and character references are replaced (so "&amp;" in an attribute reads "&");
    // no entity is ever loaded from a file or the network, as the handler resolves none.
    context.parser = xmlCreatePushParserCtxt(&handler, &context, nullptr, 0, nullptr);
    if (!context.parser)
        return { XmlParseError { "out of memory", 0, 0 } };
    xmlCtxtUseOptions(context.parser, XML_PARSE_NOENT | XML_PARSE_NONET);
    // Lets abortParsing reach the parser from a delegate callback; it is cleared right after, so a
    // later abortParsing does nothing.
    m_context = &context;
    // The final-chunk flag of 1 means the whole document is parsed, and every callback runs,
    // inside this call.
    xmlParseChunk(context.parser, xml.data(), static_cast<int>(xml.size()), 1);
    m_context = nullptr;
    // Catches a malformed document that produced no error-level callback; the position is read
    // before the context is freed.
    if (!context.parser->wellFormed && !context.error && !context.aborted)
        context.error = XmlParseError { "XML parse error", xmlSAX2GetLineNumber(context.parser), xmlSAX2GetColumnNumber(context.parser) };
    // libxml2 keeps DTD declarations in a document of its own even for SAX parses.
    if (context.parser->myDoc)
        xmlFreeDoc(context.parser->myDoc);
    xmlFreeParserCtxt(context.parser);
    // An abort takes precedence over any kept error, and the delegate is not notified.
    if (context.aborted)
        return { XmlParseError { "parsing aborted", 0, 0 } };
    // The delegate hears of the error only once, after all events.
    if (context.error)
        m_delegate.parseErrorOccurred(*this, *context.error);
    return { context.error };
}

XmlParseResult XmlEventReader::parseFile(const std::string& path)
{
    // An unreadable file is reported with line and column 0.
    const auto contents = Sandbox::readTextFile(path);
    if (!contents) {
        XmlParseError error { "cannot read " + path, 0, 0 };
        m_delegate.parseErrorOccurred(*this, error);
        return { error };
    }
    return parseMemory(*contents);
}

void XmlEventReader::abortParsing()
{
    // Does nothing outside a parse or when called a second time.
    if (!m_context || m_context->aborted)
        return;
    m_context->aborted = true;
    // xmlStopParser stops further callbacks, so xmlParseChunk returns early.
    xmlStopParser(m_context->parser);
}

} // namespace foundation
