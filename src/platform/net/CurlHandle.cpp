#include "platform/net/CurlHandle.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace net {

namespace {

constexpr long maxRedirects = 16;

bool startsWithHttps(std::string_view url)
{
    constexpr std::string_view scheme = "https:";
    return url.size() >= scheme.size()
        && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// Whether the environment names a proxy that libcurl would use for HTTP or HTTPS. Read once: it is the
// process's configuration from its start, and libcurl would otherwise look up five variables at every transfer.
bool environmentNamesProxy()
{
    static const bool names = [] {
        for (const char* name : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" }) {
            if (std::getenv(name))
                return true;
        }
        return false;
    }();
    return names;
}

}

std::string_view CurlHandle::acceptedEncodings()
{
    // What the phone's URL loading accepts; libcurl still decodes any other coding it knows that a server sends.
    static const std::string_view names = [] {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        return info && (info->features & CURL_VERSION_LIBZ) ? "gzip, deflate" : "";
    }();
    return names;
}

std::unique_ptr<CurlHandle> CurlHandle::create(CURLSH* share)
{
    CURL* easy = curl_easy_init();
    if (!easy)
        return nullptr;
    std::unique_ptr<CurlHandle> handle(new CurlHandle(easy));
    // Set once: a handle keeps its share through curl_easy_reset.
    if ((share && !handle->set(CURLOPT_SHARE, share)) || !handle->setSharedOptions())
        return nullptr;
    return handle;
}

CurlHandle::CurlHandle(CURL* handle)
    : m_handle(handle)
{
}

CurlHandle::~CurlHandle()
{
    curl_easy_cleanup(m_handle);
}

template<typename Value>
bool CurlHandle::set(CURLoption option, Value value)
{
    if (curl_easy_setopt(m_handle, option, value) == CURLE_OK)
        return true;
    // Half set up, the handle is put back to its defaults before it serves again.
    m_reset = true;
    return false;
}

template<typename Kept, typename Value>
bool CurlHandle::setKept(CURLoption option, Kept& kept, Kept wanted, Value value)
{
    if (kept == wanted)
        return true;
    if (!set(option, value))
        return false;
    kept = wanted;
    return true;
}

bool CurlHandle::setSharedOptions()
{
    return set(CURLOPT_PROTOCOLS_STR, "http,https")
        && set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
        && set(CURLOPT_NOSIGNAL, 1L)
        && set(CURLOPT_ERRORBUFFER, m_errorText)
        // What makes libcurl decode the codings it names.
        && set(CURLOPT_ACCEPT_ENCODING, acceptedEncodings().data())
        && set(CURLOPT_WRITEFUNCTION, appendBody)
        && set(CURLOPT_WRITEDATA, static_cast<void*>(this))
        && set(CURLOPT_HEADERFUNCTION, collectField)
        && set(CURLOPT_HEADERDATA, static_cast<void*>(this))
        && set(CURLOPT_PREREQFUNCTION, checkHop)
        && set(CURLOPT_PREREQDATA, static_cast<void*>(this))
        // A reply that announces its size is refused before its body arrives.
        && set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::maximumBodySize))
        && set(CURLOPT_MAXREDIRS, maxRedirects)
        // Empty settings mean no proxy, as the environment says, without looking it up again.
        && (environmentNamesProxy() || (set(CURLOPT_PROXY, "") && set(CURLOPT_NOPROXY, "")));
}

size_t CurlHandle::appendBody(char* data, size_t size, size_t count, void* target)
{
    auto& handle = *static_cast<CurlHandle*>(target);
    const size_t length = size * count;
    if (length > HttpClient::maximumBodySize - handle.m_body.size()) {
        handle.m_bodyTooLarge = true;
        // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
        return 0;
    }
    // Growth stays geometric with the spare room the response promises behind its body.
    auto& body = handle.m_body;
    if (const size_t wanted = body.size() + length + HttpResponse::spareBodyCapacity; wanted > body.capacity())
        body.reserve(std::max(wanted, body.capacity() * 2));
    body.append(data, length);
    return length;
}

// Called with every line of every answer's head, its status line and the empty line that ends it included, and with
// any trailers after the body. The fields kept are the final answer's: each status line starts them anew. Read as
// libcurl reads a field, for its own list of them: up to the line's end, the value without the blanks around it.
size_t CurlHandle::collectField(char* data, size_t size, size_t count, void* target)
{
    auto& handle = *static_cast<CurlHandle*>(target);
    const size_t length = size * count;
    // Plain loops and memchr: these run for every line of every reply.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    // A line ends at its first CR, else at the LF that libcurl ends it with.
    const auto* cr = static_cast<const char*>(std::memchr(data, '\r', length));
    size_t end = cr ? static_cast<size_t>(cr - data) : length;
    if (!cr && end > 0 && data[end - 1] == '\n')
        --end;
    auto& fields = handle.m_replyFields;
    if (end >= 5 && (data[0] == 'H' || data[0] == 'h') && HttpHeaders::namesEqual(std::string_view(data, 5), "HTTP/")) {
        fields.clear();
        // Room for the fields most replies have, so that they are not moved as they come.
        fields.reserve(8);
        handle.m_inReplyHead = true;
    } else if (end == 0 || !handle.m_inReplyHead) {
        // The head has ended; what comes after the body are trailers.
        handle.m_inReplyHead = false;
    } else {
        while (end > 0 && isSpace(data[end - 1]))
            --end;
        if (isBlank(data[0])) {
            // A folded line goes on with the previous value, after one blank.
            size_t start = 0;
            while (start + 1 < end && isBlank(data[start + 1]))
                ++start;
            if (!fields.empty() && start < end)
                fields.back().second.append(data + start, end - start);
        } else if (const void* colon = std::memchr(data, ':', end)) {
            const size_t nameLength = static_cast<size_t>(static_cast<const char*>(colon) - data);
            size_t start = nameLength + 1;
            while (start < end && isBlank(data[start]))
                ++start;
            fields.emplace_back(std::string(data, nameLength), std::string(data + start, end - start));
        }
    }
    return length;
}

