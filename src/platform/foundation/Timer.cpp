/*
 * Each handle holds a shared ScheduledCall that the main run loop cancels on invalidate(),
 * destruction or move assignment, and isValid() asks the loop whether it is still scheduled.
 */
#include "platform/foundation/Timer.h"

#include "platform/foundation/RunLoop.h"

namespace foundation {

Timer::Timer(std::shared_ptr<detail::ScheduledCall> call)
    : m_call(std::move(call))
{
}

Timer& Timer::operator=(Timer&& other) noexcept
{
    if (this != &other) {
        invalidate();
        m_call = std::move(other.m_call);
    }
    return *this;
}

Timer::~Timer()
{
    invalidate();
}

void Timer::invalidate()
{
    if (m_call)
        RunLoop::main().cancel(*m_call);
}

bool Timer::isValid() const
{
    return m_call && RunLoop::main().isScheduled(*m_call);
}

}
