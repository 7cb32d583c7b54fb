/*
 * Parses URL text into scheme, authority (with user, host and port), path, query and fragment,
 * once isWellFormed() has checked every character. It resolves references against a base by the
 * RFC 3986 steps: merge the paths, remove dot segments, guard the path with keepPathAPath(), then
 * rebuild the text with compose(). Parts keep their percent escapes; only path() and queryValue()
 * unescape. Free functions escape or unescape text and tell whether a host names the local
 * machine.
 */
#include "platform/foundation/Url.h"

#include "platform/foundation/TextUtil.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <vector>

namespace foundation {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return hexDigitValue(c) >= 0; }

// RFC 3986 unreserved characters. Bytes 0x80 and above fail every test in this file, so non-ASCII
// text is never well formed.
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '_' || c == '.' || c == '~'; }

bool isReserved(char c)
{
    switch (c) {
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

// Accepts only non-empty text made of unreserved and reserved characters, complete %XX escapes and
// at most one '#'. For example, "a%2Fb#x" passes, while "a%2" and "a#b#c" fail.
bool isWellFormed(std::string_view text)
{
    if (text.empty())
        return false;
    bool seenFragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (c == '#') {
            if (seenFragment)
                return false;
            seenFragment = true;
            continue;
        }
        if (!isUnreserved(c) && !isReserved(c))
            return false;
    }
    return true;
}

void appendEscaped(std::string& out, unsigned char byte)
{
    // Upper-case digits, high nibble first: byte 0x2F gives "%2F".
    static constexpr char hex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(hex[byte >> 4]);
    out.push_back(hex[byte & 0x0F]);
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view path)
{
    // Surviving segments, as views into path. A ".." drops the last one and never climbs above the
    // root, so "/../a" gives "/a".
    std::vector<std::string_view> output;
    const bool absolute = path.starts_with('/');
    std::size_t i = absolute ? 1 : 0;
    bool trailingSlash = false;
    // The <= lets a path ending in '/' yield a final empty segment, which keeps its trailing
    // slash: "/a/" gives the segments "a" and "".
    while (i <= path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(i, end - i);
        const bool last = end == path.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            if (!output.empty())
                output.pop_back();
            trailingSlash = last;
        } else {
            output.push_back(segment);
            trailingSlash = false;
        }
        i = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t k = 0; k < output.size(); ++k) {
        if (k > 0)
            out.push_back('/');
        out.append(output[k]);
    }
    // A path that ended in "." or ".." keeps a slash: "/a/b/../c/." leaves [a, c] with
    // trailingSlash set and gives "/a/c/".
    if (trailingSlash && !out.empty() && out.back() != '/')
        out.push_back('/');
    return out;
}

std::string mergePaths(const std::optional<std::string>& baseAuthority, const std::string& basePath, std::string_view relative)
{
    // A base with an authority and an empty path merges as "/" plus relative. Otherwise relative
    // replaces everything after the base's last '/', so "/a/b" with "c" gives "/a/c", and a base
    // with no '/' gives relative alone.
    if (baseAuthority && basePath.empty())
        return "/" + std::string(relative);
    const std::size_t slash = basePath.rfind('/');
    if (slash == std::string::npos)
        return std::string(relative);
    return basePath.substr(0, slash + 1) + std::string(relative);
}

} // namespace

std::optional<Url> Url::create(std::string_view text)
{
    // This also refuses empty text, which resolve() handles itself as a reference to the base.
    if (!isWellFormed(text))
        return std::nullopt;
    Url url;
    std::string_view rest = text;
    // A scheme is letters first, then letters, digits, "+", "-" or ".", ended by ":".
    if (!rest.empty() && isAlpha(rest[0])) {
        std::size_t i = 1;
        while (i < rest.size() && (isAlpha(rest[i]) || isDigit(rest[i]) || rest[i] == '+' || rest[i] == '-' || rest[i] == '.'))
            ++i;
        // Without the ':' nothing is taken as a scheme, so "1a:b" and "a/b:c" stay all path.
        if (i < rest.size() && rest[i] == ':') {
            url.m_scheme = std::string(rest.substr(0, i));
            rest.remove_prefix(i + 1);
        }
    }
    // The fragment is cut off before the query, so a '?' after '#' stays in the fragment: "a#b?c"
    // has fragment "b?c" and no query.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.m_fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url.m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    // The authority runs from "//" to the next '/', or to the end; the path keeps its leading '/'.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        url.m_authority = std::string(authority);
        // The last '@' ends the user information. m_user is the part before its first ':', so
        // "u:p@h" gives user "u", while m_authority keeps the whole text.
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            url.m_user = std::string(authority.substr(0, authority.find(':') < at ? authority.find(':') : at));
            authority.remove_prefix(at + 1);
        }
        std::string_view portText;
        // A bracketed IPv6 literal: the host is stored without its brackets, and only ":port" may
        // follow the ']'.
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            url.m_host = std::string(authority.substr(1, close - 1));
            std::string_view after = authority.substr(close + 1);
            if (!after.empty() && after[0] != ':')
                return std::nullopt;
            if (!after.empty())
                portText = after.substr(1);
        } else {
            const std::size_t colon = authority.find(':');
            url.m_host = std::string(authority.substr(0, colon));
            if (colon != std::string_view::npos)
                portText = authority.substr(colon + 1);
        }
        // An empty port ("host:") sets no port. More than five digits is refused before the loop,
        // so port cannot overflow; "65536" passes the length test and fails the range test.
        if (!portText.empty()) {
            if (portText.size() > 5)
                return std::nullopt;
            int port = 0;
            for (char c : portText) {
                if (!isDigit(c))
                    return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535)
                return std::nullopt;
            url.m_port = port;
        }
    }
    // m_text is the input as given, so absoluteString() returns exactly the text that was parsed.
    url.m_path = std::string(rest);
    url.m_text = std::string(text);
    return url;
}

