#pragma once

#include "shell/ScriptRunner.h"
#include "shell/ShellOptions.h"

#include <chrono>
#include <functional>
#include <iostream>

namespace shell {

// Runs the application headless for `portal run` and `portal demo`: prepares the sandbox home, the device, the
// main bundle and the clock, launches, then answers command lines from a script or standard input.
// Main thread; one per process.
class Shell {
public:
    // Launches the application once the device, home and bundle are ready.
    using Launcher = std::function<void()>;

    // `started` is when main() began, for --timing. Answers go to `out`, errors and timings to `err`.
    Shell(ShellOptions options, Launcher launch, std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now(),
        std::ostream& out = std::cout, std::ostream& err = std::cerr);

    // The exit status of the process: 0 when every command worked, 1 when one failed, 2 when the run could not start.
    int run();

    // One command against the running application.
    static CommandOutcome execute(const Command& command);

private:
    int runApplication();

    void fail(const std::string& message);

    ShellOptions m_options;
    Launcher m_launch;
    std::chrono::steady_clock::time_point m_started;
    std::ostream& m_out;
    std::ostream& m_err;
};

}
