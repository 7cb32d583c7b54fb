#pragma once

// Platform-internal: the easy handles behind net::HttpClient.

#include "platform/net/CurlHandle.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

namespace net {

// Idle libcurl easy handles kept for reuse, so that each keeps its live connections (and the TLS sessions
// and name lookups it made) for the next transfer instead of opening a new one. A handle is lent to one
// transfer at a time, on whichever thread asks; the handles share name lookups and TLS sessions under locks.
// The connection cache itself stays per handle, as libcurl does not support sharing it between threads.
class CurlHandlePool {
public:
    struct Returner {
        void operator()(CurlHandle* handle) const;
    };
    // A lent handle; it goes back to the pool when released, holding nothing of the transfer it served.
    using Lease = std::unique_ptr<CurlHandle, Returner>;

    // The process's pool; never destroyed, so transfers still running at exit find it alive.
    static CurlHandlePool& shared();

    // A handle with the shared lookups and sessions set; empty when libcurl cannot make one.
    Lease lend();

    // Use shared(); a second pool would only split the connections.
    CurlHandlePool();

private:
    void giveBack(CurlHandle* handle);

    // More idle handles than transfers ever run at once would only hold sockets open.
    static constexpr std::size_t maximumIdle = 8;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<CurlHandle>> m_idle;
    CURLSH* m_share = nullptr;
    std::mutex m_shareLocks[CURL_LOCK_DATA_LAST];
};

}
