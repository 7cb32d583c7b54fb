#pragma once

#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"

#include <functional>
#include <memory>

namespace foundation {

enum class ClockMode { Real, Virtual };

// The main run loop: timers, delayed calls and the main queue, on a real or a virtual clock.
// With the virtual clock time moves only while the loop runs, so tests and scripted runs are deterministic.
// Callbacks run on the main thread, one at a time, never inline from the call that scheduled them; a callback
// that throws terminates the process.
class RunLoop {
    struct Key {
        explicit Key() = default;
    };

public:
    explicit RunLoop(Key);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The one main loop; the first thread to call this becomes the main thread unless one was adopted.
    static RunLoop& main();
    // Makes the calling thread the main thread (tests make their own thread the main one).
    static void adoptCurrentThread();
    // True on the main thread.
    static bool isMainThread();
    // Aborts in builds with assertions when called off the main thread.
    static void assertMainThread();

    // Switches clocks; now() continues from its current value. Any thread.
    void setClockMode(ClockMode mode);
    ClockMode clockMode() const;
    // Seconds on the loop's clock (virtual: 0 after reset). Any thread.
    double now() const;

    // Calls fn on the main thread after `seconds`, then every `seconds` after its due time when repeating.
    [[nodiscard]] Timer scheduleTimer(double seconds, Repeats repeats, std::function<void()> fn);
    // Calls fn once after `seconds` (a later loop turn even for 0); `target` only groups calls for cancelling.
    void performAfterDelay(const void* target, double seconds, std::function<void()> fn);
    // Cancels every pending delayed call made for `target`.
    void cancelPreviousPerformRequests(const void* target);

    // Queues fn for the main thread; any thread.
    void post(std::function<void()> fn);
    // From a background thread: posts fn and returns once it ran (or was dropped by reset); inline on the main thread.
    void postAndWait(std::function<void()> fn);
    // Main thread: runs posted work in order until the queue is empty, including work posted meanwhile.
    void runPending();
    // Main thread: runs the loop for `seconds` of its clock; virtual time jumps from one due timer to the next.
    void runFor(double seconds);
    // Main thread: runs the loop until `predicate` holds (true) or `timeoutSeconds` of its clock pass (false).
    // With the virtual clock, while PendingWork is held (detached threads, page loads), it waits for its posts in
    // real time (at most timeoutSeconds) before moving virtual time on.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);

    // True when posted work waits. Any thread.
    bool hasPendingPosts() const;
    // Wakes the loop if it is waiting so that it re-checks its conditions. Any thread.
    void wakeUp();

    // Main thread: makes the loop drive `source` (not owned; nullptr for none) while it runs and waits, on either
    // clock. runPending() alone never runs it.
    void setSource(RunLoopSource* source);

    // For tests: drops every timer, delayed call and post; virtual clock at 0.
    void reset();

private:
    friend class Timer;
    friend class Thread;
    struct Impl;

    // Waits at most `seconds` of real time until wakeUp(), a post, or `ready` (checked under the loop's lock).
    void waitForWakeUp(double seconds, const std::function<bool()>& ready);

    void cancel(detail::ScheduledCall& call);
    bool isScheduled(const detail::ScheduledCall& call) const;
    bool fireNextDue(double limit);
    // Runs the source's ready events, if there is a source; true when any ran.
    bool dispatchSource();
    bool runUntilVirtual(const std::function<bool()>& predicate, double timeoutSeconds);
    bool runUntilReal(const std::function<bool()>& predicate, double timeoutSeconds);

    std::unique_ptr<Impl> m_impl;
};

}
