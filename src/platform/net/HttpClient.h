#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResult.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace net {

class MultipartBody;

// An HTTP client over libcurl. Transfers borrow handles from one process-wide pool, so connections stay open
// and are reused across requests, clients and threads; a transfer still has its handle to itself, so one's
// failure never touches another. TLS certificates are always verified, and a redirect never leaves HTTPS for
// HTTP. Reply bodies beyond maximumBodySize fail the transfer.
class HttpClient {
public:
    static constexpr std::size_t maximumBodySize = std::size_t(64) << 20;

    using FinishedHandler = std::function<void(HttpResponse)>;
    using FailedHandler = std::function<void(HttpError)>;

    // The user agent every client sends unless it has its own; thread-safe.
    static std::string defaultUserAgent();
    static void setDefaultUserAgent(std::string userAgent);

    // Certificates (PEM) trusted besides the system's, as a configuration profile adds an authority of its own;
    // empty trusts the system's alone. Thread-safe; applies to transfers that start afterwards.
    static void setAdditionalTrustedCertificates(std::string pem);

    std::string userAgent() const;
    void setUserAgent(std::string userAgent) { m_userAgent = std::move(userAgent); }

    // Blocks the calling thread (any thread) until the transfer ends, fails or times out.
    HttpResult send(const HttpRequest& request) const;
    HttpResult get(std::string url, HttpHeaders headers = {}, double timeout = HttpRequest::defaultTimeout) const;
    HttpResult post(std::string url, HttpHeaders headers, std::string body, double timeout = HttpRequest::defaultTimeout) const;

    // Posts the body as multipart/form-data on a background thread, then calls exactly one of the handlers
    // on the main run loop: onFinished for any response (whatever its status), onFailed when none came.
    // The client may be destroyed meanwhile; the handlers are kept until called.
    void uploadMultipart(std::string url, const MultipartBody& body, HttpHeaders headers, double timeout,
        FinishedHandler onFinished, FailedHandler onFailed) const;

private:
    std::optional<std::string> m_userAgent;
};

}
