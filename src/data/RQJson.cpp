#include "data/RQJson.h"

#include "app/AppDelegate.h"
#include "app/RequestTimeout.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"

#include <cstdio>

using foundation::describe;
using foundation::Value;

namespace {

// The reply of one GET as JSON; absent when the address is no URL, the fetch fails or takes longer than
// `timeout`, the status is not 2xx or the body is no JSON.
Value fetchJson(const std::string& address, double timeout)
{
    auto url = foundation::Url::create(address);
    if (!url)
        return {};
    auto result = net::HttpClient().get(url->absoluteString(), {}, timeout);
    if (!result)
        return {};
    // An error page whose body happens to be JSON is no answer: it must not empty a list or its cache.
    if (!result.response().isSuccessful())
        return {};
    // Read where it was received; only a body that is not JSON as it stands is read again with its ill-formed
    // UTF-8 replaced.
    const auto& response = result.response();
    auto parsed = foundation::JsonReader::parse(response.body());
    if (!parsed)
        parsed = foundation::JsonReader::parse(response.text());
    return parsed.value_or(Value());
}

}

RQJson::RQJson()
{
    if (auto delegate = AppDelegate::shared()) {
        m_conDic = delegate->XMLDict();
        m_xmlArray = delegate->bartitle();
    }
}

RQJson::RQJson(Value conDic, foundation::Array xmlArray)
    : m_conDic(std::move(conDic))
    , m_xmlArray(std::move(xmlArray))
{
}

std::string RQJson::json1(const RequestDeadline& deadline) const
{
    auto address = describe(m_conDic["serveripaddress"]) + "type=image&apps_id=" + describe(m_conDic["appsid"])
        + "&icontype_id=12&page=1&pagesize=1";
    // Asked for while the launch holds the first screen back.
    return describe(fetchJson(address, deadline.remaining())["Table"][0]["iconurl"]);
}

Value RQJson::pptJson() const
{
    Value pptid;
    for (auto& entry : m_xmlArray) {
        if (entry["type"].textOr("") == "firstpage")
            pptid = entry["pptid"];
    }
    auto address = describe(m_conDic["serveripaddress"]) + "type=new&page=1&pagesize=20&apps_id="
        + describe(m_conDic["appsid"]) + "&blocks_id=" + describe(pptid);
    return fetchJson(address, RequestTimeout::standard())["Table"];
}

Value RQJson::pageReply(const Value& page, const Value& urlString, const RequestDeadline& deadline) const
{
    return fetchJson(describe(urlString) + "&page=" + describe(page) + "&pagesize=" + describe(m_conDic["producescount"]),
        deadline.remaining());
}

Value RQJson::json(const Value& page, const Value& urlString, const RequestDeadline& deadline) const
{
    return pageReply(page, urlString, deadline);
}

Value RQJson::json3(const Value& page, const Value& urlString, const RequestDeadline& deadline) const
{
    return pageReply(page, urlString, deadline);
}

std::string RQJson::newsUpdatajosn(const Value& startTime, const Value& blockID, const RequestDeadline& deadline) const
{
    return updateCount("AppNewBlocks", startTime, blockID, deadline);
}

std::string RQJson::productUpdatajosn(const Value& startTime, const Value& blockID, const RequestDeadline& deadline) const
{
    return updateCount("AppProductsBlocks", startTime, blockID, deadline);
}

std::string RQJson::timeText(const std::tm& time)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
        time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string RQJson::updateCount(const char* type, const Value& startTime, const Value& blockID,
    const RequestDeadline& deadline) const
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    auto address = describe(m_conDic["serveripaddress"]) + "type=" + type + "&apps_id=" + describe(m_conDic["appsid"])
        + "&st=" + describe(startTime) + "&et=" + timeText(local) + "&blocks_id=" + describe(blockID);
    return describe(fetchJson(foundation::percentEscapeUrl(address), deadline.remaining())["Table1"][0]["pagecount"]);
}
