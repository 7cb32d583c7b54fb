#include "platform/net/HttpClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/CurlHandlePool.h"
#include "platform/net/MultipartBody.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

#include <curl/curl.h>

namespace net {

namespace {

// A year; beyond it the milliseconds would overflow curl's long.
constexpr double maxTimeout = 365.0 * 24 * 3600;

// Guards the process-wide settings below.
std::mutex& settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& additionalCertificatesStorage()
{
    static std::string certificates;
    return certificates;
}

// Counts the settings of the certificates, so that a pooled handle sees without a lock whether it holds the latest.
std::atomic<std::uint64_t>& certificatesGeneration()
{
    static std::atomic<std::uint64_t> generation = 0;
    return generation;
}

std::string& defaultUserAgentStorage()
{
    // What the system's URL loading sends when an application names no agent of its own.
    static std::string userAgent = "CFNetwork/672.0.2 Darwin/14.0.0";
    return userAgent;
}

HttpErrorKind errorKind(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpErrorKind::TimedOut;
    case CURLE_COULDNT_CONNECT:
        return HttpErrorKind::CannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpErrorKind::HostNotFound;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpErrorKind::BadUrl;
    default:
        return HttpErrorKind::Other;
    }
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The agent and the accepted codings go as fields of our own (through libcurl's options each would be formatted
// twice, byte by byte, on every request), then the caller's. Most transfers send just the first two, kept by the handle.
bool setFields(CurlHandle& handle, const HttpRequest& request, const std::string& agent)
{
    if (request.headers.isEmpty() && request.method == HttpMethod::Get)
        return handle.setStandardFields(agent);
    CurlFieldList& fields = handle.transferFields();
    fields.clear();
    // A caller's own field of either name goes instead.
    if (!agent.empty() && !request.headers.contains("User-Agent"))
        fields.add("User-Agent", agent);
    const std::string_view encodings = CurlHandle::acceptedEncodings();
    if (!encodings.empty() && !request.headers.contains("Accept-Encoding"))
        fields.add("Accept-Encoding", encodings);
    for (const auto& [name, value] : request.headers.fields())
        fields.add(name, value);
    // Waiting for "100 Continue" only adds a round trip on the servers we talk to.
    if (request.method == HttpMethod::Post && !request.headers.contains("Expect"))
        fields.suppress("Expect");
    return handle.setTransferFields();
}

}

std::string HttpClient::defaultUserAgent()
{
    std::lock_guard lock(settingsMutex());
    return defaultUserAgentStorage();
}

void HttpClient::setDefaultUserAgent(std::string userAgent)
{
    std::lock_guard lock(settingsMutex());
    defaultUserAgentStorage() = std::move(userAgent);
}

void HttpClient::setAdditionalTrustedCertificates(std::string pem)
{
    std::lock_guard lock(settingsMutex());
    additionalCertificatesStorage() = std::move(pem);
    certificatesGeneration().fetch_add(1, std::memory_order_release);
}

std::string HttpClient::userAgent() const
{
    return m_userAgent ? *m_userAgent : defaultUserAgent();
}

HttpResult HttpClient::get(std::string url, HttpHeaders headers, double timeout) const
{
    return send({ .method = HttpMethod::Get, .url = std::move(url), .headers = std::move(headers), .body = {}, .timeout = timeout });
}

HttpResult HttpClient::post(std::string url, HttpHeaders headers, std::string body, double timeout) const
{
    return send({ .method = HttpMethod::Post, .url = std::move(url), .headers = std::move(headers), .body = std::move(body), .timeout = timeout });
}

HttpResult HttpClient::send(const HttpRequest& request) const
{
    for (const auto& [name, value] : request.headers.fields()) {
        // A line break would let a caller's value smuggle in further fields.
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value))
            return HttpError { HttpErrorKind::Other, "invalid header field: " + name };
    }

    auto lease = CurlHandlePool::shared().lend();
    if (!lease)
        return HttpError { HttpErrorKind::Other, "cannot create a transfer handle" };
    CurlHandle& handle = *lease;

    bool agentValid = true;
    bool set = true;
    const auto setFieldsWith = [&](const std::string& agent) {
        agentValid = !hasLineBreak(agent);
        set = agentValid && setFields(handle, request, agent);
    };
    if (m_userAgent) {
        setFieldsWith(*m_userAgent);
    } else {
        std::lock_guard lock(settingsMutex());
        setFieldsWith(defaultUserAgentStorage());
    }
    if (!agentValid)
        return HttpError { HttpErrorKind::Other, "invalid header field: User-Agent" };

    if (handle.certificatesGeneration() != certificatesGeneration().load(std::memory_order_acquire)) {
        std::lock_guard lock(settingsMutex());
        set = set && handle.setTrustedCertificates(certificatesGeneration().load(std::memory_order_relaxed), additionalCertificatesStorage());
    }
    set = set && handle.setUrl(request.url)
        && handle.setTimeout(request.timeout > 0 ? static_cast<long>(std::ceil(std::min(request.timeout, maxTimeout) * 1000)) : 0L)
        && handle.setFollowRedirects(request.redirects == RedirectPolicy::Follow)
        && (request.method != HttpMethod::Post || handle.setPost(request.body));
    if (!set)
        return HttpError { HttpErrorKind::Other, "cannot set up the transfer" };

    const CURLcode code = handle.perform();
    if (handle.bodyTooLarge() || code == CURLE_FILESIZE_EXCEEDED)
        return HttpError { HttpErrorKind::Other, "the reply is larger than " + std::to_string(maximumBodySize >> 20) + " MB" };
    if (handle.downgraded())
        return HttpError { HttpErrorKind::BadUrl, "a redirect may not lead from HTTPS to HTTP" };
    if (code != CURLE_OK)
        return HttpError { errorKind(code), handle.errorText()[0] ? std::string(handle.errorText()) : std::string(curl_easy_strerror(code)) };

    long status = 0;
    const char* finalUrl = nullptr;
    if (curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK
        || curl_easy_getinfo(handle.get(), CURLINFO_EFFECTIVE_URL, &finalUrl) != CURLE_OK)
        return HttpError { HttpErrorKind::Other, "the transfer left no status" };

    HttpResponse response(static_cast<int>(status), handle.takeReplyFields(), handle.takeBody(), finalUrl ? finalUrl : request.url);
    if (request.redirects == RedirectPolicy::Report) {
        const char* location = nullptr;
        if (curl_easy_getinfo(handle.get(), CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            response.setRedirectUrl(std::string(location));
    }
    return response;
}

void HttpClient::uploadMultipart(std::string url, const MultipartBody& body, HttpHeaders headers, double timeout,
    FinishedHandler onFinished, FailedHandler onFailed) const
{
    headers.set("Content-Type", body.contentType());
    HttpRequest request { .method = HttpMethod::Post, .url = std::move(url), .headers = std::move(headers), .body = body.bytes(), .timeout = timeout };
    // The copy carries this client's settings, so the transfer does not depend on the client living on.
    foundation::Thread::detach([client = *this, request = std::move(request), onFinished = std::move(onFinished), onFailed = std::move(onFailed)]() mutable {
        // The handlers move on with the post: whatever they hold is released on the main thread, not here.
        foundation::RunLoop::main().post([result = client.send(request), onFinished = std::move(onFinished), onFailed = std::move(onFailed)] {
            if (result.ok()) {
                if (onFinished)
                    onFinished(result.response());
            } else if (onFailed) {
                onFailed(result.error());
            }
        });
    });
}

}
