/*
 * Reads lines until the source runs out or an outcome asks to quit, parsing each one. A parse
 * error becomes a failed outcome, a parsed command goes to the executor, and a line yielding
 * neither is skipped silently. Output prints before any error, and any error makes the status 1.
 */
#include "shell/ScriptRunner.h"

#include "shell/CommandParser.h"

namespace shell {

int ScriptRunner::run(const LineSource& nextLine, const Executor& execute, std::ostream& out, std::ostream& err, ScriptSource source)
{
    int status = 0;
    int lineNumber = 0;
    while (const auto line = nextLine()) {
        // Counted before parsing, so skipped lines still advance the line numbers reported for a
        // file.
        ++lineNumber;
        const auto parsed = CommandParser::parse(*line);
        CommandOutcome outcome;
        if (parsed.error)
            outcome = CommandOutcome::failure(*parsed.error);
        else if (parsed.command)
            outcome = execute(*parsed.command);
        else
            continue;

        if (!outcome.output.empty()) {
            out << outcome.output;
            if (outcome.output.back() != '\n')
                out << '\n';
            out.flush();
        }
        if (outcome.error) {
            status = 1;
            err << "error: ";
            if (source == ScriptSource::File)
                err << "line " << lineNumber << ": ";
            err << *outcome.error << '\n';
            err.flush();
            if (source == ScriptSource::File)
                break;
        }
        if (outcome.quit)
            break;
    }
    return status;
}

}
