/*
 * Sends log messages through one process-wide state: a mutex and an optional sink. write holds the
 * lock while it hands the text to the sink, or formats a line with local time and process id and
 * writes it to standard error in a single fwrite. LogCapture installs itself as the sink for its
 * lifetime.
 */
#include "platform/foundation/Log.h"

#include "platform/foundation/NoDestructor.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace foundation {

namespace {

struct LogState {
    std::mutex mutex;
    std::function<void(std::string_view)> sink;
};

LogState& state()
{
    static NoDestructor<LogState> instance;
    return instance.get();
}

std::string timestamp()
{
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is the milliseconds within the current second, appended after the seconds.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}

}

void Log::write(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    auto& log = state();
    std::lock_guard lock(log.mutex);
    if (log.sink) {
        log.sink(text);
        return;
    }
    std::string line = timestamp() + " portal[" + std::to_string(::getpid()) + "] ";
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Log::setSink(std::function<void(std::string_view)> sink)
{
    auto& log = state();
    // `previous` is declared before the lock, so it is destroyed after the lock is released and
    // the old sink's destructor never runs under the log's mutex.
    std::function<void(std::string_view)> previous;
    std::lock_guard lock(log.mutex);
    previous = std::exchange(log.sink, std::move(sink));
}

LogCapture::LogCapture()
{
    // The sink captures `this`, so the destructor must uninstall it. It runs under the log's mutex
    // and then takes m_mutex, always in that order.
    Log::setSink([this](std::string_view line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    });
}

LogCapture::~LogCapture()
{
    Log::setSink({});
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(std::string_view fragment) const
{
    std::lock_guard lock(m_mutex);
    for (auto& line : m_lines) {
        if (line.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

}
