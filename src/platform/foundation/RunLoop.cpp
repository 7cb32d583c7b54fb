/*
 * Runs the main thread's loop. It keeps a FIFO of posted closures and a schedule of timed calls,
 * ordered by due time and then by scheduling order; both sit under one mutex in Impl. Each turn of
 * runFor or runUntil dispatches the optional RunLoopSource, drains the posts, then fires one due
 * call outside the lock before it waits or advances time. Time comes either from a steady real
 * clock or from a virtual clock that jumps straight to the next due call. Calls are shared with
 * the Timer handles that cancel them.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/Thread.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace foundation {

namespace detail {

struct ScheduledCall {
    std::function<void()> fn;
    // Seconds on the loop's own clock, as now() reports it.
    double due = 0;
    double interval = 0;
    bool repeats = false;
    bool delayedCall = false;
    const void* target = nullptr;
    // True only while the call sits in the schedule, under the key (due, order).
    bool scheduled = false;
    // Breaks ties between calls due at the same moment, so they fire in the order they were
    // scheduled.
    std::uint64_t order = 0;
};

}

namespace {

using Clock = std::chrono::steady_clock;
using ScheduleKey = std::pair<double, std::uint64_t>;

// Keeps a repeating timer from spinning the loop when asked for a zero interval.
constexpr double minimumRepeatInterval = 1e-4;

// Empty until main() is first called; the first caller becomes the main thread.
std::atomic<std::thread::id> s_mainThread {};

// A throwing callback is a programmer error: noexcept turns it into termination instead of a silent catch.
void callOrTerminate(const std::function<void()>& fn) noexcept
{
    if (fn)
        fn();
}

Clock::duration toDuration(double seconds)
{
    // Negative seconds become zero, so a deadline already past means no wait.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

}

struct RunLoop::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake;
    // Bumped on every notify so that a waiter can tell a real wake-up from a spurious one.
    std::uint64_t wakeGeneration = 0;
    ClockMode mode = ClockMode::Real;
    // Advanced by firing due calls and at the end of runFor and of a virtual runUntil; reset puts
    // it back to 0.
    double virtualNow = 0;
    Clock::time_point realOrigin = Clock::now();
    std::uint64_t nextOrder = 0;
    std::map<ScheduleKey, std::shared_ptr<detail::ScheduledCall>> schedule;
    std::deque<std::function<void()>> posts;
    std::atomic<RunLoopSource*> source { nullptr };

    double nowLocked() const
    {
        if (mode == ClockMode::Virtual)
            return virtualNow;
        // Real time counts from realOrigin, which setClockMode moves so that now() does not jump
        // on a switch.
        return std::chrono::duration<double>(Clock::now() - realOrigin).count();
    }

    void insertLocked(const std::shared_ptr<detail::ScheduledCall>& call, double due)
    {
        call->due = due;
        call->order = nextOrder++;
        call->scheduled = true;
        schedule.emplace(ScheduleKey { due, call->order }, call);
    }

    void notifyLocked()
    {
        ++wakeGeneration;
        wake.notify_all();
        // A source that is waiting in waitAndDispatch, without the lock, is woken through the
        // source as well.
        if (auto* current = source.load())
            current->wake();
    }

    // Waits for a wake-up until `deadline`; returns at once when posts are pending. With a source the wait
    // happens inside it (without the lock), so that its events run meanwhile; a notify wakes it.
    template<typename Ready>
    void waitLocked(std::unique_lock<std::mutex>& lock, Clock::time_point deadline, Ready ready)
    {
        if (auto* current = source.load()) {
            if (!posts.empty() || ready())
                return;
            double seconds = std::chrono::duration<double>(deadline - Clock::now()).count();
            lock.unlock();
            current->waitAndDispatch(std::max(0.0, seconds));
            lock.lock();
            return;
        }
        // Any notify after this point changes the generation and ends the wait.
        std::uint64_t seen = wakeGeneration;
        wake.wait_until(lock, deadline, [&] { return wakeGeneration != seen || !posts.empty() || ready(); });
    }
};

RunLoop::RunLoop(Key)
    : m_impl(std::make_unique<Impl>())
{
}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main()
{
    static NoDestructor<RunLoop> loop { Key {} };
    std::thread::id none {};
    // Succeeds only while no thread is recorded, so later callers never take over.
    s_mainThread.compare_exchange_strong(none, std::this_thread::get_id());
    return loop.get();
}

void RunLoop::adoptCurrentThread()
{
    main();
    // Unlike main(), this replaces whatever thread was recorded before.
    s_mainThread = std::this_thread::get_id();
}

bool RunLoop::isMainThread()
{
    return s_mainThread.load() == std::this_thread::get_id();
}

void RunLoop::assertMainThread()
{
    assert(isMainThread() && "must run on the main thread");
}

void RunLoop::setClockMode(ClockMode mode)
{
    std::lock_guard lock(m_impl->mutex);
    if (mode == m_impl->mode)
        return;
    // Example: switching from virtual at 5 s to real sets realOrigin 5 s in the past, so now()
    // keeps reading 5 and then counts on.
    double current = m_impl->nowLocked();
    if (mode == ClockMode::Real)
        m_impl->realOrigin = Clock::now() - toDuration(current);
    else
        m_impl->virtualNow = current;
    m_impl->mode = mode;
    m_impl->notifyLocked();
}

ClockMode RunLoop::clockMode() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->mode;
}

double RunLoop::now() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->nowLocked();
}

Timer RunLoop::scheduleTimer(double seconds, Repeats repeats, std::function<void()> fn)
{
    assert(fn);
    auto call = std::make_shared<detail::ScheduledCall>();
    call->fn = std::move(fn);
    call->repeats = repeats == Repeats::Yes;
    seconds = std::max(0.0, seconds);
    // Example: a repeating timer asked for 0 s repeats every 1e-4 s, while its first firing is
    // still due at once.
    call->interval = call->repeats ? std::max(seconds, minimumRepeatInterval) : seconds;
    std::lock_guard lock(m_impl->mutex);
    m_impl->insertLocked(call, m_impl->nowLocked() + seconds);
    m_impl->notifyLocked();
    return Timer(call);
}

void RunLoop::performAfterDelay(const void* target, double seconds, std::function<void()> fn)
{
    assert(fn);
    auto call = std::make_shared<detail::ScheduledCall>();
    call->fn = std::move(fn);
    call->delayedCall = true;
    call->target = target;
    std::lock_guard lock(m_impl->mutex);
    m_impl->insertLocked(call, m_impl->nowLocked() + std::max(0.0, seconds));
    m_impl->notifyLocked();
}

void RunLoop::cancelPreviousPerformRequests(const void* target)
{
    // Callbacks die outside the lock: their captures' destructors may call back into the loop.
    std::vector<std::function<void()>> cancelled;
    // Declared after cancelled, so the lock is released before the cancelled callbacks are
    // destroyed.
    std::lock_guard lock(m_impl->mutex);
    for (auto it = m_impl->schedule.begin(); it != m_impl->schedule.end();) {
        auto& call = *it->second;
        if (call.delayedCall && call.target == target) {
            call.scheduled = false;
            cancelled.push_back(std::move(call.fn));
            it = m_impl->schedule.erase(it);
        } else {
            ++it;
        }
    }
}

void RunLoop::cancel(detail::ScheduledCall& call)
{
    std::function<void()> dropped;
    std::lock_guard lock(m_impl->mutex);
    // The call is found by its exact key; a call that has already fired once or been cancelled is
    // skipped.
    if (call.scheduled)
        m_impl->schedule.erase(ScheduleKey { call.due, call.order });
    call.scheduled = false;
    // dropped is declared before the lock, so the callback is destroyed after the lock is
    // released.
    dropped = std::move(call.fn);
}

bool RunLoop::isScheduled(const detail::ScheduledCall& call) const
{
    std::lock_guard lock(m_impl->mutex);
    return call.scheduled;
}

void RunLoop::post(std::function<void()> fn)
{
    assert(fn);
    std::lock_guard lock(m_impl->mutex);
    m_impl->posts.push_back(std::move(fn));
    m_impl->notifyLocked();
}

namespace {

struct WaitState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// Owned only by the posted closure, so it signals the waiter whether the closure ran or was dropped.
struct FinishSignal {
    std::shared_ptr<WaitState> state;
    ~FinishSignal()
    {
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }
};

}

void RunLoop::postAndWait(std::function<void()> fn)
{
    if (isMainThread()) {
        // Posting from the main thread and then waiting would block the only thread that runs
        // posts, so the call runs inline.
        callOrTerminate(fn);
        return;
    }
    auto state = std::make_shared<WaitState>();
    {
        // The inner scope drops this function's reference, leaving the closure as the only owner
        // of the signal.
        auto signal = std::make_shared<FinishSignal>(FinishSignal { state });
        post([fn = std::move(fn), signal] { callOrTerminate(fn); });
    }
    std::unique_lock lock(state->mutex);
    // Returns once the closure has run, or has been destroyed without running, as reset does to
    // pending posts.
    state->done.wait(lock, [&] { return state->finished; });
}

void RunLoop::runPending()
{
    assertMainThread();
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(m_impl->mutex);
            if (m_impl->posts.empty())
                return;
            fn = std::move(m_impl->posts.front());
            m_impl->posts.pop_front();
        }
        // Called after the lock is released, so the closure may post; posts it adds are taken by
        // this same loop.
        callOrTerminate(fn);
    }
}

bool RunLoop::hasPendingPosts() const
{
    std::lock_guard lock(m_impl->mutex);
    return !m_impl->posts.empty();
}

bool RunLoop::fireNextDue(double limit)
{
    std::function<void()> fn;
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->schedule.begin();
        // The schedule's first entry is the earliest; nothing due after limit fires.
        if (it == m_impl->schedule.end() || it->first.first > limit)
            return false;
        auto call = it->second;
        m_impl->schedule.erase(it);
        if (m_impl->mode == ClockMode::Virtual)
            m_impl->virtualNow = std::max(m_impl->virtualNow, call->due);
        if (call->repeats) {
            // A repeating call keeps its function and is rescheduled before it runs, so a cancel
            // from inside the callback removes the next firing.
            fn = call->fn;
            double next = call->due + call->interval;
            double current = m_impl->nowLocked();
            // A real clock that fell behind skips the missed firings instead of bursting through them.
            if (next <= current)
                next += std::ceil((current - next) / call->interval + 1e-9) * call->interval;
            m_impl->insertLocked(call, next);
        } else {
            fn = std::move(call->fn);
            // Cleared so that a one-shot call holds no captures after it fires.
            call->fn = nullptr;
            call->scheduled = false;
        }
    }
    callOrTerminate(fn);
    return true;
}

void RunLoop::runFor(double seconds)
{
    assertMainThread();
    double end = now() + std::max(0.0, seconds);
    if (clockMode() == ClockMode::Virtual) {
        do {
            dispatchSource();
            runPending();
        } while (fireNextDue(end));
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->mode == ClockMode::Virtual)
            m_impl->virtualNow = std::max(m_impl->virtualNow, end);
        return;
    }
    // A predicate that never holds makes the real loop run for the full time.
    runUntilReal([] { return false; }, seconds);
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    assertMainThread();
    if (clockMode() == ClockMode::Virtual)
        return runUntilVirtual(predicate, timeoutSeconds);
    return runUntilReal(predicate, timeoutSeconds);
}

bool RunLoop::runUntilVirtual(const std::function<bool()>& predicate, double timeoutSeconds)
{
    double end = now() + std::max(0.0, timeoutSeconds);
    // A real-time limit on waiting for background work, since that work takes no virtual time.
    auto realEnd = Clock::now() + toDuration(timeoutSeconds);
    for (;;) {
        dispatchSource();
        runPending();
        if (predicate())
            return true;
        // Calls due now go first; only after that may virtual time move on.
        if (fireNextDue(now()))
            continue;
        // Background work takes no virtual time: give it the chance to post before time moves on.
        if (PendingWork::count() > 0 && Clock::now() < realEnd) {
            std::unique_lock lock(m_impl->mutex);
            m_impl->waitLocked(lock, realEnd, [] { return PendingWork::count() == 0; });
            continue;
        }
        // Jumps virtual time to the next call that is due before end.
        if (fireNextDue(end))
            continue;
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->mode == ClockMode::Virtual)
            m_impl->virtualNow = std::max(m_impl->virtualNow, end);
        break;
    }
    // A last drain and check, so a predicate met by the final firing still counts.
    runPending();
    return predicate();
}

bool RunLoop::runUntilReal(const std::function<bool()>& predicate, double timeoutSeconds)
{
    double end = now() + std::max(0.0, timeoutSeconds);
    for (;;) {
        dispatchSource();
        runPending();
        if (predicate())
            return true;
        if (fireNextDue(now()))
            continue;
        std::unique_lock lock(m_impl->mutex);
        double current = m_impl->nowLocked();
        if (current >= end)
            break;
        double until = end;
        if (!m_impl->schedule.empty())
            until = std::min(until, m_impl->schedule.begin()->first.first);
        m_impl->waitLocked(lock, Clock::now() + toDuration(until - current), [] { return false; });
    }
    runPending();
    return predicate();
}

void RunLoop::setSource(RunLoopSource* source)
{
    assertMainThread();
    // Stored atomically, since notifyLocked reads it from any thread.
    m_impl->source = source;
    wakeUp();
}

bool RunLoop::dispatchSource()
{
    auto* source = m_impl->source.load();
    return source && source->dispatchReady();
}

void RunLoop::wakeUp()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->notifyLocked();
}

void RunLoop::waitForWakeUp(double seconds, const std::function<bool()>& ready)
{
    std::unique_lock lock(m_impl->mutex);
    // Returns at once when posts are pending or the caller is already ready.
    if (!m_impl->posts.empty() || ready())
        return;
    m_impl->waitLocked(lock, Clock::now() + toDuration(seconds), ready);
}

void RunLoop::reset()
{
    // The dropped schedule, posts and callbacks are destroyed after the lock is released, since
    // their destructors may call back into the loop.
    std::map<ScheduleKey, std::shared_ptr<detail::ScheduledCall>> dropped;
    std::deque<std::function<void()>> droppedPosts;
    std::vector<std::function<void()>> droppedCallbacks;
    {
        std::lock_guard lock(m_impl->mutex);
        dropped.swap(m_impl->schedule);
        droppedPosts.swap(m_impl->posts);
        for (auto& [key, call] : dropped) {
            call->scheduled = false;
            droppedCallbacks.push_back(std::move(call->fn));
        }
        m_impl->virtualNow = 0;
        // After a reset the loop runs on a virtual clock that starts at 0.
        m_impl->mode = ClockMode::Virtual;
        m_impl->notifyLocked();
    }
}

}
