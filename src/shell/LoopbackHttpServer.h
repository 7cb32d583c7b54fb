#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace httplib {
struct Request;
struct Response;
}

namespace shell {

// An HTTP server on 127.0.0.1 and a free port that answers requests of every method through one handler, on a
// thread of its own, until stopped or destroyed. Each connection carries one request, so that stopping never
// waits for an idle kept-alive connection. Bodies over `largestBody` bytes are refused with 413 before they are
// read. It can be started again after a stop.
class LoopbackHttpServer {
public:
    static constexpr std::size_t largestBody = 16 * 1024 * 1024;

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Takes a free port (false when there is none); requests wait until serve().
    bool bind();
    // Answers through `handler` from now on; returns once the server accepts requests.
    void serve(Handler handler);
    void stop();

    bool isServing() const { return m_listener != nullptr && m_thread.joinable(); }
    // -1 before bind().
    int port() const { return m_port; }

private:
    struct Listener;

    int m_port = -1;
    std::unique_ptr<Listener> m_listener;
    std::thread m_thread;
};

}
