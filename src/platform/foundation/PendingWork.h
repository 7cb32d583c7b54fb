#pragma once

namespace foundation {

// One piece of work under way outside the main queue (a detached thread, a page load in the web engine). While
// any is held, Thread::waitForIdle (settle) and a virtual-clock RunLoop::runUntil wait for it in real time.
// Made and dropped on any thread; dropping one wakes the main run loop.
class PendingWork {
public:
    PendingWork();
    ~PendingWork();
    PendingWork(PendingWork&& other) noexcept;
    PendingWork& operator=(PendingWork&& other) noexcept;
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;

    // Ends the work now instead of at destruction.
    void release();

    // How many are held now. Any thread.
    static int count();

private:
    bool m_held = true;
};

}
