#pragma once

#include "platform/ui/ViewController.h"

#include <string>

// The secondary web page that links of the other web pages open. For now a plain screen that keeps what it was
// given.
class DFOnepageViewController : public ui::ViewController {
public:
    DFOnepageViewController(CreateKey key, std::string title, std::string webViewURL)
        : ViewController(key)
        , m_title(std::move(title))
        , m_webViewURL(std::move(webViewURL))
    {
    }
    // initWithTitle:webViewURL:
    static std::shared_ptr<DFOnepageViewController> create(std::string title, std::string webViewURL)
    {
        return make<DFOnepageViewController>(std::move(title), std::move(webViewURL));
    }

    const std::string& pageTitle() const { return m_title; }
    const std::string& webViewURL() const { return m_webViewURL; }

private:
    std::string m_title;
    std::string m_webViewURL;
};
