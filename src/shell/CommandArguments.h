#pragma once

#include "platform/graphics/Geometry.h"

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace shell {

// The arguments of one command line by the parameter names of its command ("X", "SECONDS", "--all"): a text,
// a number, a whole number, or true for a flag given. Reading a name the line did not give, or as the wrong
// kind, is a programmer error (asserted); optional parameters are read with has() or the `Or` forms.
class CommandArguments {
public:
    using Value = std::variant<std::string, double, int, bool>;
    using Values = std::map<std::string, Value, std::less<>>;

    CommandArguments() = default;
    CommandArguments(std::initializer_list<Values::value_type> values)
        : m_values(values)
    {
    }

    void set(std::string name, Value value) { m_values.insert_or_assign(std::move(name), std::move(value)); }
    bool has(std::string_view name) const { return m_values.find(name) != m_values.end(); }

    const std::string& text(std::string_view name) const;
    double number(std::string_view name) const;
    double numberOr(std::string_view name, double fallback) const;
    int integer(std::string_view name) const;
    // False when the flag was not given.
    bool flag(std::string_view name) const;
    graphics::Point point(std::string_view x, std::string_view y) const { return { number(x), number(y) }; }

    const Values& values() const { return m_values; }

    friend bool operator==(const CommandArguments&, const CommandArguments&) = default;

private:
    const Value& at(std::string_view name) const;

    Values m_values;
};

}
