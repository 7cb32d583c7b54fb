#pragma once

#include "platform/net/HttpHeaders.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace support {

// A bare HTTP/1.1 server on 127.0.0.1 that answers every request with the same 200 reply and counts the
// connections it accepted, so that tests and benchmarks can see whether clients keep connections alive.
// With ConnectionEnd::AfterEachReply it closes every connection right after a reply without announcing it,
// as a server whose idle time-out has passed does. With ConnectionEnd::AtTheNextRequest it answers one request per
// connection and closes the connection unanswered when a second one arrives, so that every reuse meets a connection
// that died under it.
class CountingHttpServer {
public:
    enum class ConnectionEnd {
        KeepAlive,
        AfterEachReply,
        AtTheNextRequest,
    };

    explicit CountingHttpServer(std::string body, ConnectionEnd end = ConnectionEnd::KeepAlive);
    ~CountingHttpServer();
    CountingHttpServer(const CountingHttpServer&) = delete;
    CountingHttpServer& operator=(const CountingHttpServer&) = delete;

    // Binds a free port and accepts on a thread of its own; false when no port could be bound.
    bool start();
    // Closes the port and every open connection, and waits for the connection threads.
    void stop();

    // Scripting, for tests that need a kept connection: at `path` (without the query) it answers `response`, a
    // whole HTTP response, after `delay` seconds. Set before start().
    void answer(const std::string& path, std::string response, double delay = 0);
    static std::string redirectTo(const std::string& location);

    // One request as received, kept only when recording was asked for (before start()).
    struct Request {
        std::string method;
        std::string target;
        net::HttpHeaders headers;
        std::string body;
    };
    void record() { m_recording = true; }
    std::vector<Request> received() const;

    // "http://127.0.0.1:PORT" followed by the path.
    std::string url(const std::string& path) const;
    std::size_t connections() const { return m_connections; }
    // Requests answered.
    std::size_t requests() const { return m_requests; }

private:
    void acceptLoop();
    void serve(int socket);
    // The reply to one whole request; records it when asked to.
    const std::string& replyTo(std::string_view request);

    struct Answer {
        std::string response;
        double delay = 0;
    };

    std::string m_reply;
    std::map<std::string, Answer> m_answers;
    bool m_recording = false;
    mutable std::mutex m_receivedMutex;
    std::vector<std::string> m_received;
    ConnectionEnd m_end;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<std::size_t> m_connections = 0;
    std::atomic<std::size_t> m_requests = 0;
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
};

}
