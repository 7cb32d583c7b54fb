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

void CurlHandlePool::Returner::operator()(CurlHandle* handle) const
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
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            // The most recently used handle is the likeliest to hold a connection that is still open.
            Lease handle(m_idle.back().release());
            m_idle.pop_back();
            return handle;
        }
    }
    return Lease(CurlHandle::create(m_share).release());
}

void CurlHandlePool::giveBack(CurlHandle* handle)
{
    std::unique_ptr<CurlHandle> owned(handle);
    // At once, so that an idle handle points at none of the finished transfer's buffers.
    if (!owned->finish())
        return;
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < maximumIdle)
        m_idle.push_back(std::move(owned));
}

}
