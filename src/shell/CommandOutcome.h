#pragma once

#include "platform/driver/DeviceDriver.h"

#include <optional>
#include <string>

namespace shell {

// What one command produced: its answer for standard output, or the reason it failed.
struct CommandOutcome {
    std::string output;
    std::optional<std::string> error;
    bool quit = false;

    static CommandOutcome answer(std::string text) { return { std::move(text), std::nullopt, false }; }
    static CommandOutcome failure(std::string reason) { return { {}, std::move(reason), false }; }
    static CommandOutcome ending() { return { {}, std::nullopt, true }; }
    // Nothing to print when the step worked, else its reason.
    static CommandOutcome of(const driver::DriveResult& result) { return result ? CommandOutcome {} : failure(result.error); }
};

}
