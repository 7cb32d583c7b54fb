#pragma once

#include <chrono>

// The time left to the requests that one user action, or the launch, makes on the main thread. They share one
// limit, so that a chain of them holds the screen no longer than a single request may. Any thread.
class RequestDeadline {
public:
    // Ends RequestTimeout::standard() from now.
    static RequestDeadline standard();
    // Ends RequestTimeout::launch() from now.
    static RequestDeadline launch();

    // The time-out for the next request: the seconds left, at least a millisecond once none are, since the HTTP
    // client reads 0 as no limit.
    double remaining() const;

private:
    explicit RequestDeadline(double seconds);

    std::chrono::steady_clock::time_point m_end;
};
