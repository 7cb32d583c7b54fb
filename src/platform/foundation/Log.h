#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The process log. Lines go to standard error with a time stamp and the process id, or to the sink a test
// installed instead. Any thread; lines never interleave.
class Log {
public:
    // Logs one message (a trailing line break is dropped).
    static void write(std::string_view text);

    // Logs the parts joined as "%@" prints each of them: log("loaded ", 3, " rows") logs "loaded 3 rows".
    template<typename... Parts>
    static void log(const Parts&... parts)
    {
        std::string text;
        (text.append(describe(Value(parts))), ...);
        write(text);
    }

    // Sends every message (without time stamp) to `sink` instead of standard error; an empty sink restores
    // standard error. The sink is called under the log's lock, so it must not log.
    static void setSink(std::function<void(std::string_view)> sink);
};

// Collects the log's messages while it lives, restoring standard error afterwards. For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // True when some message contains `fragment`.
    bool contains(std::string_view fragment) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}
