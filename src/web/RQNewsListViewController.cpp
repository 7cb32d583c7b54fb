#include "web/RQNewsListViewController.h"

RQNewsListViewController::RQNewsListViewController(CreateKey key, std::string URLString, int style,
    foundation::Value conDic, std::string titile)
    : ViewController(key)
    , m_URLString(std::move(URLString))
    , m_style(style)
    , m_conDic(std::move(conDic))
    , m_titile(std::move(titile))
{
    setTitle(m_titile);
}

std::shared_ptr<RQNewsListViewController> RQNewsListViewController::create(std::string URLString, int style,
    foundation::Value conDic, std::string titile)
{
    return make<RQNewsListViewController>(std::move(URLString), style, std::move(conDic), std::move(titile));
}
