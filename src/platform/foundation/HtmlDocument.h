#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// An HTML page parsed leniently (libxml2's HTML parser, no network, errors recovered) for XPath queries over its
// elements. Any thread; one document per thread at a time.
class HtmlDocument {
public:
    struct Element {
        std::string name;
        std::map<std::string, std::string> attributes;
        // The attribute's text; empty when the element has none.
        std::string attribute(const std::string& attributeName) const;
    };

    // Nothing when the bytes hold no document at all.
    static std::optional<HtmlDocument> parse(std::string_view bytes);

    // The elements the XPath query selects, in document order; empty for a query that fails or selects none.
    std::vector<Element> search(const std::string& xpath) const;

private:
    struct Tree;
    explicit HtmlDocument(std::shared_ptr<Tree> tree);
    std::shared_ptr<Tree> m_tree;
};

}