// Called for every hop once its connection stands and before its request is sent, so that no hop further down a
// chain of redirects leads from HTTPS back to HTTP.
int CurlHandle::checkHop(void* target, char*, char*, int, int)
{
    auto& handle = *static_cast<CurlHandle*>(target);
    const char* url = nullptr;
    const bool secure = curl_easy_getinfo(handle.m_handle, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url && startsWithHttps(url);
    if (handle.m_secureHop && !secure) {
        handle.m_downgraded = true;
        return CURL_PREREQFUNC_ABORT;
    }
    handle.m_secureHop = secure;
    return CURL_PREREQFUNC_OK;
}

bool CurlHandle::setUrl(const std::string& url)
{
    // libcurl copies the address and keeps it from one transfer to the next.
    if (url != m_url || !m_hasUrl) {
        if (!set(CURLOPT_URL, url.c_str()))
            return false;
        m_url = url;
        m_hasUrl = true;
    }
    const bool secure = startsWithHttps(url);
    // What came over TLS never leads on to plain HTTP.
    return setKept(CURLOPT_REDIR_PROTOCOLS_STR, m_secureRedirects, secure, secure ? "https" : "http,https");
}

bool CurlHandle::setFields(curl_slist* fields)
{
    // libcurl keeps the pointer and reads the lines at each transfer, so new lines at the same place need no setting.
    return setKept(CURLOPT_HTTPHEADER, m_fields, fields, fields);
}

bool CurlHandle::setStandardFields(std::string_view agent)
{
    if (!m_hasStandardFields || agent != m_standardAgent) {
        m_standardFields.clear();
        if (!agent.empty())
            m_standardFields.add("User-Agent", agent);
        if (!acceptedEncodings().empty())
            m_standardFields.add("Accept-Encoding", acceptedEncodings());
        m_standardList = m_standardFields.list();
        m_standardAgent.assign(agent);
        m_hasStandardFields = true;
    }
    return setFields(m_standardList);
}

bool CurlHandle::setTransferFields()
{
    return setFields(m_transferFields.list());
}

bool CurlHandle::setPost(const std::string& body)
{
    m_post = true;
    return set(CURLOPT_POST, 1L)
        && set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()))
        && set(CURLOPT_POSTFIELDS, body.data());
}

bool CurlHandle::setTimeout(long timeout)
{
    return setKept(CURLOPT_TIMEOUT_MS, m_timeout, timeout, timeout);
}

bool CurlHandle::setFollowRedirects(bool follow)
{
    return setKept(CURLOPT_FOLLOWLOCATION, m_follow, follow, follow ? 1L : 0L);
}

bool CurlHandle::setTrustedCertificates(std::uint64_t generation, const std::string& pem)
{
    // The bundle file gives way to these; the system's authorities stay trusted through its folder.
    curl_blob blob { const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY };
    if (!set(CURLOPT_CAINFO_BLOB, pem.empty() ? nullptr : &blob))
        return false;
    m_certificates = generation;
    return true;
}

CURLcode CurlHandle::perform()
{
    m_body.clear();
    m_bodyTooLarge = false;
    m_replyFields.clear();
    m_inReplyHead = false;
    m_secureHop = false;
    m_downgraded = false;
    m_errorText[0] = '\0';
    const CURLcode code = curl_easy_perform(m_handle);
    // libcurl counts the retries of requests whose kept connection died under them per handle, not per transfer,
    // and fails a transfer once the count passes its limit. Such a retry always opens a new connection (or fails),
    // so after a transfer that opened one or failed, the handle goes back to its defaults, which clears the count.
    long connects = 0;
    if (code != CURLE_OK || curl_easy_getinfo(m_handle, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects > 0)
        m_reset = true;
    return code;
}

bool CurlHandle::finish()
{
    // A failed transfer may have left part of a large body.
    std::string().swap(m_body);
    if (m_reset) {
        curl_easy_reset(m_handle);
        m_reset = false;
        m_hasUrl = false;
        m_fields = nullptr;
        m_post = false;
        m_secureRedirects = false;
        m_timeout = 0;
        m_follow = false;
        m_certificates = 0;
        return setSharedOptions();
    }
    // The fields need nothing: every transfer sets its own, and the handle holds them in lines of its own.
    if (m_post) {
        // The fields first: setting them makes the method POST again.
        if (!set(CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr))
            || !set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(-1))
            || !set(CURLOPT_HTTPGET, 1L))
            return false;
        m_post = false;
    }
    return true;
}

}
