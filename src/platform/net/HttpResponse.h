#pragma once

#include "platform/net/HttpHeaders.h"

#include <optional>
#include <string>

namespace net {

// A received response: status, header fields, the body bytes (already decoded from gzip or the like),
// and the address it finally came from.
class HttpResponse {
public:
    HttpResponse() = default;
    HttpResponse(int statusCode, HttpHeaders headers, std::string body, std::string url);

    int statusCode() const { return m_statusCode; }
    // A 2xx status: anything else (an error page, a redirect not followed) is no answer to what was asked.
    bool isSuccessful() const { return m_statusCode >= 200 && m_statusCode < 300; }
    const HttpHeaders& headers() const { return m_headers; }
    std::optional<std::string> header(std::string_view name) const { return m_headers.value(name); }
    // Raw bytes. A received body keeps spareBodyCapacity bytes of capacity behind its end, so that a reader that
    // reads ahead in blocks (the JSON reader) can take it where it is.
    const std::string& body() const { return m_body; }
    static constexpr std::size_t spareBodyCapacity = 64;
    // The body read as UTF-8; each ill-formed sequence becomes U+FFFD, so the result is always valid UTF-8.
    std::string text() const;
    const std::string& url() const { return m_url; }

    bool isRedirect() const { return m_statusCode >= 300 && m_statusCode < 400 && m_redirectUrl.has_value(); }
    // The absolute address a 3xx points to (its Location resolved against url()); set only when not followed.
    const std::optional<std::string>& redirectUrl() const { return m_redirectUrl; }
    void setRedirectUrl(std::optional<std::string> url) { m_redirectUrl = std::move(url); }

private:
    int m_statusCode = 0;
    HttpHeaders m_headers;
    std::string m_body;
    std::string m_url;
    std::optional<std::string> m_redirectUrl;
};

}
