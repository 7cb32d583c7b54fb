#pragma once

#include <string>

namespace foundation {

// A request for an address as a web view takes and reports it. The address is kept as the text it was given,
// so that an address built from a missing value ("(null)") reaches the web view as it was written.
struct UrlRequest {
    static constexpr double defaultTimeoutInterval = 60.0;

    std::string url;
    // "GET" unless a form posts.
    std::string httpMethod = "GET";
    // Seconds the load may take before it fails with UrlErrorCode::TimedOut.
    double timeoutInterval = defaultTimeoutInterval;

    static UrlRequest withUrl(std::string url, double timeoutInterval = defaultTimeoutInterval)
    {
        UrlRequest request;
        request.url = std::move(url);
        request.timeoutInterval = timeoutInterval;
        return request;
    }
};

}
