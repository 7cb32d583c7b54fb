#pragma once

#include "shell/CommandArguments.h"
#include "shell/ShellCommand.h"

#include <cassert>
#include <string>

namespace shell {

// One parsed line of a shell script: the command of the table it names and the arguments it gave.
struct Command {
    const ShellCommand* definition = nullptr;
    CommandArguments arguments;

    const std::string& name() const
    {
        assert(definition);
        return definition->name;
    }
    CommandOutcome run() const
    {
        assert(definition);
        return definition->run(arguments);
    }
};

}
