/*
 * Holds a received response and turns its body into valid UTF-8 on demand, copying only once an
 * ill-formed byte sequence is found.
 */
#include "platform/net/HttpResponse.h"

#include <unicode/utf8.h>

namespace net {

HttpResponse::HttpResponse(int statusCode, HttpHeaders headers, std::string body, std::string url)
    : m_statusCode(statusCode)
    , m_headers(std::move(headers))
    , m_body(std::move(body))
    , m_url(std::move(url))
{
}

std::string HttpResponse::text() const
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_body.data());
    const auto length = static_cast<int32_t>(m_body.size());
    // Valid bodies come back as they are; the copy starts at the first ill-formed sequence.
    std::string result;
    bool replaced = false;
    int32_t offset = 0;
    while (offset < length) {
        const int32_t start = offset;
        UChar32 c;
        // U8_NEXT moves offset past one code point or one ill-formed sequence, and sets c negative
        // for the latter.
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) {
            if (!replaced)
                result.assign(m_body, 0, static_cast<size_t>(start));
            replaced = true;
            result += "\xEF\xBF\xBD";
        } else if (replaced) {
            result.append(m_body, static_cast<size_t>(start), static_cast<size_t>(offset - start));
        }
    }
    return replaced ? result : m_body;
}

}
