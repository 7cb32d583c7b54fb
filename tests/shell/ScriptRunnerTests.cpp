/*
 * Drives ScriptRunner::run with lines read from a string and a stub executor that records the name
 * of each command it receives, then checks the exit status, the printed answers and the error
 * lines. File scripts skip comment and blank lines. They end at quit with status 0, or at the
 * first failing line with status 1 and a "line N:" prefix. Interactive input carries on after
 * failures, omits line numbers and still ends with status 1.
 */
#include "shell/ScriptRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using shell::Command;
using shell::CommandOutcome;
using shell::ScriptRunner;
using shell::ScriptSource;

namespace {

// Runs `script` against a recording executor: tree answers "{}", tap-text fails for "missing", quit ends.
struct ScriptRun {
    // The whole script runs inside the constructor, so status and both streams are complete once
    // construction returns.
    ScriptRun(const std::string& script, ScriptSource source)
    {
        std::istringstream input(script);
        // Returning nullopt at end of input is how the runner learns the input is over; a last
        // line with no newline, as in the interactive case, is still returned.
        const auto nextLine = [&]() -> std::optional<std::string> {
            std::string line;
            if (!std::getline(input, line))
                return std::nullopt;
            return line;
        };
        const auto execute = [&](const Command& command) {
            executed.push_back(command.name());
            if (command.name() == "tree")
                return CommandOutcome::answer("{}");
            if (command.name() == "tap-text" && command.arguments.text("TEXT") == "missing")
                return CommandOutcome::failure("no visible view shows missing");
            if (command.name() == "quit")
                return CommandOutcome::ending();
            // Every other command succeeds with no output, so "tap" adds nothing to `out`.
            return CommandOutcome {};
        };
        status = ScriptRunner::run(nextLine, execute, out, err, source);
    }

    int status = -1;
    std::vector<std::string> executed;
    std::ostringstream out;
    std::ostringstream err;
};

}

TEST(ScriptRunnerTests, PrintsAnswersAndEndsAtQuit)
{
    // The "tree" after quit is never executed, and the comment and blank lines never reach the
    // executor.
    ScriptRun run("# launch check\ntree\n\ntap 1 2\nquit\ntree\n", ScriptSource::File);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.executed, (std::vector<std::string> { "tree", "tap", "quit" }));
    EXPECT_EQ(run.out.str(), "{}\n");
    EXPECT_EQ(run.err.str(), "");
}

TEST(ScriptRunnerTests, AScriptStopsAtTheFirstFailedLine)
{
    const struct {
        const char* script;
        const char* error;
        std::vector<std::string> executed;
    } cases[] = {
        { "tree\ntap-text missing\ntree\n", "error: line 2: no visible view shows missing\n", { "tree", "tap-text" } },
        { "tree\n\nbogus\ntree\n", "error: line 3: unknown command: bogus\n", { "tree" } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.script);
        ScriptRun run(test.script, ScriptSource::File);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.str(), test.error);
        EXPECT_EQ(run.executed, test.executed);
    }
}

TEST(ScriptRunnerTests, InteractiveInputGoesOnAfterAFailureButStillExitsOne)
{
    // "tap 1" lacks Y, so it fails as a usage error without being executed, and the run goes on to
    // "tree".
    ScriptRun run("tap-text missing\ntap 1\ntree", ScriptSource::Interactive);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.str(), "error: no visible view shows missing\nerror: usage: tap X Y\n");
    EXPECT_EQ(run.executed, (std::vector<std::string> { "tap-text", "tree" }));
    EXPECT_EQ(run.out.str(), "{}\n");
}
