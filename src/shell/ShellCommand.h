#pragma once

#include "shell/CommandArguments.h"
#include "shell/CommandOutcome.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shell {

enum class ParameterKind {
    Text,
    Number,  // any finite number
    Seconds, // a finite number, not negative
    Integer, // a whole number that fits an int
    Index,   // a whole number, not negative
    Flag,    // a word typed as the parameter's name ("--all"), always optional
};

struct Parameter {
    // Upper case for a value ("X", "TEXT"), the word itself for a flag.
    std::string name;
    ParameterKind kind = ParameterKind::Text;
    bool optional = false;
};

// The parameters of the table's entries, read as they are written there: `number("X")`, `optional(seconds("SECONDS"))`.
namespace parameter {
inline Parameter text(std::string name) { return { std::move(name), ParameterKind::Text }; }
inline Parameter number(std::string name) { return { std::move(name), ParameterKind::Number }; }
inline Parameter seconds(std::string name) { return { std::move(name), ParameterKind::Seconds }; }
inline Parameter integer(std::string name) { return { std::move(name), ParameterKind::Integer }; }
inline Parameter index(std::string name) { return { std::move(name), ParameterKind::Index }; }
inline Parameter flag(std::string name) { return { std::move(name), ParameterKind::Flag, true }; }
inline Parameter optional(Parameter parameter)
{
    parameter.optional = true;
    return parameter;
}
}

// One command of the shell: its name, its parameters (values in order, optional ones last; flags anywhere),
// a one-line description, and what it does with the arguments read from a line. The usage line, the parser,
// `portal help` and the README's list all come from these entries.
struct ShellCommand {
    using Runner = CommandOutcome (*)(const CommandArguments&);

    std::string name;
    std::vector<Parameter> parameters;
    std::string help;
    Runner run = nullptr;

    // "drag X1 Y1 X2 Y2 [SECONDS]".
    std::string usage() const;
    // Reads the words after the name into `arguments`; the reason when they do not fit.
    std::optional<std::string> read(std::span<const std::string> words, CommandArguments& arguments) const;
};

}
