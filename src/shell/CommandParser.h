#pragma once

#include "shell/Command.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Reads the shell's script lines: a command name and its arguments separated by white space, where "double"
// or 'single' quotes keep spaces inside one argument (a backslash escapes the next character inside double
// quotes). Blank lines and lines starting with '#' hold no command.
class CommandParser {
public:
    struct Result {
        std::optional<Command> command;
        // Set when the line is not a valid command; `command` is then empty.
        std::optional<std::string> error;
    };

    static Result parse(std::string_view line);

    // The arguments of a line, or nullopt with `error` set for an unclosed quote.
    static std::optional<std::vector<std::string>> split(std::string_view line, std::string& error);
};

}
