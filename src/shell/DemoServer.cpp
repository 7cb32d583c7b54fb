/*
 * Runs the demo folder's HTTP server. start() loads the module, binds a port, builds the
 * DemoContent that answers requests, and then serves. Each request's target is logged under
 * m_mutex on the server thread before DemoContent answers it. port() and host() only name a real
 * port after start() has bound one.
 */
#include "shell/DemoServer.h"

#include "shell/DemoContent.h"


namespace shell {

DemoServer::DemoServer(std::filesystem::path demoFolder)
    : m_folder(std::move(demoFolder))
{
}

DemoServer::~DemoServer()
{
    // Stops the server thread before any member is destroyed, because the handler reaches
    // m_content and m_mutex through this.
    stop();
}

bool DemoServer::start()
{
    // Calling start() while already serving does nothing and succeeds.
    if (m_server && m_server->isServing())
        return true;
    // The module server is made only once; after stop(), start() binds that same server again.
    if (!m_server)
        m_server = DemoHttpServer::load(m_error);
    if (!m_server)
        return false;
    if (!m_server->bind()) {
        m_error = "the demo server found no free port";
        return false;
    }
    m_content = std::make_unique<DemoContent>(m_folder, host());
    m_server->serve([this](const DemoHttpRequest& request) {
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request.target);
        }
        // The lock covers only the log, so a request can be answered while requests() reads the
        // log.
        return m_content->answer(request.path, request.fields, request.files);
    });
    return true;
}

void DemoServer::stop()
{
    if (m_server)
        m_server->stop();
}

int DemoServer::port() const
{
    return m_server ? m_server->port() : -1;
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
