/*
 * Tests the main RunLoop on its virtual clock, which moves only as runFor and runUntil step it to
 * each due timer, and on its real clock. It covers timers, per-target delayed calls, posts from
 * other threads, and reset. SetUp adopts the test thread as main and resets the loop. TearDown
 * waits for detached threads and the work they post, then resets again, so no test inherits
 * another's timers, posts or time. Timer handles cancel when destroyed, replaced or invalidated.
 * Calls made with performAfterDelay are keyed by a target pointer that
 * cancelPreviousPerformRequests clears.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace foundation;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::adoptCurrentThread();
        loop().reset();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
        loop().reset();
    }
    static RunLoop& loop() { return RunLoop::main(); }

    // Records "label@time" so that a test sees both the order and the clock each callback saw.
    std::function<void()> record(std::string label)
    {
        // to_string prints six decimals and the first four characters keep two of them, so
        // 1.000000 becomes "1.00". This holds only while the clock stays below ten seconds.
        return [this, label] { m_log.push_back(label + "@" + std::to_string(loop().now()).substr(0, 4)); };
    }
    std::vector<std::string> m_log;
};

TEST_F(RunLoopTest, VirtualTimersRunInTimeOrderWithTiesInSchedulingOrder)
{
    std::vector<Timer> timers;
    timers.push_back(loop().scheduleTimer(2, Repeats::No, record("c")));
    timers.push_back(loop().scheduleTimer(1, Repeats::No, record("a")));
    loop().performAfterDelay(this, 1, record("b"));
    timers.push_back(loop().scheduleTimer(3.5, Repeats::No, record("late")));
    timers.push_back(loop().scheduleTimer(0.5, Repeats::No, record("first")));

    // "a" and "b" are both due at 1 and run in the order they were scheduled. The timer due at 3.5
    // stays pending, so its handle is still valid while the fired one-shot's is not.
    loop().runFor(3);
    EXPECT_EQ(m_log, (std::vector<std::string> { "first@0.50", "a@1.00", "b@1.00", "c@2.00" }));
    EXPECT_DOUBLE_EQ(loop().now(), 3);
    EXPECT_TRUE(timers[2].isValid());
    EXPECT_FALSE(timers[0].isValid());

    // At 3.49 the timer due at 3.5 must still wait, and the next 0.01 brings it due.
    loop().runFor(0.49);
    ASSERT_EQ(m_log.size(), 4u) << "a timer must not fire before its due time";
    loop().runFor(0.01);
    EXPECT_EQ(m_log.back(), "late@3.50");
}

TEST_F(RunLoopTest, PostedWorkDrainsBeforeEachTimer)
{
    auto first = loop().scheduleTimer(1, Repeats::No, [this] {
        record("timer1")();
        loop().post(record("posted-by-timer1"));
    });
    auto second = loop().scheduleTimer(1, Repeats::No, record("timer2"));
    loop().post(record("posted-before"));

    loop().runFor(1);
    // Work posted before running goes first. Work that timer1 posts runs before timer2, although
    // both timers are due at 1.
    EXPECT_EQ(m_log, (std::vector<std::string> { "posted-before@0.00", "timer1@1.00", "posted-by-timer1@1.00", "timer2@1.00" }));
}

TEST_F(RunLoopTest, RepeatingTimerReschedulesFromItsDueTimeUntilInvalidated)
{
    int fired = 0;
    // The callback captures timer by reference and reads it only when it fires, after the
    // assignment below has filled it.
    Timer timer;
    timer = loop().scheduleTimer(1, Repeats::Yes, [&] {
        record("tick")();
        if (++fired == 3)
            timer.invalidate();
    });
    // Ticks come at 1 and 2 within 2.5. The third, at 3, invalidates its own timer, so further
    // running adds no fourth.
    loop().runFor(2.5);
    EXPECT_EQ(m_log, (std::vector<std::string> { "tick@1.00", "tick@2.00" }));
    EXPECT_TRUE(timer.isValid());
    loop().runFor(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, TimerHandleCancelsOnDestructionMoveAssignmentAndEarlierCallback)
{
    int destroyed = 0, replaced = 0, replacement = 0, cancelledByPeer = 0;
    {
        auto timer = loop().scheduleTimer(1, Repeats::No, [&] { ++destroyed; });
    }
    auto timer = loop().scheduleTimer(1, Repeats::No, [&] { ++replaced; });
    timer = loop().scheduleTimer(1, Repeats::No, [&] { ++replacement; });
    Timer victim;
    // killer and victim are both due at 2, and killer was scheduled first, so it runs first and
    // cancels victim before victim fires.
    auto killer = loop().scheduleTimer(2, Repeats::No, [&] { victim.invalidate(); });
    victim = loop().scheduleTimer(2, Repeats::No, [&] { ++cancelledByPeer; });

    loop().runFor(5);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(replacement, 1);
    EXPECT_EQ(cancelledByPeer, 0);
}

TEST_F(RunLoopTest, CancelPreviousPerformRequestsCancelsOnlyThatTargetsDelayedCalls)
{
    int a = 0, b = 0;
    bool timerFired = false;
    loop().performAfterDelay(&a, 1, [&] { ++a; });
    loop().performAfterDelay(&a, 2, [&] { ++a; });
    loop().performAfterDelay(&b, 1, [&] { ++b; });
    auto timer = loop().scheduleTimer(1, Repeats::No, [&] { timerFired = true; });
    // A timer's owner pointer is never a delayed call's target, even when it is the same address.
    loop().cancelPreviousPerformRequests(&timer);
    // Both calls for &a are dropped, and the call added afterwards at 3 still runs, leaving a at
    // 10.
    loop().cancelPreviousPerformRequests(&a);
    loop().performAfterDelay(&a, 3, [&] { a += 10; });

    loop().runFor(5);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(timerFired);
}

TEST_F(RunLoopTest, DelayedCallCanCancelItsOwnTargetsLaterCalls)
{
    int calls = 0;
    loop().performAfterDelay(this, 1, [&] {
        ++calls;
        // Both calls are due at 1. Cancelling inside the first still removes the second, which was
        // already due.
        loop().cancelPreviousPerformRequests(this);
    });
    loop().performAfterDelay(this, 1, [&] { ++calls; });
    loop().runFor(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(RunLoopTest, ZeroDelayNeverRunsInline)
{
    bool ran = false;
    loop().performAfterDelay(this, 0, [&] { ran = true; });
    // runPending does not run the zero-delay call, but runFor(0) does.
    loop().runPending();
    EXPECT_FALSE(ran);
    loop().runFor(0);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, BackgroundPostWakesVirtualRunUntilWithoutMovingTime)
{
    std::atomic<bool> done = false;
    auto farTimer = loop().scheduleTimer(100, Repeats::No, [] { });
    Thread::detach([&] {
        Thread::sleepFor(0.05);
        RunLoop::main().post([&] { done = true; });
    });
    // The background post ends the wait while the clock stays at 0, so the far timer due at 100 is
    // neither reached nor fired.
    EXPECT_TRUE(loop().runUntil([&] { return done.load(); }, 30));
    EXPECT_DOUBLE_EQ(loop().now(), 0);
    EXPECT_TRUE(farTimer.isValid());
}

TEST_F(RunLoopTest, VirtualRunUntilRunsTimersAndGivesUpAtTheTimeout)
{
    bool flag = false;
    auto timer = loop().scheduleTimer(4, Repeats::No, [&] { flag = true; });
    // The timeout moves virtual time to 3 without firing the timer due at 4. The second call
    // reaches 4 and fires it.
    EXPECT_FALSE(loop().runUntil([&] { return flag; }, 3));
    EXPECT_DOUBLE_EQ(loop().now(), 3);
    EXPECT_TRUE(loop().runUntil([&] { return flag; }, 3));
    EXPECT_DOUBLE_EQ(loop().now(), 4);
}

TEST_F(RunLoopTest, PostAndWaitRunsOnTheMainThreadBeforeReturning)
{
    std::atomic<bool> returned = false;
    std::atomic<bool> ranOnMain = false;
    Thread::detach([&] {
        // postAndWait called from a background thread returns only after the main thread has run
        // the work.
        RunLoop::main().postAndWait([&] { ranOnMain = RunLoop::isMainThread(); });
        returned = true;
    });
    EXPECT_TRUE(loop().runUntil([&] { return returned.load(); }, 30));
    EXPECT_TRUE(ranOnMain);

    bool inline_ = false;
    loop().postAndWait([&] { inline_ = true; });
    EXPECT_TRUE(inline_) << "on the main thread postAndWait runs at once";
}

TEST_F(RunLoopTest, ResetReleasesAWaitingPostAndWaitAndDropsEverything)
{
    std::atomic<bool> ran = false;
    auto timer = loop().scheduleTimer(1, Repeats::Yes, [] { });
    loop().performAfterDelay(this, 1, [&] { ran = true; });
    loop().setClockMode(ClockMode::Real);
    Thread::detach([&] { RunLoop::main().postAndWait([&] { ran = true; }); });
    // Waits until the background call is queued, so the reset below has a blocked postAndWait to
    // release.
    while (!loop().hasPendingPosts())
        Thread::sleepFor(0.001);

    // Reset returns the waiting call unrun, drops the timer and delayed call, and puts the clock
    // back to Virtual at 0.
    loop().reset();
    EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(timer.isValid());
    EXPECT_EQ(loop().clockMode(), ClockMode::Virtual);
    EXPECT_DOUBLE_EQ(loop().now(), 0);
    loop().runFor(5);
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, RealClockRunForWaitsAndRunsTimersAsTheyComeDue)
{
    loop().setClockMode(ClockMode::Real);
    auto start = std::chrono::steady_clock::now();
    double clockStart = loop().now();
    auto timer = loop().scheduleTimer(0.05, Repeats::No, record("timer"));
    loop().runFor(0.2);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_GE(elapsed, 0.2);
    EXPECT_LT(elapsed, 5);
    EXPECT_GE(loop().now() - clockStart, 0.2);
}

TEST_F(RunLoopTest, RealClockRunUntilWakesOnAPostFromAnUncountedThread)
{
    loop().setClockMode(ClockMode::Real);
    std::atomic<bool> done = false;
    // Started as a plain std::thread, not through Thread, so only the post itself can end the
    // wait.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RunLoop::main().post([&] { done = true; });
    });
    EXPECT_TRUE(loop().runUntil([&] { return done.load(); }, 30));
    worker.join();
    // The wait ends on the post, long before the 30-second timeout.
    EXPECT_LT(loop().now(), 30);
}

TEST_F(RunLoopTest, SwitchingClocksKeepsTimeContinuous)
{
    loop().runFor(5);
    // The real clock starts from the virtual 5 rather than from zero, and going back to Virtual
    // freezes time where it stands.
    loop().setClockMode(ClockMode::Real);
    EXPECT_GE(loop().now(), 5);
    EXPECT_LT(loop().now(), 10);
    loop().setClockMode(ClockMode::Virtual);
    double frozen = loop().now();
    Thread::sleepFor(0.01);
    EXPECT_EQ(loop().now(), frozen);
}

TEST_F(RunLoopTest, OnlyTheAdoptedThreadIsMain)
{
    EXPECT_TRUE(RunLoop::isMainThread());
    std::atomic<bool> backgroundIsMain = true;
    Thread::detach([&] { backgroundIsMain = RunLoop::isMainThread(); });
    EXPECT_TRUE(Thread::waitForIdle(support::waitCeiling));
    EXPECT_FALSE(backgroundIsMain);
}

TEST_F(RunLoopTest, ThrowingCallbackTerminates)
{
    // The threadsafe style runs the statement in a fresh process, which must adopt its own main
    // thread. An exception escaping a callback ends in std::terminate, whose message the regex
    // matches.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RunLoop::adoptCurrentThread();
            RunLoop::main().post([] { throw std::runtime_error("boom"); });
            RunLoop::main().runPending();
        },
        "terminate called");
}

}
