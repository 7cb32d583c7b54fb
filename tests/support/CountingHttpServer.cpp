/*
 * Serves raw HTTP/1.1 on loopback with one accept thread and one thread per connection. acceptLoop
 * hands each socket to serve, which buffers bytes until a whole request is present, gets the
 * response from replyTo and then applies the ConnectionEnd rule. replyTo picks a scripted answer
 * by path or the fixed reply, and records the raw text that received parses later. m_mutex guards
 * the open sockets and threads that stop shuts down and joins.
 */
#include "support/CountingHttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

namespace {

// The value of Content-Length in a request head, 0 when there is none.
std::size_t contentLength(const std::string& head)
{
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto field = lower.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return 0;
    // 17 is the length of "\r\ncontent-length:", so parsing starts after the colon; strtoull skips
    // the spaces and stops at the CR, and a non-number gives 0.
    return std::strtoull(lower.c_str() + field + 17, nullptr, 10);
}

// Loops because send may take only part of the buffer; MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of a SIGPIPE.
bool sendAll(int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}

CountingHttpServer::CountingHttpServer(std::string body, ConnectionEnd end)
    : m_reply("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body)
    , m_end(end)
{
}

CountingHttpServer::~CountingHttpServer()
{
    stop();
}

bool CountingHttpServer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    // Port zero, left by the value-initialisation, lets the kernel choose a free port, which
    // getsockname then reads back.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void CountingHttpServer::stop()
{
    if (m_listener < 0)
        return;
    // Set before the shutdown so that the accept4 it wakes sees the flag and acceptLoop returns
    // instead of retrying.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptThread.join();
    ::close(m_listener);
    m_listener = -1;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
        // Joined after the lock is released, because each serve thread takes m_mutex as it ends
        // and would otherwise block forever.
        threads.swap(m_threads);
    }
    for (auto& thread : threads)
        thread.join();
}

void CountingHttpServer::answer(const std::string& path, std::string response, double delay)
{
    m_answers[path] = { std::move(response), delay };
}

std::string CountingHttpServer::redirectTo(const std::string& location)
{
    // Content-Length 0 tells a client on a kept connection that the reply is over without waiting
    // for a body.
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

std::vector<CountingHttpServer::Request> CountingHttpServer::received() const
{
    std::vector<std::string> raw;
    {
        std::lock_guard lock(m_receivedMutex);
        raw = m_received;
    }
    std::vector<Request> requests;
    for (const std::string& text : raw) {
        const auto headEnd = text.find("\r\n\r\n");
        std::istringstream head(text.substr(0, headEnd));
        Request request;
        std::string line;
        std::getline(head, line);
        std::istringstream(line) >> request.method >> request.target;
        while (std::getline(head, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const auto value = line.find_first_not_of(' ', colon + 1);
            request.headers.add(line.substr(0, colon), value == std::string::npos ? std::string() : line.substr(value));
        }
        request.body = text.substr(headEnd + 4);
        requests.push_back(std::move(request));
    }
    return requests;
}

const std::string& CountingHttpServer::replyTo(std::string_view request)
{
    if (m_recording) {
        std::lock_guard lock(m_receivedMutex);
        m_received.emplace_back(request);
    }
    if (m_answers.empty())
        return m_reply;
    // For "GET /a?b=1 HTTP/1.1", targetStart is 4 and pathEnd stops at the '?' at 6, so the key is
    // "/a".
    const auto targetStart = request.find(' ') + 1;
    const auto pathEnd = request.find_first_of(" ?", targetStart);
    const auto found = m_answers.find(std::string(request.substr(targetStart, pathEnd - targetStart)));
    if (found == m_answers.end())
        return m_reply;
    // Sleeps on this connection's thread only; the returned reference points into m_reply or
    // m_answers, which outlive the send.
    if (found->second.delay > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(found->second.delay));
    return found->second.response;
}

std::string CountingHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void CountingHttpServer::acceptLoop()
{
    while (!m_stopping) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (m_stopping)
                return;
            continue;
        }
        ++m_connections;
        // Registered under the lock so that stop, once it swaps the lists, shuts down and joins
        // every connection accepted so far.
        std::lock_guard lock(m_mutex);
        m_sockets.push_back(socket);
        m_threads.emplace_back([this, socket] { serve(socket); });
    }
}

void CountingHttpServer::serve(int socket)
{
    // Sends each small reply at once rather than holding it back for Nagle's algorithm.
    const int noDelay = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    std::string pending;
    bool answered = false;
    char buffer[16384];
    for (;;) {
        const auto headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            // Requests already buffered are answered before reading again; with the blank line at
            // 96 and Content-Length: 10, total is 96 + 4 + 10 = 110.
            const std::size_t total = headEnd + 4 + contentLength(pending.substr(0, headEnd + 2));
            if (pending.size() >= total) {
                // The second whole request on a connection closes it without any reply.
                if (m_end == ConnectionEnd::AtTheNextRequest && answered)
                    break;
                const std::string& reply = replyTo(std::string_view(pending).substr(0, total));
                pending.erase(0, total);
                answered = true;
                ++m_requests;
                // AfterEachReply closes right after the reply without sending Connection: close.
                if (!sendAll(socket, reply) || m_end == ConnectionEnd::AfterEachReply)
                    break;
                continue;
            }
        }
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    // The socket leaves m_sockets under the lock before closing, so stop never shuts down a
    // descriptor number already reused.
    std::lock_guard lock(m_mutex);
    std::erase(m_sockets, socket);
    ::close(socket);
}

}
