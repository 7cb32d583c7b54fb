/*
 * Counts the PendingWork objects held across the process in one atomic counter. Each object adds
 * one when constructed and takes it off once, on release or on destruction. A move passes the hold
 * along without touching the count.
 */
#include "platform/foundation/PendingWork.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <utility>

namespace foundation {

namespace {

std::atomic<int> s_count { 0 };

}

PendingWork::PendingWork() { ++s_count; }

PendingWork::~PendingWork() { release(); }

PendingWork::PendingWork(PendingWork&& other) noexcept
    : m_held(std::exchange(other.m_held, false))
{
}

PendingWork& PendingWork::operator=(PendingWork&& other) noexcept
{
    if (this != &other) {
        release();
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void PendingWork::release()
{
    // The exchange makes a second release, or the release of a moved-from object, do nothing.
    if (!std::exchange(m_held, false))
        return;
    --s_count;
    // Wakes the main loop so that a wait there re-checks the count.
    RunLoop::main().wakeUp();
}

int PendingWork::count() { return s_count.load(); }

}
