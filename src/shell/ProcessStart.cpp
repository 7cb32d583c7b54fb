/*
 * Measures how long ago this process started, in milliseconds, and labels the answer with its
 * source. It prefers a start time handed in through PORTAL_EXEC_TIME, compared with the realtime
 * clock. Otherwise it uses the kernel's start time from /proc/self/stat, compared with the time
 * since boot.
 */
#include "shell/ProcessStart.h"

#include "platform/foundation/Sandbox.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace shell {

namespace {

double seconds(const timespec& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9; }

// Field 22 of /proc/self/stat: clock ticks from boot to the start of the process. The command name (field 2)
// may hold spaces and parentheses, so the fields are counted after its last ')'.
std::optional<double> kernelStartSinceBoot()
{
    const auto stat = foundation::Sandbox::readTextFile("/proc/self/stat");
    if (!stat)
        return std::nullopt;
    auto at = stat->rfind(')');
    if (at == std::string::npos)
        return std::nullopt;
    // Each step finds the space before the next field: ") " before field 3, and so on up to field 22.
    for (int field = 3; field <= 22; ++field) {
        at = stat->find(' ', at + 1);
        if (at == std::string::npos)
            return std::nullopt;
    }
    // from_chars stops at the space that ends field 22; with 12345 ticks and 100 ticks per second,
    // the start is 123.45 s after boot.
    unsigned long long ticks = 0;
    const char* begin = stat->data() + at + 1;
    const auto [rest, error] = std::from_chars(begin, stat->data() + stat->size(), ticks);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (error != std::errc() || rest == begin || perSecond <= 0)
        return std::nullopt;
    return static_cast<double>(ticks) / static_cast<double>(perSecond);
}

}

std::optional<double> ProcessStart::parseEpochSeconds(std::string_view text)
{
    // The first '.' or ',' splits the text: "1718700000.5" gives 1718700000 + 0.5 and "5," gives
    // 5, while ".5", "-3", "+5" and any non-digit after the point give nullopt.
    const auto point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    long long wholeSeconds = 0;
    const auto [wholeEnd, wholeError] = std::from_chars(whole.data(), whole.data() + whole.size(), wholeSeconds);
    if (whole.empty() || wholeError != std::errc() || wholeEnd != whole.data() + whole.size() || wholeSeconds < 0)
        return std::nullopt;
    double part = 0;
    double scale = 0.1;
    for (const char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        part += (c - '0') * scale;
        scale /= 10;
    }
    return static_cast<double>(wholeSeconds) + part;
}

std::optional<ProcessStart::Elapsed> ProcessStart::untilNow()
{
    if (const char* exec = std::getenv("PORTAL_EXEC_TIME")) {
        timespec now {};
        // An unparsable variable or a failed clock read falls through to the kernel source instead
        // of returning nothing.
        if (const auto start = parseEpochSeconds(exec); start && ::clock_gettime(CLOCK_REALTIME, &now) == 0)
            return Elapsed { (seconds(now) - *start) * 1000, "exec wrapper" };
    }
    timespec sinceBoot {};
    if (const auto start = kernelStartSinceBoot(); start && ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) == 0)
        return Elapsed { (seconds(sinceBoot) - *start) * 1000, "kernel start time" };
    return std::nullopt;
}

}
