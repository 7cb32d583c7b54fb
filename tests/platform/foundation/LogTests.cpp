/*
 * Checks the shared Log. log joins its arguments as described values into one line, and write
 * emits a plain line. While a LogCapture is alive, it collects lines instead of standard error.
 * Lines from concurrent writers must arrive whole. Without a capture, each line goes to standard
 * error behind a timestamp and process id prefix.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>

using namespace foundation;

namespace {

TEST(LogTest, LogJoinsPartsAsDescribedValues)
{
    LogCapture capture;
    Log::log("rows=", 20, " ratio=", 1.5, " title=", std::string("新闻"), " missing=", Value(), " ok=", true);
    Log::write("plain line\n");
    EXPECT_EQ(capture.lines(), (std::vector<std::string> { "rows=20 ratio=1.5 title=新闻 missing=(null) ok=1", "plain line" }));
    EXPECT_TRUE(capture.contains("ratio=1.5"));
    EXPECT_FALSE(capture.contains("ratio=2"));
}

TEST(LogTest, ConcurrentWritersNeverInterleave)
{
    RunLoop::adoptCurrentThread();
    LogCapture capture;
    for (int t = 0; t < 4; ++t) {
        Thread::detach([t] {
            for (int i = 0; i < 100; ++i)
                Log::log("thread ", t, " line ", i);
        });
    }
    // waitForIdle blocks until the detached threads finish, bounded by the shared ceiling. Equal
    // sets and an equal count show that each of the 400 lines arrived exactly once and unbroken.
    ASSERT_TRUE(Thread::waitForIdle(support::waitCeiling));
    std::set<std::string> expected;
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 100; ++i)
            expected.insert("thread " + std::to_string(t) + " line " + std::to_string(i));
    }
    auto lines = capture.lines();
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
    EXPECT_EQ(lines.size(), expected.size());
}

TEST(LogTest, WithoutCaptureWritesStampedLinesToStandardError)
{
    {
        // A capture created and destroyed first shows that ending a capture sends lines to
        // standard error again.
        LogCapture capture;
    }
    ::testing::internal::CaptureStderr();
    Log::write("hello");
    auto output = ::testing::internal::GetCapturedStderr();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0, pid = 0, consumed = 0;
    // %n records how many characters the prefix took, so the remainder must be exactly the message
    // plus a newline. The expected return of 8 counts only the assigned fields, since %n is not
    // counted.
    ASSERT_EQ(std::sscanf(output.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d portal[%d] %n", &year, &month, &day, &hour,
                  &minute, &second, &millisecond, &pid, &consumed),
        8)
        << output;
    EXPECT_EQ(output.substr(static_cast<std::size_t>(consumed)), "hello\n");
    EXPECT_EQ(output[10], ' ');
    EXPECT_EQ(output.substr(19, 1), ".");
    EXPECT_EQ(pid, ::getpid());
}

}
