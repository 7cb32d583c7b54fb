#include "shell/DemoServer.h"

#include "shell/DemoContent.h"

#include <httplib.h>

#include <map>

namespace shell {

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
    if (m_server.isServing())
        return true;
    if (!m_server.bind())
        return false;
    m_content = std::make_unique<DemoContent>(m_folder, host());
    m_server.serve([this](const httplib::Request& request, httplib::Response& response) {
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
    });
    return true;
}

void DemoServer::stop()
{
    m_server.stop();
}

int DemoServer::port() const
{
    return m_server.port();
}

std::string DemoServer::host() const
{
    return "127.0.0.1:" + std::to_string(port());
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
