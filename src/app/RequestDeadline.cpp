/*
 * Fixes an end time on the steady clock when built, from RequestTimeout's seconds, and reports the
 * seconds left until it.
 */
#include "app/RequestDeadline.h"

#include "app/RequestTimeout.h"

#include <algorithm>

namespace {

constexpr double leastSeconds = 0.001;

}

RequestDeadline::RequestDeadline(double seconds)
    : m_end(std::chrono::steady_clock::now()
          + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)))
{
}

RequestDeadline RequestDeadline::standard() { return RequestDeadline(RequestTimeout::standard()); }

RequestDeadline RequestDeadline::launch() { return RequestDeadline(RequestTimeout::launch()); }

double RequestDeadline::remaining() const
{
    const std::chrono::duration<double> left = m_end - std::chrono::steady_clock::now();
    // Once the end has passed, left is negative, for example -2.0, and 0.001 is returned instead.
    return std::max(left.count(), leastSeconds);
}
