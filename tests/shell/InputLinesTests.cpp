#include "shell/InputLines.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <streambuf>
#include <thread>

using shell::InputLines;

namespace {

// Input that arrives when the test hands it over, piece by piece, and ends when the test says so.
class HeldInput : public std::streambuf {
public:
    void give(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_pieces.push_back(std::move(text));
        m_changed.notify_all();
    }

    void end()
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

    // True once the reader has been told the input ended.
    bool waitUntilEndRead()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::duration<double>(support::waitCeiling), [this] { return m_endRead; });
    }

protected:
    int_type underflow() override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_ended; });
        if (m_pieces.empty()) {
            m_endRead = true;
            m_changed.notify_all();
            return traits_type::eof();
        }
        m_current = std::move(m_pieces.front());
        m_pieces.pop_front();
        setg(m_current.data(), m_current.data(), m_current.data() + m_current.size());
        return traits_type::to_int_type(m_current.front());
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_pieces;
    std::string m_current;
    bool m_ended = false;
    bool m_endRead = false;
};

// The reader threads are detached and keep their stream to the end of the input, so the streams stay for the
// whole test program.
struct HeldStream {
    HeldInput buffer;
    std::istream stream { &buffer };
};

TEST(InputLinesTests, LinesComeWholeAndInOrderThenNothing)
{
    static HeldStream input;
    InputLines lines(foundation::ClockMode::Virtual, input.stream);
    input.buffer.give("settle\ntap 1");
    EXPECT_EQ(lines.next(), "settle");
    input.buffer.give("0 20\n\nquit\n");
    EXPECT_EQ(lines.next(), "tap 10 20");
    EXPECT_EQ(lines.next(), "");
    EXPECT_EQ(lines.next(), "quit");
    input.buffer.end();
    EXPECT_EQ(lines.next(), std::nullopt);
    EXPECT_EQ(lines.next(), std::nullopt);
}

TEST(InputLinesTests, TheInputMayEndAfterTheLinesAreGone)
{
    // As when a script piped into the program closes its end while the program quits.
    static HeldStream input;
    {
        InputLines lines(foundation::ClockMode::Virtual, input.stream);
        input.buffer.give("quit\n");
        EXPECT_EQ(lines.next(), "quit");
    }
    input.buffer.end();
    ASSERT_TRUE(input.buffer.waitUntilEndRead());
    // The reader's last steps after the end; with the sanitizers a reader touching what is gone stops the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}
