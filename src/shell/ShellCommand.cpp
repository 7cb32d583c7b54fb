/*
 * Reads the words that follow a shell command's name into typed arguments. read() first takes out
 * the words that match a flag's name, wherever they stand. It pairs the remaining words in order
 * with the command's value parameters and checks their count. It then converts each word through
 * convert(). A failure returns a message that may carry a hint about quoting. The same usage()
 * text serves as the usage error.
 */
#include "shell/ShellCommand.h"

#include "platform/foundation/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace shell {

namespace {

std::optional<double> number(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts forms such as "1.5", "-2" and "1e3"; a leading '+' or space fails, "3s"
    // stops before the end and fails, and "inf" or "nan" parse but fail isfinite.
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || rest != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> integer(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // A value outside int gives result_out_of_range, and "3.0" stops at the dot, so both are
    // rejected.
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

// The value of one word for `parameter`, or the reason it is none.
std::optional<std::string> convert(const Parameter& parameter, const std::string& word, CommandArguments& arguments)
{
    // On success the value is stored under the parameter's name and nullopt returned; otherwise
    // the message is returned.
    switch (parameter.kind) {
    case ParameterKind::Text:
        arguments.set(parameter.name, word);
        return std::nullopt;
    case ParameterKind::Flag:
        arguments.set(parameter.name, true);
        return std::nullopt;
    case ParameterKind::Number:
    case ParameterKind::Seconds: {
        const auto value = number(word);
        if (!value)
            return (parameter.kind == ParameterKind::Seconds ? "not a number of seconds: " : "not a number: ") + word;
        // -0.5 is rejected here, while "-0" passes because -0.0 < 0 is false.
        if (parameter.kind == ParameterKind::Seconds && *value < 0)
            return "not a number of seconds: " + word;
        arguments.set(parameter.name, *value);
        return std::nullopt;
    }
    case ParameterKind::Integer:
    case ParameterKind::Index: {
        const auto value = integer(word);
        if (!value || (parameter.kind == ParameterKind::Index && *value < 0))
            return "not a " + foundation::asciiLowercased(parameter.name) + ": " + word;
        arguments.set(parameter.name, *value);
        return std::nullopt;
    }
    }
    // Reached only by a kind value outside the enum.
    return "unknown parameter kind";
}

}

std::string ShellCommand::usage() const
{
    std::string line = name;
    for (const auto& parameter : parameters)
        line += parameter.optional ? " [" + parameter.name + "]" : " " + parameter.name;
    return line;
}

std::optional<std::string> ShellCommand::read(std::span<const std::string> words, CommandArguments& arguments) const
{
    const auto usageError = [this] { return "usage: " + usage(); };
    // A word too many, or a word where a number belongs, after a text most often means a text with spaces left
    // unquoted.
    const auto quotingHint = [&](std::span<const Parameter* const> before) {
        // Searches backwards for the last text parameter among `before`; without one there is no
        // hint.
        const auto text = std::find_if(before.rbegin(), before.rend(), [](const Parameter* p) { return p->kind == ParameterKind::Text; });
        if (text == before.rend())
            return std::string();
        if (parameters.size() == 1) {
            // For a command whose only parameter is a text, every word is joined: `say hello
            // world` hints `say "hello world"`.
            std::string joined;
            for (const auto& word : words)
                joined += (joined.empty() ? "" : " ") + word;
            return " (a text with spaces is quoted: " + name + " \"" + joined + "\")";
        }
        return " (a " + (*text)->name + " with spaces is quoted: \"two words\")";
    };
    std::vector<const Parameter*> values;
    for (const auto& parameter : parameters) {
        if (parameter.kind != ParameterKind::Flag)
            values.push_back(&parameter);
    }
    std::vector<const std::string*> given;
    // Only an exact flag name counts as a flag; any other word, even one beginning with "--", is a
    // value.
    for (const auto& word : words) {
        const auto flag = std::find_if(parameters.begin(), parameters.end(),
            [&](const Parameter& parameter) { return parameter.kind == ParameterKind::Flag && parameter.name == word; });
        if (flag == parameters.end()) {
            given.push_back(&word);
            continue;
        }
        // A flag typed twice is a usage error.
        if (arguments.has(word))
            return usageError();
        arguments.set(word, true);
    }
    const auto required = std::count_if(values.begin(), values.end(), [](const Parameter* parameter) { return !parameter->optional; });
    if (given.size() < static_cast<std::size_t>(required))
        return usageError();
    if (given.size() > values.size())
        return usageError() + quotingHint(values);
    for (std::size_t i = 0; i < given.size(); ++i) {
        // The first word that fails stops the reading, with the values set before it left in
        // `arguments`; the hint looks only at parameters before the failing one. With TEXT then X,
        // "a b" gives: not a number: b (a TEXT with spaces is quoted: "two words").
        if (auto error = convert(*values[i], *given[i], arguments))
            return *error + quotingHint(std::span(values).first(i));
    }
    return std::nullopt;
}

}
