#pragma once

#include <string>

namespace foundation {

// Why an operation failed, as the platform reports it to a delegate: a domain, a code within it and a text for
// people.
struct Error {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
};

// The domain of loading failures and its codes.
inline constexpr const char* urlErrorDomain = "NSURLErrorDomain";
enum class UrlErrorCode : int {
    Unknown = -1,
    Cancelled = -999,
    BadUrl = -1000,
    TimedOut = -1001,
    UnsupportedUrl = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    NotConnectedToInternet = -1009,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
};

// The web engine's own failures (a navigation stopped by a policy decision, a port the engine refuses).
inline constexpr const char* webKitErrorDomain = "WebKitErrorDomain";
enum class WebKitErrorCode : int {
    FrameLoadInterruptedByPolicyChange = 102,
    CannotUseRestrictedPort = 103,
};

}

namespace foundation {

inline Error urlError(UrlErrorCode code, std::string description)
{
    return { urlErrorDomain, static_cast<int>(code), std::move(description) };
}

inline bool isUrlError(const Error& error, UrlErrorCode code)
{
    return error.domain == urlErrorDomain && error.code == static_cast<int>(code);
}

}
