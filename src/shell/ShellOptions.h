#pragma once

#include "platform/foundation/Value.h"

#include "platform/foundation/RunLoop.h"

#include <optional>
#include <span>
#include <string>

namespace shell {

enum class ShellMode { Run, Demo, Pictures, Help };

enum class ScreenOption {
    Tall,  // 640 x 1136 pixels, 320 x 568 points
    Short, // 640 x 960 pixels, 320 x 480 points
    None,  // the device reports no current screen mode
};

struct ParsedOptions;

// The command line of `portal`:
//   portal run --bundle DIR --home DIR [--ios VERSION] [--screen 640x1136|640x960|none] [--clock real|virtual]
//              [--address-book granted|denied] [--script FILE] [--timing] [--launch-notification JSON]
//   portal demo [--home DIR] [--script FILE] [--ios VERSION] [--screen ...] [--clock ...] [--address-book ...]
//               [--timing] [--launch-notification JSON]
//              (a fresh home unless --home names one to keep between runs, so that a later launch can be seen)
//   portal pictures [--root DIR]     (draws the bundle and demo pictures into the source tree)
//   portal help                      (this usage and every script command)
// The clock is real unless --clock virtual says otherwise.
struct ShellOptions {
    ShellMode mode = ShellMode::Run;
    std::string bundle;
    std::string home;
    std::string iosVersion = "7.0";
    ScreenOption screen = ScreenOption::Tall;
    foundation::ClockMode clock = foundation::ClockMode::Real;
    // The user's answer when the application asks for the address book.
    bool addressBookGranted = true;
    std::optional<std::string> script;
    // The launch options of a launch from a remote notification (--launch-notification JSON), else absent.
    foundation::Value launchOptions;
    // Prints the time to the first screen (the frame or the advert), from main() and from the start of the process,
    // on standard error.
    bool timing = false;
    // `portal pictures`: the source tree to write into.
    std::string root = ".";

    // `arguments` excludes the program name.
    static ParsedOptions parse(std::span<const std::string> arguments);
    static const char* usage();
};

struct ParsedOptions {
    std::optional<ShellOptions> options;
    // Set when the command line is wrong; `options` is then empty.
    std::optional<std::string> error;
};

}
