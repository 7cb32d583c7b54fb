#include "shell/LoopbackHttpServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

namespace shell {

struct LoopbackHttpServer::Listener {
    httplib::Server server;
    std::atomic<bool> finished = false;
};

namespace {

// Reads the body here instead of leaving it to the library, which refuses a multipart body whose closing
// delimiter has no line end after it: the phone sends its uploads that way, and every part is complete before it.
void readBody(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader,
    const LoopbackHttpServer::Handler& handler)
{
    httplib::Request read = request;
    if (request.is_multipart_form_data()) {
        auto current = read.files.end();
        const bool complete = reader(
            [&](const httplib::MultipartFormData& part) {
                current = read.files.emplace(part.name, part);
                return true;
            },
            [&](const char* data, std::size_t size) {
                if (current != read.files.end())
                    current->second.content.append(data, size);
                return true;
            });
        // Too large, or not multipart at all (no boundary, no part): refused as the library refuses it.
        if (!complete && (response.status == 413 || read.files.empty()))
            return;
    } else {
        if (!reader([&](const char* data, std::size_t size) {
                read.body.append(data, size);
                return true;
            }))
            return;
        if (request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
            if (read.body.size() > CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH) {
                response.status = 413;
                return;
            }
            httplib::detail::parse_query_text(read.body, read.params);
        }
    }
    response.status = 200;
    handler(read, response);
}

}

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

bool LoopbackHttpServer::bind()
{
    stop();
    auto listener = std::make_unique<Listener>();
    const int port = listener->server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return false;
    m_port = port;
    m_listener = std::move(listener);
    return true;
}

void LoopbackHttpServer::serve(Handler handler)
{
    if (!m_listener || m_thread.joinable())
        return;
    httplib::Server& server = m_listener->server;
    server.set_keep_alive_max_count(1);
    // A client may open a connection ahead of a request it never sends (a web engine does); stop() waits for
    // such idle connections, so do not let them linger.
    server.set_keep_alive_timeout(1);
    server.set_payload_max_length(largestBody);
    const std::string anyPath = ".*";
    const auto& answer = handler;
    const auto withBody = [handler](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader) { readBody(request, response, reader, handler); };
    server.Get(anyPath, answer);
    // The plain handlers take the requests without a body.
    server.Post(anyPath, withBody);
    server.Post(anyPath, answer);
    server.Put(anyPath, withBody);
    server.Put(anyPath, answer);
    server.Patch(anyPath, withBody);
    server.Patch(anyPath, answer);
    server.Delete(anyPath, answer);
    server.Options(anyPath, answer);
    // The socket already listens, so requests made before the loop runs simply wait in the backlog.
    m_thread = std::thread([listener = m_listener.get()] {
        listener->server.listen_after_bind();
        listener->finished = true;
    });
    // A stop before the accept loop has begun would be lost and leave stop() waiting for ever.
    while (!m_listener->server.is_running() && !m_listener->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackHttpServer::stop()
{
    if (!m_listener)
        return;
    m_listener->server.stop();
    if (m_thread.joinable())
        m_thread.join();
    m_listener.reset();
}

}
