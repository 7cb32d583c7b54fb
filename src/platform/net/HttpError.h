#pragma once

#include <string>
#include <string_view>

namespace net {

enum class HttpErrorKind {
    TimedOut,
    CannotConnect,
    HostNotFound,
    BadUrl,
    Other,
};

// Why a transfer produced no response; the message is libcurl's, for logs and alerts.
struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Other;
    std::string message;
};

std::string_view httpErrorKindName(HttpErrorKind kind);

}
