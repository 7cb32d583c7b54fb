#pragma once

#include "platform/foundation/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace shell {

// Lines of an input stream read on a thread of its own, so that on the real clock the main run loop keeps
// running (timers, posted work) while nobody types. The thread is no counted background thread: settle never
// waits for it. It shares the lines with this object and may outlive it, still waiting for input when the run
// ends; the stream must live as long as the process (standard input does).
class InputLines {
public:
    InputLines(foundation::ClockMode clock, std::istream& input);

    // The next line, waiting for it (on the real clock running the main run loop meanwhile); nothing once the
    // input has ended. Main thread.
    std::optional<std::string> next();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::string> lines;
        bool ended = false;
    };

    foundation::ClockMode m_clock;
    std::shared_ptr<State> m_state;
};

}
