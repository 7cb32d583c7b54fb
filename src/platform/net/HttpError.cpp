/*
 * Maps each error kind to a short lowercase phrase for log lines and alerts.
 */
#include "platform/net/HttpError.h"

namespace net {

std::string_view httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::TimedOut:
        return "timed out";
    case HttpErrorKind::CannotConnect:
        return "cannot connect";
    case HttpErrorKind::HostNotFound:
        return "host not found";
    case HttpErrorKind::BadUrl:
        return "bad URL";
    case HttpErrorKind::Other:
        // Other falls through to the fallback, as does any value outside the listed kinds.
        break;
    }
    return "other";
}

}
