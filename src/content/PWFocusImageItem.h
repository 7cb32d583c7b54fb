#pragma once

#include <string>

// One carousel picture: its title, its address and the index of the row it stands for.
class PWFocusImageItem {
public:
    // initWithTitle:image:tag:
    PWFocusImageItem(std::string title, std::string imageUrl, int tag)
        : m_title(std::move(title))
        , m_imageUrl(std::move(imageUrl))
        , m_tag(tag)
    {
    }

    const std::string& title() const { return m_title; }
    const std::string& imageUrl() const { return m_imageUrl; }
    int tag() const { return m_tag; }

private:
    std::string m_title;
    std::string m_imageUrl;
    int m_tag = 0;
};
