/*
 * Keeps header fields in insertion order in one vector and finds them by a linear, ASCII
 * case-insensitive name comparison. set is a remove followed by an add, so a replaced field moves
 * to the end of the list.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>

namespace net {

namespace {

// Only ASCII letters are folded; every other byte must match exactly.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
    : m_fields(fields)
{
}

HttpHeaders::HttpHeaders(std::vector<Field> fields)
    : m_fields(std::move(fields))
{
}

bool HttpHeaders::namesEqual(std::string_view a, std::string_view b)
{
    // Lengths are compared first, so the per-character walk only runs on names of equal size;
    // "Content-Type" and "content-type" match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

void HttpHeaders::add(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::set(std::string name, std::string value)
{
    // remove reads name, so it must run before name is moved into add; it drops every spelling of
    // the name, whatever its case.
    remove(name);
    add(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name)
{
    std::erase_if(m_fields, [&](const Field& field) { return namesEqual(field.first, name); });
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const
{
    for (const auto& [fieldName, fieldValue] : m_fields) {
        if (namesEqual(fieldName, name))
            return fieldValue;
    }
    return std::nullopt;
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const
{
    std::vector<std::string> result;
    for (const auto& [fieldName, fieldValue] : m_fields) {
        if (namesEqual(fieldName, name))
            result.push_back(fieldValue);
    }
    return result;
}

bool HttpHeaders::contains(std::string_view name) const
{
    // An empty field value still counts as present, because value returns it inside the optional.
    return value(name).has_value();
}

}
