#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <regex>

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
    ASSERT_TRUE(Thread::waitForIdle(30));
    auto lines = capture.lines();
    std::regex shape("thread [0-3] line [0-9]+");
    for (auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
    EXPECT_EQ(lines.size(), 400u);
}

TEST(LogTest, WithoutCaptureWritesStampedLinesToStandardError)
{
    {
        LogCapture capture;
    }
    ::testing::internal::CaptureStderr();
    Log::write("hello");
    auto output = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(output, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} portal\[\d+\] hello\n)"))) << output;
}

}
