#pragma once
// A non-blocking IPv4 TCP connection for the framework's HTTP transfer, and the host-name
// lookup it polls. The lookup goes through an injectable resolver so tests can give unknown
// hosts and slow lookups without a network.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// An IPv4 address in network byte order.
using Ipv4Address = std::uint32_t;

// A dotted IPv4 address ("127.0.0.1"); false for anything else.
bool parse_ipv4(const std::string& text, Ipv4Address& address);

class HostLookup {
public:
    enum class State { pending, found, failed };
    virtual ~HostLookup() = default;
    // Never blocks; address is set when the state is found.
    virtual State poll(Ipv4Address& address) = 0;
};

class HostResolver {
public:
    virtual ~HostResolver() = default;
    virtual std::unique_ptr<HostLookup> start(const std::string& host) = 0;
};

// The resolver in use: the system's asynchronous lookup unless a test installed another
// (nullptr puts the system's back). The caller keeps an installed resolver alive.
HostResolver& host_resolver();
void set_host_resolver(HostResolver* resolver);

class TcpConnection {
public:
    TcpConnection() = default;
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Makes a non-blocking socket; false when none can be had.
    bool open();
    bool is_open() const { return descriptor_ >= 0; }
    void close();

    enum class ConnectStart { connected, in_progress, failed };
    ConnectStart start_connect(Ipv4Address address, int port);

    enum class Wait { ready, timeout, error };
    // Waits at most timeout_ms for the socket to become readable (read) and/or writable
    // (write); an error or hang-up of the socket is an error.
    Wait wait(bool read, bool write, int timeout_ms);

    // The bytes sent, or -1 on failure (0 when nothing could be sent now).
    long send(const char* data, std::size_t size);
    // The bytes received, 0 when the peer closed the connection, -1 on failure.
    long receive(char* buffer, std::size_t size);

private:
    int descriptor_ = -1;
};

}  // namespace platform
