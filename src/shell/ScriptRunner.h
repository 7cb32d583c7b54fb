#pragma once

#include "shell/Command.h"
#include "shell/CommandOutcome.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace shell {

enum class ScriptSource {
    File,        // a failed command ends the run; errors name the line
    Interactive, // a failed command is reported and the next line is read
};

// Reads command lines, runs each through the executor and prints answers (one line each, a newline added when
// missing) and `error: …` lines. Ends at `quit` or when there are no more lines.
class ScriptRunner {
public:
    using LineSource = std::function<std::optional<std::string>()>;
    using Executor = std::function<CommandOutcome(const Command&)>;

    // The exit status: 0 when every command worked, else 1.
    static int run(const LineSource& nextLine, const Executor& execute, std::ostream& out, std::ostream& err, ScriptSource source);
};

}
