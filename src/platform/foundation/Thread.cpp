/*
 * Runs callbacks on detached std::threads and keeps a process-wide count of the ones still
 * running, so other code can block until that count reaches zero. detach() raises the count before
 * the thread starts. Each thread lowers it under the ending mutex and then notifies, which is what
 * waitUntilNoneRuns() waits for. Each thread also holds a PendingWork token until after it stops
 * counting, so waitForIdle(), which pumps the main run loop, does not report idle while any token
 * is held.
 */
#include "platform/foundation/Thread.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace foundation {

namespace {

// Threads started by detach() and not yet finished: raised before the thread exists, lowered by
// stopCounting().
std::atomic<int> s_running { 0 };

struct Ending {
    std::mutex mutex;
    std::condition_variable ended;
};

Ending& ending()
{
    // Built on first use, so every thread that starts, ends or waits shares one mutex and
    // condition variable.
    static NoDestructor<Ending> e;
    return e.get();
}

// Under the mutex, so that a waiter cannot miss the last one.
void stopCounting()
{
    Ending& e = ending();
    {
        std::lock_guard lock(e.mutex);
        --s_running;
    }
    e.ended.notify_all();
}

void callOrTerminate(const std::function<void()>& fn) noexcept
{
    // Being noexcept, an exception escaping fn ends the process through std::terminate, so
    // stopCounting() is reached only after fn returns normally.
    fn();
}

}

void Thread::detach(std::function<void()> fn)
{
    assert(fn);
    // Counted before the thread starts, so a waiter that runs right after detach() returns already
    // sees it.
    ++s_running;
    try {
        std::thread([fn = std::move(fn), pending = PendingWork()]() mutable {
            // The closure's captures die before the thread stops counting, so settled tests see them released.
            {
                auto work = std::move(fn);
                callOrTerminate(work);
            }
            stopCounting();
            // Released after the count drops, so waitForIdle() still sees pending work until this
            // thread is no longer counted.
            pending.release();
        }).detach();
    } catch (...) {
        // The std::thread constructor threw and no thread started, so the count taken above is
        // given back before the error is passed on.
        stopCounting();
        throw;
    }
}

void Thread::global(std::function<void()> fn)
{
    detach(std::move(fn));
}

bool Thread::waitUntilNoneRuns(double timeoutSeconds)
{
    Ending& e = ending();
    std::unique_lock lock(e.mutex);
    return e.ended.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [] { return s_running.load() == 0; });
}

int Thread::runningCount()
{
    return s_running.load();
}

bool Thread::waitForIdle(double timeoutSeconds)
{
    auto& loop = RunLoop::main();
    RunLoop::assertMainThread();
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        loop.dispatchSource();
        loop.runPending();
        if (PendingWork::count() == 0 && !loop.hasPendingPosts())
            return true;
        auto remaining = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (remaining <= 0)
            return false;
        // Sleeps until the loop wakes, the remaining time runs out or no PendingWork is held, then
        // pumps the loop and checks again.
        loop.waitForWakeUp(remaining, [] { return PendingWork::count() == 0; });
    }
}

void Thread::sleepFor(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}
