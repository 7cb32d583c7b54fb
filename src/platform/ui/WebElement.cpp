/*
 * Builds the tree node for one web page element: the constructor makes it a transparent view that
 * takes no touches, setContent stores the element's strings, and describe adds them to the view's
 * own description.
 */
#include "platform/ui/WebElement.h"

#include "platform/ui/ViewDescription.h"

namespace ui {

WebElement::WebElement(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
    // Touches fall through this node to the web view below, which passes them on to the page.
    setUserInteractionEnabled(false);
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

std::shared_ptr<WebElement> WebElement::create(const graphics::Rect& frame) { return make<WebElement>(frame); }

void WebElement::setContent(std::string tagName, std::string text, std::string source, std::string href, std::string placeholder)
{
    m_tagName = std::move(tagName);
    m_text = std::move(text);
    m_source = std::move(source);
    m_href = std::move(href);
    m_placeholder = std::move(placeholder);
}

void WebElement::describe(ViewDescription& description) const
{
    View::describe(description);
    // The tag is always set; the other fields are set only when non-empty, so the dump leaves them
    // out as defaults.
    description.element = m_tagName;
    if (!m_text.empty())
        description.text = m_text;
    if (!m_source.empty())
        description.image = m_source;
    if (!m_href.empty())
        description.url = m_href;
    if (!m_placeholder.empty())
        description.placeholder = m_placeholder;
}

}
