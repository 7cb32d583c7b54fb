/*
 * Feeds whitespace-split command lines to ShellOptions::parse and checks either the parsed options
 * or the exact error text. Accepted lines show the defaults: iOS "7.0", the tall screen, the real
 * clock, no script, no timing and a granted address book. "--screen 640x960" selects the short
 * screen, and demo mode needs neither --bundle nor --home. Rejected lines cover a missing command
 * or value, unknown words, repeated options, options not allowed for the mode, malformed versions
 * and a launch notification that is not a JSON object. A valid notification ends up under the
 * remote-notification launch key.
 */
#include "shell/ShellOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using foundation::ClockMode;
using shell::ParsedOptions;
using shell::ScreenOption;
using shell::ShellMode;
using shell::ShellOptions;

namespace {

// Splitting with operator>> means a value can never contain a space here, so the
// launch-notification test builds its word list directly.
ParsedOptions parse(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return ShellOptions::parse(words);
}

}

// "--ios 7" is kept exactly as written rather than becoming "7.0", and --script alone leaves the
// clock real in both modes.
TEST(ShellOptionsTests, ReadsRunAndDemoCommandLines)
{
    const struct {
        const char* line;
        ShellMode mode;
        std::string bundle;
        std::string home;
        std::string ios;
        ScreenOption screen;
        ClockMode clock;
        std::optional<std::string> script;
        bool timing;
    } cases[] = {
        { "run --bundle b --home h", ShellMode::Run, "b", "h", "7.0", ScreenOption::Tall, ClockMode::Real, std::nullopt, false },
        { "run --home h --bundle b --ios 6.1 --screen 640x960", ShellMode::Run, "b", "h", "6.1", ScreenOption::Short, ClockMode::Real, std::nullopt, false },
        // A script runs in real time, as a person would see it, unless told otherwise.
        { "run --bundle b --home h --script s.txt", ShellMode::Run, "b", "h", "7.0", ScreenOption::Tall, ClockMode::Real, "s.txt", false },
        { "run --bundle b --home h --script s.txt --clock virtual", ShellMode::Run, "b", "h", "7.0", ScreenOption::Tall, ClockMode::Virtual, "s.txt", false },
        { "run --bundle b --home h --script s.txt --clock real", ShellMode::Run, "b", "h", "7.0", ScreenOption::Tall, ClockMode::Real, "s.txt", false },
        { "run --bundle b --home h --clock virtual --screen none --timing", ShellMode::Run, "b", "h", "7.0", ScreenOption::None, ClockMode::Virtual, std::nullopt, true },
        { "run --bundle b --home h --ios 7", ShellMode::Run, "b", "h", "7", ScreenOption::Tall, ClockMode::Real, std::nullopt, false },
        // The demo shows a live server: real time even with a script.
        { "demo", ShellMode::Demo, "", "", "7.0", ScreenOption::Tall, ClockMode::Real, std::nullopt, false },
        { "demo --script s.txt --ios 6.1", ShellMode::Demo, "", "", "6.1", ScreenOption::Tall, ClockMode::Real, "s.txt", false },
        { "demo --home h --clock virtual", ShellMode::Demo, "", "h", "7.0", ScreenOption::Tall, ClockMode::Virtual, std::nullopt, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const auto parsed = parse(test.line);
        // On failure the error text goes into the assertion message; this dereferences
        // parsed.error, relying on a failed parse to carry one.
        ASSERT_TRUE(parsed.options) << *parsed.error;
        const ShellOptions& options = *parsed.options;
        EXPECT_EQ(options.mode, test.mode);
        EXPECT_EQ(options.bundle, test.bundle);
        EXPECT_EQ(options.home, test.home);
        EXPECT_EQ(options.iosVersion, test.ios);
        EXPECT_EQ(options.screen, test.screen);
        EXPECT_EQ(options.clock, test.clock);
        EXPECT_EQ(options.script, test.script);
        EXPECT_EQ(options.timing, test.timing);
    }
}

// The empty line yields an empty word list, and "7." is rejected as a version while "7" is
// accepted; repeating an option is an error rather than the last value winning.
TEST(ShellOptionsTests, RejectsWrongCommandLines)
{
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        { "", "missing command (run, demo, pictures or help)" },
        { "start", "unknown command: start" },
        { "run --home h", "missing --bundle DIR" },
        { "run --bundle b", "missing --home DIR" },
        { "run --bundle b --home", "missing value for --home" },
        { "run --bundle b --home h --screen 320x480", "unknown screen: 320x480 (640x1136, 640x960 or none)" },
        { "run --bundle b --home h --clock fast", "unknown clock: fast (real or virtual)" },
        { "run --bundle b --home h --ios seven", "not a system version: seven" },
        { "run --bundle b --home h --ios 7.", "not a system version: 7." },
        { "run --bundle b --home h --bundle c", "option given twice: --bundle" },
        { "run --bundle b --home h --verbose", "unknown option for run: --verbose" },
        { "demo --bundle b", "unknown option for demo: --bundle" },
        { "demo --address-book maybe", "unknown address-book answer: maybe (granted or denied)" },
        { "help --all", "unknown option for help: --all" },
        { "run --bundle b --home h --launch-notification [1]", "not a JSON object: [1]" },
        { "run --bundle b --home h --launch-notification {", "not a JSON object: {" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const auto parsed = parse(test.line);
        EXPECT_FALSE(parsed.options);
        ASSERT_TRUE(parsed.error);
        EXPECT_EQ(*parsed.error, test.error);
    }
}

TEST(ShellOptionsTests, TheAddressBookAnswerIsGrantedUnlessDenied)
{
    const std::pair<const char*, bool> cases[] = {
        { "run --bundle b --home h", true },
        { "run --bundle b --home h --address-book denied", false },
        { "demo --address-book granted", true },
        { "demo --address-book denied --ios 6.1", false },
    };
    // Leaving --address-book out means granted; of the answers tested, only "denied" turns it off,
    // in run and demo alike.
    for (const auto& [line, granted] : cases) {
        const auto parsed = parse(line);
        ASSERT_TRUE(parsed.options) << line;
        EXPECT_EQ(parsed.options->addressBookGranted, granted) << line;
    }
}

TEST(ShellOptionsTests, LaunchNotificationBecomesTheLaunchOptions)
{
    const auto parsed = ShellOptions::parse(std::vector<std::string> {
        "run", "--bundle", "b", "--home", "h", "--launch-notification", R"({"type":"产品","id":"7"})" });
    ASSERT_TRUE(parsed.options) << *parsed.error;
    // The JSON object given with --launch-notification becomes the value of this key, and its text
    // fields read back through textOr; without the option, launchOptions is absent rather than an
    // empty object.
    const auto& notification = parsed.options->launchOptions["UIApplicationLaunchOptionsRemoteNotificationKey"];
    EXPECT_EQ(notification["type"].textOr(""), "产品");
    EXPECT_EQ(notification["id"].textOr(""), "7");
    EXPECT_TRUE(parse("run --bundle b --home h").options->launchOptions.isAbsent());
}
