#pragma once

#include "app/RequestDeadline.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// The login request that the user centre and the settings menu head send. Its address carries the password, so
// it is never logged.
class YRKLoginRequest {
public:
    // "serveripaddress" as a raw prefix, then "type=userLogin&appid=…&phoneNum=…&password=…" and
    // "&deviceid=" with the "%@" text of the "MyPushToken" default. Each value is escaped on its own, so that
    // "&", "=", "?", "#" or "%" typed into a field stay inside that field.
    static std::string address(const foundation::Value& settings, const std::string& phoneNum, const std::string& password);
    // One synchronous GET on the calling thread, bounded by `deadline`; the reply read as UTF-8, or nothing when
    // none came.
    static std::optional<std::string> send(const foundation::Value& settings, const std::string& phoneNum,
        const std::string& password, const RequestDeadline& deadline);
    // The first element of the reply's "error" list; nothing when the reply is no JSON or has no such element.
    static std::optional<foundation::Value> firstError(const std::optional<std::string>& reply);
};
