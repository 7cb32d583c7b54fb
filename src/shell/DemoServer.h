#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shell {

class DemoContent;

// Serves the demo folder over HTTP on 127.0.0.1 and a free port, on a thread of its own, until stopped or
// destroyed. It keeps a log of the addresses it was asked for ("/api/Json.aspx?type=app&id=1088").
class DemoServer {
public:
    explicit DemoServer(std::filesystem::path demoFolder);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // False when no port could be bound.
    bool start();
    void stop();

    int port() const { return m_port; }
    // "127.0.0.1:PORT".
    std::string host() const;
    // "http://127.0.0.1:PORT".
    std::string baseUrl() const;

    std::vector<std::string> requests() const;

private:
    struct Listener;

    std::filesystem::path m_folder;
    int m_port = -1;
    std::unique_ptr<DemoContent> m_content;
    std::unique_ptr<Listener> m_listener;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

}
