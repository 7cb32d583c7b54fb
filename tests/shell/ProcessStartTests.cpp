/*
 * Tests ProcessStart's two ways of telling how long ago the process began. parseEpochSeconds reads
 * a wrapper's epoch seconds with a dot or a comma before the fraction. untilNow reads
 * PORTAL_EXEC_TIME when it is set and otherwise falls back to the kernel's start time, so the
 * variable is set first and removed second.
 */
#include "shell/ProcessStart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using shell::ProcessStart;

TEST(ProcessStartTests, ReadsTheWrappersTimeInEitherLocale)
{
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        { "1718700000.250000", 1718700000.25 },
        { "1718700000,5", 1718700000.5 },
        { "1718700000", 1718700000.0 },
        { "", std::nullopt },
        { "soon", std::nullopt },
        { "1718700000.2x", std::nullopt },
        { "-5.0", std::nullopt },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        const auto seconds = ProcessStart::parseEpochSeconds(test.text);
        ASSERT_EQ(seconds.has_value(), test.seconds.has_value());
        if (seconds) {
            EXPECT_NEAR(*seconds, *test.seconds, 1e-6);
        }
    }
}

TEST(ProcessStartTests, MeasuresFromTheWrapperOrElseFromTheKernelsStartTime)
{
    timespec now {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    // This gives six-digit microseconds: adding a million and dropping its leading 1 zero-pads the
    // value, so 250000 ns gives 250, then 1000250, then "000250".
    const std::string twoSecondsAgo = std::to_string(now.tv_sec - 2) + "." + std::to_string(now.tv_nsec / 1000 + 1000000).substr(1);
    ASSERT_EQ(::setenv("PORTAL_EXEC_TIME", twoSecondsAgo.c_str(), 1), 0);
    const auto wrapped = ProcessStart::untilNow();
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->source, "exec wrapper");
    // Half a second of slack covers the time between reading the clock and calling untilNow.
    EXPECT_NEAR(wrapped->milliseconds, 2000, 500);

    ASSERT_EQ(::unsetenv("PORTAL_EXEC_TIME"), 0);
    const auto kernel = ProcessStart::untilNow();
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->source, "kernel start time");
    // This test process began moments ago, not at boot and not in the future.
    EXPECT_GE(kernel->milliseconds, 0);
    EXPECT_LT(kernel->milliseconds, 60 * 1000);
}
