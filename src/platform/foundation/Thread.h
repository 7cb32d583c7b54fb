#pragma once

#include <functional>

namespace foundation {

// Real background threads, counted so that tests and the shell can wait for background work to finish.
class Thread {
public:
    // Runs fn on a new detached thread and returns at once; fn counts in runningCount() until it returns.
    static void detach(std::function<void()> fn);
    // Runs fn in the background, as work sent to a global queue; same contract as detach().
    static void global(std::function<void()> fn);
    // Any thread but a detached one: waits, at most timeoutSeconds, until no detached thread runs, running nothing
    // meanwhile; true when none does.
    static bool waitUntilNoneRuns(double timeoutSeconds);
    // How many detached threads are running now. Any thread.
    static int runningCount();
    // Main thread: waits, in real time and at most timeoutSeconds, until no detached thread runs, no other
    // PendingWork is held and the main queue is empty, running posted work (and the loop's source) meanwhile;
    // true when that state was reached.
    static bool waitForIdle(double timeoutSeconds);
    // Blocks the calling thread for `seconds` of real time.
    static void sleepFor(double seconds);
};

}
