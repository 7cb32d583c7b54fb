/*
 * Binds a TCP socket to a system-chosen loopback port without listening on it, so connections are
 * refused while the object holds the port. The chosen port number is read back after binding.
 */
#include "support/ClosedPort.h"

#include <cassert>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

ClosedPort::ClosedPort()
    : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
{
    assert(m_socket >= 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reports.
    address.sin_port = 0;
    // [[maybe_unused]] keeps builds that drop assert from warning that the result is unused.
    [[maybe_unused]] const int bound = ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    assert(bound == 0);
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    // ntohs turns the port from network byte order into a plain number.
    m_port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    ::close(m_socket);
}

std::string ClosedPort::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

}
