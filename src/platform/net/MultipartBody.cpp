/*
 * Builds a multipart/form-data request body in memory. Parts are kept in the order addField and
 * addFile were called and are only serialised by bytes(). The boundary is chosen once at
 * construction, either random or fixed, and contentType() must be sent with that same boundary.
 * Names are escaped and content types are asserted free of line breaks, so no part can add header
 * lines of its own.
 */
#include "platform/net/MultipartBody.h"

#include <cassert>
#include <random>

namespace net {

namespace {

// Names are quoted strings inside a header line: quotes and line breaks are escaped as browsers do,
// so that a name cannot end the line early.
std::string quoted(const std::string& text)
{
    // Example: a"b becomes "a%22b", quotes included.
    std::string result = "\"";
    for (char c : text) {
        if (c == '"')
            result += "%22";
        else if (c == '\r')
            result += "%0D";
        else if (c == '\n')
            result += "%0A";
        else
            result += c;
    }
    return result + "\"";
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

}

MultipartBody::MultipartBody()
    : MultipartBody(randomBoundary())
{
}

MultipartBody::MultipartBody(std::string boundary)
    : m_boundary(std::move(boundary))
{
    // 70 is the longest boundary the multipart standard allows. A line break would split the
    // delimiter line.
    assert(!m_boundary.empty() && m_boundary.size() <= 70 && !hasLineBreak(m_boundary));
}

std::string MultipartBody::randomBoundary()
{
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Seeded once per thread, so threads never share generator state.
    thread_local std::mt19937_64 generator { std::random_device {}() };
    // sizeof counts the closing NUL, so subtracting 2 gives the index of the last letter, 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof digits - 2);
    std::string boundary = "Boundary-";
    for (int i = 0; i < 24; ++i)
        boundary += digits[pick(generator)];
    return boundary;
}

void MultipartBody::addField(std::string name, std::string value)
{
    m_parts.push_back({ .name = std::move(name), .fileName = {}, .contentType = {}, .content = std::move(value), .isFile = false });
}

void MultipartBody::addFile(std::string fieldName, std::string fileName, std::string contentType, std::string bytes)
{
    assert(!hasLineBreak(contentType));
    m_parts.push_back({ .name = std::move(fieldName), .fileName = std::move(fileName), .contentType = std::move(contentType), .content = std::move(bytes), .isFile = true });
}

std::string MultipartBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

std::string MultipartBody::bytes() const
{
    std::string body;
    for (const auto& part : m_parts) {
        // Example with boundary B and one field a=1: --B CRLF, Content-Disposition: form-data;
        // name="a" CRLF CRLF, 1 CRLF, then --B-- CRLF. With no parts only the closing line is
        // written.
        body += "--" + m_boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quoted(part.name);
        if (part.isFile) {
            body += "; filename=" + quoted(part.fileName) + "\r\n";
            body += "Content-Type: " + (part.contentType.empty() ? std::string("application/octet-stream") : part.contentType);
        }
        body += "\r\n\r\n";
        body += part.content;
        body += "\r\n";
    }
    body += "--" + m_boundary + "--\r\n";
    return body;
}

}
