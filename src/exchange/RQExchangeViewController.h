#pragma once

#include "platform/ui/ViewController.h"

#include <string>

// The exchange-centre page of a "commcenter" entry.
class RQExchangeViewController : public ui::ViewController {
public:
    RQExchangeViewController(CreateKey key, std::string URLString, int otherId, std::string bid)
        : ViewController(key)
        , m_URLString(std::move(URLString))
        , m_otherId(otherId)
        , m_bId(std::move(bid))
    {
    }
    static std::shared_ptr<RQExchangeViewController> create(std::string URLString, int otherId, std::string bid)
    {
        return make<RQExchangeViewController>(std::move(URLString), otherId, std::move(bid));
    }

    const std::string& URLString() const { return m_URLString; }
    void setURLString(std::string URLString) { m_URLString = std::move(URLString); }
    int otherId() const { return m_otherId; }
    void setOtherId(int otherId) { m_otherId = otherId; }
    const std::string& bId() const { return m_bId; }
    void setBId(std::string bId) { m_bId = std::move(bId); }

private:
    std::string m_URLString;
    int m_otherId = 0;
    std::string m_bId;
};
