#pragma once

#include <functional>

namespace foundation {

// The signals that end a process from outside (SIGINT from a terminal's Ctrl-C, SIGTERM, SIGHUP when the terminal
// goes) run the process's clean-ups first, so that it leaves no servers or files behind, and then end it as the
// signal would. A signal the program handles itself or ignores is left as it is.
class EndingSignals {
public:
    // Any thread: adds a clean-up, catching the signals from the first call on. On a signal the clean-ups run once,
    // the last added first, on the main run loop's thread or, when that thread does not come to it within a second
    // (a blocking wait), on a thread of their own: each must be safe on any thread. Clean-ups whose work already
    // happened do nothing.
    static void addCleanUp(std::function<void()> cleanUp);
    // Blocks the signals on the calling thread, and so in the threads and the processes it starts from now on: a
    // signal to the whole process group (a terminal's) does not end those processes before the clean-ups, which
    // end them. The process still hears the signals on a thread of its own.
    static void blockOnThisThread();
};

}
