#pragma once

#include <memory>
#include <string>

namespace ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation item (a back item here: the navigation bar takes its title from it). A plain value
// held by shared_ptr, as navigation items retain theirs. Main thread only.
class BarButtonItem {
public:
    BarButtonItem(std::string title, BarButtonItemStyle style)
        : m_title(std::move(title))
        , m_style(style)
    {
    }
    static std::shared_ptr<BarButtonItem> create(std::string title, BarButtonItemStyle style = BarButtonItemStyle::Plain)
    {
        return std::make_shared<BarButtonItem>(std::move(title), style);
    }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle style) { m_style = style; }

private:
    std::string m_title;
    BarButtonItemStyle m_style;
};

}
