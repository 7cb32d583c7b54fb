/*
 * Typed reads of one command line's arguments: each getter finds the name through at() and takes
 * the variant alternative of its kind, asserting when the name is absent or of another kind, while
 * numberOr and flag check has() first so that an absent name gives the fallback or false.
 */
#include "shell/CommandArguments.h"

#include <cassert>

namespace shell {

const CommandArguments::Value& CommandArguments::at(std::string_view name) const
{
    const auto found = m_values.find(name);
    assert(found != m_values.end() && "the command line did not give this argument");
    return found->second;
}

const std::string& CommandArguments::text(std::string_view name) const
{
    const auto* value = std::get_if<std::string>(&at(name));
    assert(value && "not a text argument");
    return *value;
}

double CommandArguments::number(std::string_view name) const
{
    const auto* value = std::get_if<double>(&at(name));
    assert(value && "not a number argument");
    return *value;
}

double CommandArguments::numberOr(std::string_view name, double fallback) const
{
    return has(name) ? number(name) : fallback;
}

int CommandArguments::integer(std::string_view name) const
{
    const auto* value = std::get_if<int>(&at(name));
    assert(value && "not a whole-number argument");
    return *value;
}

bool CommandArguments::flag(std::string_view name) const
{
    // A present name holding another kind makes std::get throw bad_variant_access instead of
    // asserting.
    return has(name) && std::get<bool>(at(name));
}

}
