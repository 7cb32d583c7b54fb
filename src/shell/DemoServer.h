#pragma once

#include "shell/DemoHttpServer.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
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

    // False, with the reason in error(), when the HTTP module cannot be loaded or no port could be bound.
    bool start();
    const std::string& error() const { return m_error; }
    void stop();

    int port() const;
    // "127.0.0.1:PORT".
    std::string host() const;
    // "http://127.0.0.1:PORT".
    std::string baseUrl() const;

    std::vector<std::string> requests() const;

private:
    std::filesystem::path m_folder;
    std::unique_ptr<DemoContent> m_content;
    std::unique_ptr<DemoHttpServer> m_server;
    std::string m_error;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

}
