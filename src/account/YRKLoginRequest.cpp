/*
 * Builds, sends and reads the login request. address assembles the query from the settings, the
 * two typed fields and the stored push token; send issues it as one blocking GET limited by the
 * deadline's remaining time; firstError picks the element whose "Text" the caller compares against
 * the success text.
 */
#include "account/YRKLoginRequest.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"

using foundation::describe;
using foundation::percentEscapeFormValue;

std::string YRKLoginRequest::address(const foundation::Value& settings, const std::string& phoneNum,
    const std::string& password)
{
    std::string query = "type=userLogin&appid=" + foundation::percentEscapeUrl(describe(settings["appsid"]))
        + "&phoneNum=" + percentEscapeFormValue(phoneNum) + "&password=" + percentEscapeFormValue(password);
    auto token = foundation::UserDefaults::standard().objectForKey("MyPushToken");
    return describe(settings["serveripaddress"]) + query + "&deviceid=" + describe(token);
}

std::optional<std::string> YRKLoginRequest::send(const foundation::Value& settings, const std::string& phoneNum,
    const std::string& password, const RequestDeadline& deadline)
{
    auto result = net::HttpClient().get(address(settings, phoneNum, password), {}, deadline.remaining());
    // A failed or timed-out transfer gives nothing, which firstError also turns into nothing.
    if (!result)
        return std::nullopt;
    return result.response().text();
}

std::optional<foundation::Value> YRKLoginRequest::firstError(const std::optional<std::string>& reply)
{
    if (!reply)
        return std::nullopt;
    auto json = foundation::JsonReader::parse(*reply);
    if (!json)
        return std::nullopt;
    // A missing "error" key or an empty list gives an absent value here, so such a reply ends as
    // nothing.
    const auto& first = (*json)["error"][0];
    if (first.isAbsent())
        return std::nullopt;
    return first;
}
