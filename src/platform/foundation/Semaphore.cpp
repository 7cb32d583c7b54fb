/*
 * Counting semaphore built from a mutex, a condition variable and an integer count, which signal()
 * raises and the wait overloads lower.
 */
#include "platform/foundation/Semaphore.h"

#include <chrono>

namespace foundation {

Semaphore::Semaphore(int initialCount)
    : m_count(initialCount)
{
}

void Semaphore::signal()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
    m_available.notify_one();
}

void Semaphore::wait()
{
    std::unique_lock lock(m_mutex);
    m_available.wait(lock, [this] { return m_count > 0; });
    --m_count;
}

bool Semaphore::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_mutex);
    // A zero or negative timeout becomes zero, so the call then only checks whether the count is
    // already positive.
    auto timeout = std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0);
    // The predicate form of wait_for returns the predicate's value at timeout, so a signal
    // arriving just at the deadline is still taken.
    if (!m_available.wait_for(lock, timeout, [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

}
