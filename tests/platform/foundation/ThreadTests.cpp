#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Semaphore.h"
#include "platform/foundation/Thread.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace foundation;

namespace {

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::adoptCurrentThread();
        RunLoop::main().reset();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
        RunLoop::main().reset();
    }
};

TEST_F(ThreadTest, WaitForIdleRunsTheWorkThatFinishingThreadsPost)
{
    int delivered = 0;
    for (int i = 0; i < 3; ++i) {
        Thread::detach([&delivered, i] {
            Thread::sleepFor(0.01 * i);
            // The reply itself posts again, as a callback that reports on main and then chains would.
            RunLoop::main().post([&delivered] { RunLoop::main().post([&delivered] { ++delivered; }); });
        });
    }
    Thread::global([&delivered] { RunLoop::main().post([&delivered] { ++delivered; }); });
    EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
    EXPECT_EQ(delivered, 4);
    EXPECT_EQ(Thread::runningCount(), 0);
    EXPECT_FALSE(RunLoop::main().hasPendingPosts());
}

TEST_F(ThreadTest, WaitForIdleGivesUpWhileAThreadStillRuns)
{
    Semaphore release;
    Thread::detach([&] { release.wait(); });
    EXPECT_EQ(Thread::runningCount(), 1);
    // The thread waits for the release below, so a short look cannot see it end.
    EXPECT_FALSE(Thread::waitForIdle(0.05));
    release.signal();
    EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
}

// As a process that ends waits for its background work: the last thread ending ends the wait, and nothing of the
// main queue runs meanwhile.
TEST_F(ThreadTest, WaitUntilNoneRunsWaitsForTheLastThreadWithoutRunningTheMainQueue)
{
    Semaphore release;
    std::atomic<bool> posted = false;
    bool ran = false;
    Thread::detach([&] {
        release.wait();
        RunLoop::main().post([&ran] { ran = true; });
        posted = true;
    });
    // Short against the ceiling below: the thread cannot end before it is released.
    EXPECT_FALSE(Thread::waitUntilNoneRuns(0.05));
    release.signal();
    EXPECT_TRUE(Thread::waitUntilNoneRuns(30));
    EXPECT_TRUE(posted);
    EXPECT_EQ(Thread::runningCount(), 0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Thread::waitForIdle(10));
    EXPECT_TRUE(ran);
}

TEST_F(ThreadTest, DetachedClosureIsReleasedBeforeTheThreadStopsCounting)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    Thread::detach([token = std::move(token)] { });
    EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
    EXPECT_TRUE(watch.expired());
}

TEST_F(ThreadTest, SemaphoreCountsAndTimesOut)
{
    Semaphore twice(2);
    EXPECT_TRUE(twice.wait(0));
    EXPECT_TRUE(twice.wait(0));
    EXPECT_FALSE(twice.wait(0.01));

    Semaphore handOff;
    std::atomic<bool> taken = false;
    Thread::detach([&] {
        handOff.wait();
        taken = true;
    });
    EXPECT_FALSE(taken);
    handOff.signal();
    EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
    EXPECT_TRUE(taken);
}

}
