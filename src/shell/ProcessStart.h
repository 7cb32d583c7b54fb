#pragma once

#include <optional>
#include <string>

namespace shell {

// How long ago this process began, counting the loading of its libraries before main(). Best is the time an
// exec wrapper puts into PORTAL_EXEC_TIME (seconds since the epoch, as bash's $EPOCHREALTIME writes it) just
// before it runs the program; without it, the kernel's start time of the process, which has 10 ms steps.
class ProcessStart {
public:
    struct Elapsed {
        double milliseconds = 0;
        // "exec wrapper" or "kernel start time".
        std::string source;
    };

    static std::optional<Elapsed> untilNow();
    // Seconds since the epoch from text such as "1718700000.123456" (or with a decimal comma).
    static std::optional<double> parseEpochSeconds(std::string_view text);
};

}
