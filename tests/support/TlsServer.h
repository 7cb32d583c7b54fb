#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
struct Request;
struct Response;
class SSLServer;
}

namespace support {

// An HTTPS server on 127.0.0.1 and a free port with a certificate of its own for that address, made afresh for
// each server: clients trust it only once given certificatePem(). Answers GET requests through one handler.
class TlsServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // One request a connection lets stopping never wait for a kept-alive client; a kept connection lets clients
    // reuse it, and costs up to a second at the stop.
    enum class Connections {
        OneRequestEach,
        Kept,
    };

    explicit TlsServer(Handler handler, Connections connections = Connections::OneRequestEach);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // False when no certificate could be made or no port bound.
    bool start();
    // "https://127.0.0.1:PORT" followed by the path.
    std::string url(const std::string& path) const;
    const std::string& certificatePem() const { return m_certificatePem; }

private:
    Handler m_handler;
    Connections m_connections;
    std::string m_certificatePem;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

}
