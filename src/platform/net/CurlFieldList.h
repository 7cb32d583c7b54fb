#pragma once

// Platform-internal: request header lines as libcurl reads them.

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Header lines for CURLOPT_HTTPHEADER, kept in storage of its own rather than built with curl_slist_append: libcurl
// only reads the list, and cleared lines keep their buffers, so refilling the list allocates nothing once warm.
class CurlFieldList {
public:
    void clear() { m_count = 0; }
    bool isEmpty() const { return m_count == 0; }

    // "Name: value"; an empty value is sent as an empty field, written "Name;" as libcurl wants.
    void add(std::string_view name, std::string_view value);
    // "Name:", which keeps libcurl from sending a field of its own of that name.
    void suppress(std::string_view name);

    // The lines, linked; valid until the list changes. Null when empty.
    curl_slist* list();

private:
    std::string& nextLine();

    std::vector<std::string> m_lines;
    std::size_t m_count = 0;
    std::vector<curl_slist> m_nodes;
};

}
