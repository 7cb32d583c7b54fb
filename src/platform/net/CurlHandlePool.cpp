#include "platform/net/CurlHandlePool.h"

#include "platform/foundation/NoDestructor.h"

namespace net {

namespace {

void lockShared(CURL*, curl_lock_data data, curl_lock_access, void* pool)
{
    static_cast<std::mutex*>(pool)[data].lock();
}

void unlockShared(CURL*, curl_lock_data data, void* pool)
{
    static_cast<std::mutex*>(pool)[data].unlock();
}

}

void CurlHandlePool::Returner::operator()(CURL* handle) const
{
    CurlHandlePool::shared().giveBack(handle);
}

CurlHandlePool& CurlHandlePool::shared()
{
    static foundation::NoDestructor<CurlHandlePool> pool;
    return pool.get();
}

CurlHandlePool::CurlHandlePool()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Without the share object every handle still works on its own; it only loses the shared caches.
    CURLSH* share = curl_share_init();
    if (!share)
        return;
    if (curl_share_setopt(share, CURLSHOPT_USERDATA, static_cast<void*>(m_shareLocks)) != CURLSHE_OK
        || curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShared) != CURLSHE_OK
        || curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShared) != CURLSHE_OK
        || curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK
        || curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
        curl_share_cleanup(share);
        return;
    }
    m_share = share;
}

CurlHandlePool::Lease CurlHandlePool::lend()
{
    CURL* handle = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            // The most recently used handle is the likeliest to hold a connection that is still open.
            handle = m_idle.back();
            m_idle.pop_back();
        }
    }
    if (handle)
        return Lease(handle);
    if (!(handle = curl_easy_init()))
        return nullptr;
    // Set once: a handle keeps its share through curl_easy_reset.
    if (m_share && curl_easy_setopt(handle, CURLOPT_SHARE, m_share) != CURLE_OK) {
        curl_easy_cleanup(handle);
        return nullptr;
    }
    return Lease(handle);
}

void CurlHandlePool::giveBack(CURL* handle)
{
    // Back to the defaults at once, so that an idle handle points at none of the finished transfer's buffers.
    curl_easy_reset(handle);
    {
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < maximumIdle) {
            m_idle.push_back(handle);
            return;
        }
    }
    curl_easy_cleanup(handle);
}

}
