#pragma once

#include "shell/ShellCommand.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Every command of the shell, in the order `portal help` lists them.
class CommandTable {
public:
    static const std::vector<ShellCommand>& commands();
    // nullptr for a name no command has.
    static const ShellCommand* find(std::string_view name);

    // One line per command, its usage and what it does, for `portal help`.
    static std::string help();
    // The same as a Markdown table, as the README lists them.
    static std::string markdown();
};

}
