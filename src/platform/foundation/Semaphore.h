#pragma once

#include <condition_variable>
#include <mutex>

namespace foundation {

// A counting semaphore usable from any thread.
class Semaphore {
public:
    explicit Semaphore(int initialCount = 0);

    // Adds one to the count, waking one waiter.
    void signal();
    // Takes one from the count, blocking until it is positive.
    void wait();
    // Like wait() but gives up after `timeoutSeconds` of real time; true when one was taken.
    bool wait(double timeoutSeconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_available;
    int m_count;
};

}
