/*
 * Carries either a response or an error in one variant. The implicit constructors let a function
 * return either one directly, and each accessor asserts the matching alternative, so callers check
 * ok() first.
 */
#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

#include <cassert>
#include <variant>

namespace net {

// Either a response (whatever its status code) or the failure that prevented one.
class HttpResult {
public:
    HttpResult(HttpResponse response)
        : m_value(std::move(response))
    {
    }
    HttpResult(HttpError error)
        : m_value(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<HttpResponse>(m_value); }
    explicit operator bool() const { return ok(); }

    const HttpResponse& response() const&
    {
        assert(ok());
        return std::get<HttpResponse>(m_value);
    }
    // The rvalue overload hands out a reference into this result, so move the response out within
    // the same expression.
    HttpResponse&& response() &&
    {
        assert(ok());
        return std::get<HttpResponse>(std::move(m_value));
    }
    const HttpError& error() const
    {
        assert(!ok());
        return std::get<HttpError>(m_value);
    }

private:
    std::variant<HttpResponse, HttpError> m_value;
};

}
