#include "platform/net/HttpClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/CurlHandlePool.h"
#include "platform/net/MultipartBody.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace net {

namespace {

constexpr long maxRedirects = 16;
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

std::string& defaultUserAgentStorage()
{
    // What the system's URL loading sends when an application names no agent of its own.
    static std::string userAgent = "CFNetwork/672.0.2 Darwin/14.0.0";
    return userAgent;
}

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// Where a transfer's reply body goes; it stops taking bytes beyond the limit.
struct BodySink {
    std::string bytes;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto& sink = *static_cast<BodySink*>(target);
    const size_t length = size * count;
    if (length > HttpClient::maximumBodySize - sink.bytes.size()) {
        sink.tooLarge = true;
        // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
        return 0;
    }
    sink.bytes.append(data, length);
    return length;
}

bool startsWithHttps(std::string_view url)
{
    constexpr std::string_view scheme = "https:";
    return url.size() >= scheme.size()
        && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Follows the hops of one transfer, so that none leads from HTTPS back to HTTP further down a chain of redirects.
struct HopCheck {
    CURL* handle = nullptr;
    bool secure = false;
    bool downgraded = false;
};

// Called for every hop once its connection stands and before its request is sent.
int checkHop(void* data, char*, char*, int, int)
{
    auto& check = *static_cast<HopCheck*>(data);
    const char* url = nullptr;
    const bool secure = curl_easy_getinfo(check.handle, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url && startsWithHttps(url);
    if (check.secure && !secure) {
        check.downgraded = true;
        return CURL_PREREQFUNC_ABORT;
    }
    check.secure = secure;
    return CURL_PREREQFUNC_OK;
}

// Every content coding this libcurl decodes, named as it names them for an empty setting; worked out once, as
// libcurl builds that list anew at every setting of an empty one.
const char* acceptedEncodings()
{
    static const std::string names = [] {
        std::string list;
        const auto add = [&list](const char* name) {
            if (!list.empty())
                list += ", ";
            list += name;
        };
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        const auto features = info ? info->features : 0;
        if (features & CURL_VERSION_LIBZ) {
            add("deflate");
            add("gzip");
        }
        if (features & CURL_VERSION_BROTLI)
            add("br");
        if (features & CURL_VERSION_ZSTD)
            add("zstd");
        return list;
    }();
    return names.c_str();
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

// curl sends "Name;" as a field with an empty value; "Name:" would remove the field instead.
std::string headerLine(const std::string& name, const std::string& value)
{
    return value.empty() ? name + ";" : name + ": " + value;
}

HttpHeaders receivedHeaders(CURL* handle)
{
    HttpHeaders headers;
    curl_header* previous = nullptr;
    // -1 asks for the last request's fields, i.e. the final hop of followed redirects.
    while (curl_header* field = curl_easy_nextheader(handle, CURLH_HEADER, -1, previous)) {
        headers.add(field->name, field->value);
        previous = field;
    }
    return headers;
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
    auto lease = CurlHandlePool::shared().lend();
    if (!lease)
        return HttpError { HttpErrorKind::Other, "cannot create a transfer handle" };
    CURL* handle = lease.get();

    HeaderList headerList;
    auto appendHeader = [&](const std::string& line) {
        // curl_slist_append returns the head, or null and keeps the list as it was when out of memory.
        if (curl_slist* head = curl_slist_append(headerList.get(), line.c_str())) {
            headerList.release();
            headerList.reset(head);
            return true;
        }
        return false;
    };
    // The agent and the accepted codings go as fields of our own: through libcurl's options each would be
    // formatted twice, byte by byte, on every request. A caller's own field of either name goes instead.
    const std::string agent = userAgent();
    if (hasLineBreak(agent))
        return HttpError { HttpErrorKind::Other, "invalid header field: User-Agent" };
    if (!agent.empty() && !request.headers.contains("User-Agent") && !appendHeader("User-Agent: " + agent))
        return HttpError { HttpErrorKind::Other, "out of memory" };
    const std::string_view encodings = acceptedEncodings();
    if (!encodings.empty() && !request.headers.contains("Accept-Encoding")
        && !appendHeader("Accept-Encoding: " + std::string(encodings)))
        return HttpError { HttpErrorKind::Other, "out of memory" };
    for (const auto& [name, value] : request.headers.fields()) {
        // A line break would let a caller's value smuggle in further fields.
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value))
            return HttpError { HttpErrorKind::Other, "invalid header field: " + name };
        if (!appendHeader(headerLine(name, value)))
            return HttpError { HttpErrorKind::Other, "out of memory" };
    }
    // Waiting for "100 Continue" only adds a round trip on the servers we talk to.
    if (request.method == HttpMethod::Post && !request.headers.contains("Expect") && !appendHeader("Expect:"))
        return HttpError { HttpErrorKind::Other, "out of memory" };

    BodySink body;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string certificates;
    {
        std::lock_guard lock(settingsMutex());
        certificates = additionalCertificatesStorage();
    }

    bool set = true;
    auto option = [&](CURLoption name, auto value) { set = set && curl_easy_setopt(handle, name, value) == CURLE_OK; };
    option(CURLOPT_URL, request.url.c_str());
    option(CURLOPT_PROTOCOLS_STR, "http,https");
    // What came over TLS never leads on to plain HTTP.
    option(CURLOPT_REDIR_PROTOCOLS_STR, startsWithHttps(request.url) ? "https" : "http,https");
    HopCheck hopCheck { .handle = handle };
    option(CURLOPT_PREREQFUNCTION, checkHop);
    option(CURLOPT_PREREQDATA, &hopCheck);
    option(CURLOPT_NOSIGNAL, 1L);
    option(CURLOPT_ERRORBUFFER, errorText);
    // Still set, as it is what makes libcurl decode the codings it names.
    option(CURLOPT_ACCEPT_ENCODING, acceptedEncodings());
    if (headerList)
        option(CURLOPT_HTTPHEADER, headerList.get());
    option(CURLOPT_WRITEFUNCTION, appendBody);
    option(CURLOPT_WRITEDATA, &body);
    // A reply that announces its size is refused before its body arrives.
    option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maximumBodySize));
    if (!certificates.empty()) {
        // The bundle file gives way to these; the system's authorities stay trusted through its folder.
        curl_blob blob { certificates.data(), certificates.size(), CURL_BLOB_COPY };
        option(CURLOPT_CAINFO_BLOB, &blob);
    }
    if (request.timeout > 0)
        option(CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(std::min(request.timeout, maxTimeout) * 1000)));
    if (request.redirects == RedirectPolicy::Follow) {
        option(CURLOPT_FOLLOWLOCATION, 1L);
        option(CURLOPT_MAXREDIRS, maxRedirects);
    }
    if (request.method == HttpMethod::Post) {
        option(CURLOPT_POST, 1L);
        option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        option(CURLOPT_POSTFIELDS, request.body.data());
    }
    if (!set)
        return HttpError { HttpErrorKind::Other, "cannot set up the transfer" };

    const CURLcode code = curl_easy_perform(handle);
    if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return HttpError { HttpErrorKind::Other, "the reply is larger than " + std::to_string(maximumBodySize >> 20) + " MB" };
    if (hopCheck.downgraded)
        return HttpError { HttpErrorKind::BadUrl, "a redirect may not lead from HTTPS to HTTP" };
    if (code != CURLE_OK)
        return HttpError { errorKind(code), errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)) };

    long status = 0;
    const char* finalUrl = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK
        || curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalUrl) != CURLE_OK)
        return HttpError { HttpErrorKind::Other, "the transfer left no status" };

    HttpResponse response(static_cast<int>(status), receivedHeaders(handle), std::move(body.bytes), finalUrl ? finalUrl : request.url);
    if (request.redirects == RedirectPolicy::Report) {
        const char* location = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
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
