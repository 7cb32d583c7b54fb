#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResult.h"

#include <optional>
#include <string>

namespace net {

// An HTTP client over libcurl. Each transfer has its own handle, so transfers on different threads
// never share state and one's failure never touches another. TLS certificates are always verified.
class HttpClient {
public:
    // The user agent every client sends unless it has its own; thread-safe.
    static std::string defaultUserAgent();
    static void setDefaultUserAgent(std::string userAgent);

    std::string userAgent() const;
    void setUserAgent(std::string userAgent) { m_userAgent = std::move(userAgent); }

    // Blocks the calling thread (any thread) until the transfer ends, fails or times out.
    HttpResult send(const HttpRequest& request) const;
    HttpResult get(std::string url, HttpHeaders headers = {}, double timeout = HttpRequest::defaultTimeout) const;
    HttpResult post(std::string url, HttpHeaders headers, std::string body, double timeout = HttpRequest::defaultTimeout) const;

private:
    std::optional<std::string> m_userAgent;
};

}
