#pragma once

#include "platform/ui/View.h"

#include <string>

namespace ui {

// One element of a web view's page as the tree shows it (a link, picture, button, form field, heading or
// paragraph): its tag, its text, its picture or link address. It stands for the page and takes no touches itself;
// a touch over it goes to the page. Made by the web view; main thread only.
class WebElement : public View {
public:
    WebElement(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<WebElement> create(const graphics::Rect& frame = {});

    const std::string& tagName() const { return m_tagName; }
    const std::string& text() const { return m_text; }
    const std::string& source() const { return m_source; }
    const std::string& href() const { return m_href; }
    const std::string& placeholder() const { return m_placeholder; }
    void setContent(std::string tagName, std::string text, std::string source, std::string href, std::string placeholder);

    void describe(ViewDescription& description) const override;

private:
    std::string m_tagName;
    std::string m_text;
    std::string m_source;
    std::string m_href;
    std::string m_placeholder;
};

}
