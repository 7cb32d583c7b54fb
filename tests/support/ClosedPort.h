#pragma once

#include <string>

namespace support {

// A loopback port that refuses connections for as long as this object lives: the port is bound but
// never listened on, so no other server can take it meanwhile.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT".
    std::string baseUrl() const;

private:
    int m_socket = -1;
    int m_port = 0;
};

}
