#pragma once

#include "platform/ui/ViewController.h"

#include <string>

// The product list of a navigation entry's block.
class RQProductViewController : public ui::ViewController {
public:
    RQProductViewController(CreateKey key, std::string URLString, std::string planId, int otherId, std::string titile)
        : ViewController(key)
        , m_URLString(std::move(URLString))
        , m_aID(std::move(planId))
        , m_otherId(otherId)
        , m_titileLab(std::move(titile))
    {
    }
    static std::shared_ptr<RQProductViewController> create(std::string URLString, std::string planId, int otherId, std::string titile)
    {
        return make<RQProductViewController>(std::move(URLString), std::move(planId), otherId, std::move(titile));
    }

    const std::string& URLString() const { return m_URLString; }
    void setURLString(std::string URLString) { m_URLString = std::move(URLString); }
    const std::string& aID() const { return m_aID; }
    void setAID(std::string aID) { m_aID = std::move(aID); }
    int otherId() const { return m_otherId; }
    void setOtherId(int otherId) { m_otherId = otherId; }
    const std::string& titileLab() const { return m_titileLab; }
    void setTitileLab(std::string titileLab) { m_titileLab = std::move(titileLab); }

private:
    std::string m_URLString;
    std::string m_aID;
    int m_otherId = 0;
    std::string m_titileLab;
};