std::optional<Url> Url::resolve(const Url& base, std::string_view relative)
{
    // Follows RFC 3986 5.2.2. A reference with a scheme stands alone. Otherwise it takes the base
    // scheme, and without its own authority the base authority and port too, with the path chosen
    // by the reference's form.
    auto reference = create(relative);
    if (!reference) {
        // An empty reference means the base itself, without its fragment.
        if (!relative.empty())
            return std::nullopt;
        Url same = base;
        same.m_fragment.reset();
        same.compose();
        if (same.m_text.empty())
            return std::nullopt;
        return same;
    }
    if (reference->m_scheme) {
        reference->m_path = removeDotSegments(reference->m_path);
        reference->keepPathAPath();
        reference->compose();
        return reference;
    }
    // target starts as the reference, so the reference's query and fragment are used and the base
    // fragment is never carried over.
    Url target = *reference;
    target.m_scheme = base.m_scheme;
    if (!reference->m_authority) {
        target.m_authority = base.m_authority;
        target.m_user = base.m_user;
        target.m_host = base.m_host;
        target.m_port = base.m_port;
        // An empty reference path keeps the base path, and also the base query unless the
        // reference has its own: base "/a?x" with "#f" gives "/a?x#f".
        if (reference->m_path.empty()) {
            target.m_path = base.m_path;
            if (!reference->m_query)
                target.m_query = base.m_query;
        } else if (reference->m_path.starts_with('/')) {
            target.m_path = removeDotSegments(reference->m_path);
        } else {
            target.m_path = removeDotSegments(mergePaths(base.m_authority, base.m_path, reference->m_path));
        }
    } else {
        target.m_path = removeDotSegments(reference->m_path);
    }
    // Dot removal or merging can leave a path that would read back as an authority or a scheme.
    target.keepPathAPath();
    target.compose();
    // A relative base can leave no address at all ("#top" with "", "a" with ".."), and that would not parse back.
    if (target.m_text.empty())
        return std::nullopt;
    return target;
}

void Url::keepPathAPath()
{
    // Without an authority a path starting "//" would be read back as one, and without a scheme a colon in the
    // first segment as a scheme: "/." and "./" keep them a path (RFC 3986, 5.2.4 and 4.2).
    if (m_authority)
        return;
    // For example, path "//x" becomes "/.//x", and "a:b" without a scheme becomes "./a:b".
    if (m_path.starts_with("//"))
        m_path.insert(0, "/.");
    else if (!m_scheme && m_path.substr(0, m_path.find('/')).find(':') != std::string::npos)
        m_path.insert(0, "./");
}

void Url::compose()
{
    // The text is rebuilt from m_authority as a whole; m_user, m_host and m_port are not consulted
    // here.
    m_text.clear();
    if (m_scheme)
        m_text += *m_scheme + ":";
    if (m_authority)
        m_text += "//" + *m_authority;
    m_text += m_path;
    if (m_query)
        m_text += "?" + *m_query;
    if (m_fragment)
        m_text += "#" + *m_fragment;
}

std::string Url::path() const
{
    return percentUnescape(m_path);
}

std::optional<std::string> Url::queryValue(std::string_view name) const
{
    if (!m_query)
        return std::nullopt;
    // Pairs are split on '&' and names are unescaped before comparing, so "?a%20b=1" answers for
    // "a b". A '+' is not read as a space.
    std::string_view rest = *m_query;
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t equals = pair.find('=');
        if (percentUnescape(pair.substr(0, equals)) == name)
            return equals == std::string_view::npos ? std::string() : percentUnescape(pair.substr(equals + 1));
        if (amp == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(amp + 1);
    }
}

std::string percentEscapeUrl(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // An existing '%' stays, so text that is already escaped is not escaped twice: "a%20b c"
        // becomes "a%20b%20c".
        if (isUnreserved(c) || isReserved(c) || c == '%')
            out.push_back(c);
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string percentEscapeFormValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Only unreserved characters stay, so "a&b=c" becomes "a%26b%3Dc" and cannot split a query
        // pair.
        if (isUnreserved(c))
            out.push_back(c);
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string percentUnescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The i + 2 < size test leaves a '%' near the end as it is: "%41%4" gives "A%4".
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.push_back(static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool isLoopbackHost(std::string_view host)
{
    // The brackets come off first, since inet_pton takes bare IPv6 text.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string lower = asciiLowercased(host);
    if (lower == "localhost")
        return true;
    in_addr v4 {};
    if (::inet_pton(AF_INET, lower.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, lower.c_str(), &v6) != 1)
        return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

} // namespace foundation
