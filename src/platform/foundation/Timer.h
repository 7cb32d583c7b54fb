#pragma once

#include <memory>

namespace foundation {

enum class Repeats { No, Yes };

namespace detail {
struct ScheduledCall;
}

// A scheduled timer of the main run loop. Move-only; destroying the handle or calling invalidate()
// cancels the timer. Made by RunLoop::scheduleTimer.
class Timer {
public:
    Timer() = default;
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    // Cancels the timer; its callback will not run again. Safe to call from inside the callback.
    void invalidate();
    // True while the timer will still fire: scheduled and not invalidated, and a one-shot timer not yet fired.
    bool isValid() const;

private:
    friend class RunLoop;
    explicit Timer(std::shared_ptr<detail::ScheduledCall> call);

    std::shared_ptr<detail::ScheduledCall> m_call;
};

}
