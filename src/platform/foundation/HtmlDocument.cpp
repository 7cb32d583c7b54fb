/*
 * Parses HTML bytes with libxml2 into a tree held by a shared pointer, so copies of a document
 * share one tree, which is freed with the last of them. XPath queries copy each selected element's
 * name and attributes into plain strings, so results hold no pointers into the tree.
 */
#include "platform/foundation/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <climits>

namespace foundation {

struct HtmlDocument::Tree {
    explicit Tree(htmlDocPtr document)
        : document(document)
    {
    }
    ~Tree() { xmlFreeDoc(document); }
    htmlDocPtr document;
};

HtmlDocument::HtmlDocument(std::shared_ptr<Tree> tree)
    : m_tree(std::move(tree))
{
}

std::string HtmlDocument::Element::attribute(const std::string& attributeName) const
{
    auto found = attributes.find(attributeName);
    return found == attributes.end() ? std::string() : found->second;
}

std::optional<HtmlDocument> HtmlDocument::parse(std::string_view bytes)
{
    // htmlReadMemory takes the size as an int, so longer input is refused rather than cut short.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    xmlInitParser();
    htmlDocPtr document = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    if (!document)
        return std::nullopt;
    return HtmlDocument(std::make_shared<Tree>(document));
}

std::vector<HtmlDocument::Element> HtmlDocument::search(const std::string& xpath) const
{
    std::vector<Element> elements;
    xmlXPathContextPtr context = xmlXPathNewContext(m_tree->document);
    if (!context)
        return elements;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            // Text, attribute and other non-element nodes that the query selects are left out.
            if (!node || node->type != XML_ELEMENT_NODE)
                continue;
            Element element;
            element.name = reinterpret_cast<const char*>(node->name);
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                // Gives the attribute's text with entities replaced; a null result is stored as
                // empty text.
                xmlChar* value = xmlNodeListGetString(m_tree->document, attribute->children, 1);
                // emplace keeps the first of two attributes with the same name.
                element.attributes.emplace(reinterpret_cast<const char*>(attribute->name),
                    value ? reinterpret_cast<const char*>(value) : "");
                xmlFree(value);
            }
            elements.push_back(std::move(element));
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return elements;
}

}
