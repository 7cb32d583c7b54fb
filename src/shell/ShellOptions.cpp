/*
 * Turns the words after the program name into ShellOptions. The first word chooses the mode, and
 * with it the options that mode allows. Each later option may appear once. Every option but
 * --timing takes the following word as its value, which is checked before it is stored. After the
 * loop, run mode requires --bundle and --home. The clock falls back to real. usage() is the text
 * main prints with an error and for help.
 */
#include "shell/ShellOptions.h"

#include "app/AppDelegate.h"
#include "platform/foundation/JsonReader.h"

#include <set>

namespace shell {

namespace {

std::optional<ScreenOption> screenOption(const std::string& text)
{
    // Only these exact strings match; "640X1136" is unknown.
    if (text == "640x1136")
        return ScreenOption::Tall;
    if (text == "640x960")
        return ScreenOption::Short;
    if (text == "none")
        return ScreenOption::None;
    return std::nullopt;
}

std::optional<foundation::ClockMode> clockOption(const std::string& text)
{
    if (text == "real")
        return foundation::ClockMode::Real;
    if (text == "virtual")
        return foundation::ClockMode::Virtual;
    return std::nullopt;
}

// A version the device can report: digits, optionally followed by ".digits" parts ("7", "6.1", "7.0.3").
bool isVersion(const std::string& text)
{
    // expectDigit is true at the start and after each dot: "7.0.3" passes, while "7.", ".7",
    // "7..1" and the empty string fail.
    bool expectDigit = true;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            expectDigit = false;
        else if (c == '.' && !expectDigit)
            expectDigit = true;
        else
            return false;
    }
    return !expectDigit;
}

}

const char* ShellOptions::usage()
{
    return "usage: portal run --bundle DIR --home DIR [--ios VERSION] [--screen 640x1136|640x960|none]\n"
           "                  [--clock real|virtual] [--address-book granted|denied] [--script FILE] [--timing]\n"
           "                  [--launch-notification JSON]\n"
           "       portal demo [--home DIR] [--script FILE] [--ios VERSION] [--screen ...] [--clock ...]\n"
           "                   [--address-book ...] [--timing] [--launch-notification JSON]\n"
           "       portal pictures [--root DIR]\n"
           "       portal help\n"
           "--clock real (the default): timers run in real time beside the background work, as on the phone.\n"
           "--clock virtual: waiting jumps at once to each timer due while background work stays real, so work\n"
           "                 that takes a while seems to take longer than it did (for tests).\n";
}

ParsedOptions ShellOptions::parse(std::span<const std::string> arguments)
{
    // A failed parse carries no options, only the message.
    const auto fail = [](std::string message) { return ParsedOptions { std::nullopt, std::move(message) }; };
    if (arguments.empty())
        return fail("missing command (run, demo, pictures or help)");

    ShellOptions options;
    std::set<std::string> allowed;
    const std::string& command = arguments[0];
    if (command == "run") {
        options.mode = ShellMode::Run;
        allowed = { "--bundle", "--home", "--ios", "--screen", "--clock", "--address-book", "--script", "--timing",
            "--launch-notification" };
    } else if (command == "demo") {
        options.mode = ShellMode::Demo;
        allowed = { "--home", "--ios", "--screen", "--clock", "--address-book", "--script", "--timing", "--launch-notification" };
    } else if (command == "help") {
        // Help leaves `allowed` empty, so any word after `help` is an unknown option.
        options.mode = ShellMode::Help;
    } else if (command == "pictures") {
        options.mode = ShellMode::Pictures;
        allowed = { "--root" };
    } else {
        return fail("unknown command: " + command);
    }

    std::optional<foundation::ClockMode> clock;
    std::set<std::string> seen;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // The unknown-option check comes before the duplicate check, so an option foreign to the
        // command is reported as unknown even when repeated.
        if (!allowed.contains(name))
            return fail("unknown option for " + command + ": " + name);
        if (!seen.insert(name).second)
            return fail("option given twice: " + name);
        if (name == "--timing") {
            options.timing = true;
            continue;
        }
        // For example, `run --bundle` as the last word gives "missing value for --bundle".
        if (i + 1 == arguments.size())
            return fail("missing value for " + name);
        // The value is consumed here, so a value that looks like an option is never read as one:
        // `--home --timing` sets the home to "--timing".
        const std::string& value = arguments[++i];
        if (name == "--bundle") {
            options.bundle = value;
        } else if (name == "--home") {
            options.home = value;
        } else if (name == "--ios") {
            if (!isVersion(value))
                return fail("not a system version: " + value);
            options.iosVersion = value;
        } else if (name == "--screen") {
            const auto screen = screenOption(value);
            if (!screen)
                return fail("unknown screen: " + value + " (640x1136, 640x960 or none)");
            options.screen = *screen;
        } else if (name == "--clock") {
            // The clock is held aside and settled after the loop.
            clock = clockOption(value);
            if (!clock)
                return fail("unknown clock: " + value + " (real or virtual)");
        } else if (name == "--address-book") {
            if (value != "granted" && value != "denied")
                return fail("unknown address-book answer: " + value + " (granted or denied)");
            options.addressBookGranted = value == "granted";
        } else if (name == "--script") {
            options.script = value;
        } else if (name == "--launch-notification") {
            auto notification = foundation::JsonReader::parse(value);
            // Valid JSON that is not an object is rejected too, e.g. "[1]".
            if (!notification || !notification->isDictionary())
                return fail("not a JSON object: " + value);
            foundation::Dictionary launchOptions;
            // The object goes under the application's remote-notification key, so `launchOptions`
            // keeps its default value unless this option is given.
            launchOptions.set(AppDelegate::remoteNotificationLaunchKey, std::move(*notification));
            options.launchOptions = foundation::Value(std::move(launchOptions));
        } else if (name == "--root") {
            options.root = value;
        }
    }
    if (options.mode == ShellMode::Run) {
        // Only run requires both; demo makes its own bundle and, without --home, its own home in
        // Shell::run.
        if (options.bundle.empty())
            return fail("missing --bundle DIR");
        if (options.home.empty())
            return fail("missing --home DIR");
    }
    // A script sees what a person would: on the virtual clock a wait would outrun the real background work.
    options.clock = clock.value_or(foundation::ClockMode::Real);
    return { options, std::nullopt };
}

}
