#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A parsed URL. Like the platform's parser it refuses text that is not already a well-formed URL:
// white space, characters outside the URL character set, or a "%" not followed by two hex digits.
class Url {
public:
    static std::optional<Url> create(std::string_view text);
    // `relative` read against `base` (RFC 3986 reference resolution); nullopt when `relative` is malformed. The
    // result's text parses back to the same parts.
    static std::optional<Url> resolve(const Url& base, std::string_view relative);

    const std::string& absoluteString() const { return m_text; }
    bool isRelative() const { return !m_scheme; }

    // Parts as written (percent escapes kept), except path(), which is unescaped as the platform answers it.
    std::string scheme() const { return m_scheme.value_or(""); }
    std::string user() const { return m_user.value_or(""); }
    std::string host() const { return m_host; }
    std::optional<int> port() const { return m_port; }
    std::string path() const;
    const std::string& percentEncodedPath() const { return m_path; }
    std::optional<std::string> query() const { return m_query; }
    std::optional<std::string> fragment() const { return m_fragment; }
    // The unescaped value of the first query parameter with this name ("a" in "?a=1&b"); "" for a bare name.
    std::optional<std::string> queryValue(std::string_view name) const;

    friend bool operator==(const Url& a, const Url& b) { return a.m_text == b.m_text; }

private:
    Url() = default;
    void keepPathAPath();
    void compose();

    std::string m_text;
    std::optional<std::string> m_scheme;
    std::optional<std::string> m_authority;
    std::optional<std::string> m_user;
    std::string m_host;
    std::optional<int> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

// The whole address escaped as the platform's legacy UTF-8 escaping does: white space, controls, non-ASCII bytes
// and characters never allowed in a URL become %XX (upper case); reserved characters and "%" itself stay.
std::string percentEscapeUrl(std::string_view text);
// Every byte except ASCII letters, digits and "-", "_", ".", "~" becomes %XX (upper case): safe inside a query value.
std::string percentEscapeFormValue(std::string_view text);
// "%XX" becomes its byte; malformed sequences stay as they are and "+" stays "+".
std::string percentUnescape(std::string_view text);

// Whether a host names this device itself: "localhost", an IPv4 address in 127.0.0.0/8, ::1, or an IPv4-mapped
// ::ffff:127.x.y.z; IPv6 addresses with or without their brackets.
bool isLoopbackHost(std::string_view host);

} // namespace foundation
