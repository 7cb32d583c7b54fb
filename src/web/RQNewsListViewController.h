#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <string>

// The item detail page of a news or product row. For now a plain screen that keeps what it was given.
class RQNewsListViewController : public ui::ViewController {
public:
    RQNewsListViewController(CreateKey key, std::string URLString, int style, foundation::Value conDic, std::string titile);
    // initWithString:style:conDic:titile: — the page address, the style, the row and the title.
    static std::shared_ptr<RQNewsListViewController> create(std::string URLString, int style, foundation::Value conDic,
        std::string titile);

    const std::string& URLString() const { return m_URLString; }
    int style() const { return m_style; }
    const foundation::Value& conDic() const { return m_conDic; }
    const std::string& titile() const { return m_titile; }
    const std::string& styletype() const { return m_styletype; }
    void setStyletype(std::string styletype) { m_styletype = std::move(styletype); }

private:
    std::string m_URLString;
    int m_style = 0;
    foundation::Value m_conDic;
    std::string m_titile;
    std::string m_styletype;
};
