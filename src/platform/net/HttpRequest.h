#pragma once

#include "platform/net/HttpHeaders.h"

#include <string>

namespace net {

enum class HttpMethod {
    Get,
    Post,
};

enum class RedirectPolicy {
    // Redirects are followed; the response is the last hop's.
    Follow,
    // The first 3xx comes back as the response with its Location, so that each hop can be seen.
    Report,
};

// What one transfer asks for. The time-out covers the whole transfer, in seconds; zero or less means none.
struct HttpRequest {
    static constexpr double defaultTimeout = 60.0;

    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;
    double timeout = defaultTimeout;
    RedirectPolicy redirects = RedirectPolicy::Follow;
};

}
