#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

// The exchange centre's post composer, presented over the forum page for a new post ("add") or a reply
// ("replay") to the post `selfid` of block `bid`. Main thread.
class ECCenterViewController : public ui::ViewController {
public:
    explicit ECCenterViewController(CreateKey key);
    static std::shared_ptr<ECCenterViewController> create();

    const std::string& selftype() const { return m_selftype; }
    void setSelftype(std::string selftype) { m_selftype = std::move(selftype); }
    const std::string& selfid() const { return m_selfid; }
    void setSelfid(std::string selfid) { m_selfid = std::move(selfid); }
    const std::string& bid() const { return m_bid; }
    void setBid(std::string bid) { m_bid = std::move(bid); }

    void viewDidLoad() override;

private:
    std::string m_selftype;
    std::string m_selfid;
    std::string m_bid;
};
