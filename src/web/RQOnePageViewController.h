#pragma once

#include "platform/ui/ViewController.h"

#include <string>

// The web page of a "onepage" entry: its generated page ("yes") or the entry's own address ("no").
class RQOnePageViewController : public ui::ViewController {
public:
    RQOnePageViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile)
        : ViewController(key)
        , m_URLString(std::move(URLString))
        , m_webType(std::move(planId))
        , m_otherId(otherId)
        , m_titileLab(std::move(titile))
    {
    }
    static std::shared_ptr<RQOnePageViewController> create(std::string URLString, std::string planId, int otherId, std::string titile)
    {
        return make<RQOnePageViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
    }

    const std::string& URLString() const { return m_URLString; }
    void setURLString(std::string URLString) { m_URLString = std::move(URLString); }
    const std::string& webType() const { return m_webType; }
    void setWebType(std::string webType) { m_webType = std::move(webType); }
    int otherId() const { return m_otherId; }
    void setOtherId(int otherId) { m_otherId = otherId; }
    const std::string& titileLab() const { return m_titileLab; }
    void setTitileLab(std::string titileLab) { m_titileLab = std::move(titileLab); }

private:
    std::string m_URLString;
    std::string m_webType;
    int m_otherId = 0;
    std::string m_titileLab;
};
