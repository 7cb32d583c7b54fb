#pragma once

// Platform-internal: one pooled libcurl easy handle, set up for HttpClient's transfers.

#include "platform/net/CurlFieldList.h"
#include "platform/net/HttpHeaders.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// A libcurl easy handle and what its transfers keep beside it. The options every transfer shares are set once, the
// others only where a transfer wants them otherwise than the handle holds them: libcurl parses some options anew at
// every setting, and putting a handle back to its defaults after each transfer costs more than a kept-alive request
// itself. When a transfer ends the handle lets go of the body it pointed into, so an idle handle keeps only settings
// of its own (fields, time-out, redirects, trusted certificates), which each transfer sets as it wants them.
class CurlHandle {
public:
    // Empty when libcurl cannot make a handle or refuses one of the shared options.
    static std::unique_ptr<CurlHandle> create(CURLSH* share);
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    // The codings sent in Accept-Encoding, as the phone sends them; empty when this libcurl decodes none.
    static std::string_view acceptedEncodings();

    // The transfer's settings; each returns false when libcurl refuses one.
    // Redirects from an https address stay on https.
    bool setUrl(const std::string& url);
    // The agent (unless empty) and the accepted codings, as most transfers send them; the lines are kept for the
    // agent they were made for.
    bool setStandardFields(std::string_view agent);
    // Fields of this transfer alone, filled by the caller before setTransferFields().
    CurlFieldList& transferFields() { return m_transferFields; }
    bool setTransferFields();
    // The body is the caller's until the transfer ends.
    bool setPost(const std::string& body);
    // In milliseconds; 0 for none.
    bool setTimeout(long timeout);
    bool setFollowRedirects(bool follow);
    // Certificates trusted besides the system's (PEM, empty for none), known by the generation they were set in.
    std::uint64_t certificatesGeneration() const { return m_certificates; }
    bool setTrustedCertificates(std::uint64_t generation, const std::string& pem);

    CURLcode perform();

    // What the last transfer left.
    std::string takeBody() { return std::move(m_body); }
    // The fields of the final answer: no interim answer's, no earlier hop's, no trailers.
    HttpHeaders takeReplyFields() { return HttpHeaders(std::move(m_replyFields)); }
    bool bodyTooLarge() const { return m_bodyTooLarge; }
    // A redirect led from HTTPS to HTTP and was refused.
    bool downgraded() const { return m_downgraded; }
    // libcurl's words for a failure; empty when it had none.
    const char* errorText() const { return m_errorText; }
    CURL* get() const { return m_handle; }

    // Lets go of what belonged to the finished transfer; false when the handle cannot serve another.
    bool finish();

private:
    explicit CurlHandle(CURL* handle);

    bool setSharedOptions();
    bool setFields(curl_slist* fields);
    template<typename Value>
    bool set(CURLoption option, Value value);
    // Sets an option the handle keeps between transfers only when `wanted` differs from what it holds.
    template<typename Kept, typename Value>
    bool setKept(CURLoption option, Kept& kept, Kept wanted, Value value);

    static size_t appendBody(char* data, size_t size, size_t count, void* handle);
    static size_t collectField(char* data, size_t size, size_t count, void* handle);
    static int checkHop(void* handle, char*, char*, int, int);

    CURL* m_handle;

    // What libcurl writes into during a transfer.
    std::string m_body;
    bool m_bodyTooLarge = false;
    std::vector<HttpHeaders::Field> m_replyFields;
    bool m_inReplyHead = false;
    bool m_secureHop = false;
    bool m_downgraded = false;
    char m_errorText[CURL_ERROR_SIZE] = {};

    // What the handle holds now, beside the shared options.
    std::string m_url;
    bool m_hasUrl = false;
    curl_slist* m_fields = nullptr;
    bool m_post = false;
    bool m_secureRedirects = false;
    long m_timeout = 0;
    bool m_follow = false;
    std::uint64_t m_certificates = 0;
    // Set when the handle must go back to libcurl's defaults before it serves again.
    bool m_reset = false;

    CurlFieldList m_standardFields;
    curl_slist* m_standardList = nullptr;
    std::string m_standardAgent;
    bool m_hasStandardFields = false;
    CurlFieldList m_transferFields;
};

}
