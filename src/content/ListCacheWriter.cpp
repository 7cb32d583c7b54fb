/*
 * Keeps one background drain per burst of writes. write() queues under the mutex and starts a
 * thread only when none runs, drain() writes jobs in queue order with the lock released, and
 * waitUntilWritten() sleeps until pending() finds the path neither queued nor being written.
 */
#include "content/ListCacheWriter.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Thread.h"

ListCacheWriter& ListCacheWriter::shared()
{
    static foundation::NoDestructor<ListCacheWriter> writer;
    return writer.get();
}

void ListCacheWriter::write(std::filesystem::path path, foundation::Dictionary roots)
{
    std::lock_guard lock(m_mutex);
    m_jobs.push_back({ std::move(path), std::move(roots) });
    // The running drain takes this job, because it rechecks the queue under the lock before
    // clearing m_running.
    if (m_running)
        return;
    m_running = true;
    // A counted thread, so that waiting for background work also waits for the cache.
    foundation::Thread::detach([this] { drain(); });
}

void ListCacheWriter::drain()
{
    std::unique_lock lock(m_mutex);
    while (!m_jobs.empty()) {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_writing = job.path;
        // Unlocked for the disk write, while m_writing keeps the path visible to pending().
        lock.unlock();
        if (!foundation::KeyedArchive::write(job.roots, job.path))
            foundation::Log::log("cannot write the list cache ", job.path.filename().string());
        lock.lock();
        m_writing.clear();
        m_written.notify_all();
    }
    m_running = false;
}

// Callers must hold m_mutex.
bool ListCacheWriter::pending(const std::filesystem::path& path) const
{
    if (m_writing == path)
        return true;
    for (const auto& job : m_jobs) {
        if (job.path == path)
            return true;
    }
    return false;
}

void ListCacheWriter::waitUntilWritten(const std::filesystem::path& path)
{
    std::unique_lock lock(m_mutex);
    m_written.wait(lock, [&] { return !pending(path); });
}
