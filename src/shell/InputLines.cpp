/*
 * Hands lines of a stream to the main thread one at a time. A detached reader thread appends each
 * line to the shared State and wakes both State's condition variable and the main run loop. next()
 * takes lines off the front of that queue. Once the stream ends, ended is set and next() answers
 * nothing after draining what is left.
 */
#include "shell/InputLines.h"

#include <thread>

namespace shell {

InputLines::InputLines(foundation::ClockMode clock, std::istream& input)
    : m_clock(clock)
    , m_state(std::make_shared<State>())
{
    // The thread holds its own reference to State and the stream, so it can run on after this
    // object is destroyed.
    std::thread([state = m_state, &input] {
        std::string line;
        while (std::getline(input, line)) {
            std::lock_guard lock(state->mutex);
            state->lines.push_back(line);
            state->changed.notify_all();
            // Both waiters are woken: the condition variable for next() on a blocking wait, and
            // the run loop for next() on the real clock.
            foundation::RunLoop::main().wakeUp();
        }
        std::lock_guard lock(state->mutex);
        // ended is set only after the last line, so next() still returns every queued line before
        // answering nothing.
        state->ended = true;
        state->changed.notify_all();
        foundation::RunLoop::main().wakeUp();
    }).detach();
}

std::optional<std::string> InputLines::next()
{
    State& state = *m_state;
    const auto ready = [&state] { return !state.lines.empty() || state.ended; };
    if (m_clock == foundation::ClockMode::Real) {
        // On the real clock the main run loop keeps running until a line or the end arrives,
        // retrying whenever runUntil returns with its 3600 limit reached.
        while (!foundation::RunLoop::main().runUntil([&] { std::lock_guard lock(state.mutex); return ready(); }, 3600)) { }
    }
    std::unique_lock lock(state.mutex);
    // On the real clock the state is already ready here; on any other clock this blocks without
    // running the loop.
    state.changed.wait(lock, ready);
    if (state.lines.empty())
        return std::nullopt;
    std::string line = std::move(state.lines.front());
    state.lines.pop_front();
    return line;
}

}
