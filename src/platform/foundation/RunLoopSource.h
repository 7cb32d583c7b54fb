#pragma once

namespace foundation {

// An event loop of a library (the web engine's) that the main run loop drives: it runs what is ready on every
// turn of the loop and waits inside it when the loop waits, so that the library's events and the loop's own
// timers and posts interleave on the main thread. Main thread, except wake().
class RunLoopSource {
public:
    virtual ~RunLoopSource() = default;

    // Runs the events that are ready without blocking; true when any ran.
    virtual bool dispatchReady() = 0;
    // Blocks at most `seconds` of real time until an event or wake(), then runs what is ready.
    virtual void waitAndDispatch(double seconds) = 0;
    // Any thread: makes the current or the next waitAndDispatch return at once.
    virtual void wake() = 0;
};

}
