#pragma once

#include "platform/foundation/Value.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>

// Writes list caches on a background thread, one at a time and in the order asked, so that no screen waits for
// the disk and the last page 1 asked for is the one that stands. Any thread.
class ListCacheWriter {
public:
    static ListCacheWriter& shared();

    // Queues an atomic write of the archive of `roots` to `path` and returns at once.
    void write(std::filesystem::path path, foundation::Dictionary roots);
    // Returns once no write of `path` is queued or running, so that a read sees the last one.
    void waitUntilWritten(const std::filesystem::path& path);

private:
    struct Job {
        std::filesystem::path path;
        foundation::Dictionary roots;
    };
    void drain();
    bool pending(const std::filesystem::path& path) const;

    std::mutex m_mutex;
    std::condition_variable m_written;
    std::deque<Job> m_jobs;
    // The path being written now; empty when idle.
    std::filesystem::path m_writing;
    bool m_running = false;
};
