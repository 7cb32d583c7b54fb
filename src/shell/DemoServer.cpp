#include "shell/DemoServer.h"

#include "shell/DemoContent.h"

#include <httplib.h>

#include <atomic>
#include <chrono>

namespace shell {

struct DemoServer::Listener {
    httplib::Server server;
    std::atomic<bool> finished = false;
};

DemoServer::DemoServer(std::filesystem::path demoFolder)
    : m_folder(std::move(demoFolder))
{
}

DemoServer::~DemoServer()
{
    stop();
}

bool DemoServer::start()
{
    if (m_listener)
        return true;
    auto listener = std::make_unique<Listener>();
    const int port = listener->server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return false;
    m_port = port;
    m_content = std::make_unique<DemoContent>(m_folder, host());

    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request.target);
        }
        // Query fields first, then form fields; the first value of a name wins.
        std::map<std::string, std::string> fields;
        for (const auto& [name, value] : request.params)
            fields.emplace(name, value);
        const DemoContent::Reply reply = m_content->answer(request.path, fields);
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType);
    };
    // An idle kept-alive connection would hold stop() for the whole keep-alive time-out: one request each.
    listener->server.set_keep_alive_max_count(1);
    listener->server.Get(".*", handler);
    listener->server.Post(".*", handler);
    m_listener = std::move(listener);
    m_thread = std::thread([listener = m_listener.get()] {
        listener->server.listen_after_bind();
        listener->finished = true;
    });
    // A stop before the accept loop has begun would be lost.
    while (!m_listener->server.is_running() && !m_listener->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DemoServer::stop()
{
    if (!m_listener)
        return;
    m_listener->server.stop();
    if (m_thread.joinable())
        m_thread.join();
    m_listener.reset();
}

std::string DemoServer::host() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string DemoServer::baseUrl() const
{
    return "http://" + host();
}

std::vector<std::string> DemoServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

}
