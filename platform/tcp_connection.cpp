/*
 * Looks up host names and runs a TCP connection over IPv4 without blocking the caller except
 * inside wait(). A lookup is started through the current resolver and then polled until it yields
 * an address. That address, already in network byte order, goes to start_connect() after open()
 * has made the socket. While a connect is in progress, wait() for writing tells how it ended;
 * afterwards it paces send() and receive().
 */
#include "platform/tcp_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <signal.h>

namespace platform {

bool parse_ipv4(const std::string& text, Ipv4Address& address) {
    in_addr parsed {};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    address = parsed.s_addr;
    return true;
}

namespace {

// One asynchronous lookup. The system's lookup thread and the owner each hold a share; the
// last one to let go frees it, so an owner that gives up during a slow lookup never frees
// memory the lookup still writes.
struct LookupRequest {
    std::string host;
    addrinfo hints {};
    gaicb request {};
    std::atomic<int> shares{2};

    void release() {
        // fetch_sub returns the count before the subtraction: the first of two holders sees 2 and
        // leaves, the second sees 1 and frees.
        if (shares.fetch_sub(1) != 1) return;
        if (request.ar_result) ::freeaddrinfo(request.ar_result);
        delete this;
    }
};

void lookup_finished(sigval value) { static_cast<LookupRequest*>(value.sival_ptr)->release(); }

class SystemLookup final : public HostLookup {
public:
    explicit SystemLookup(const std::string& host) : request_(new LookupRequest) {
        // The name and hints are stored in the request because the lookup reads them through
        // pointers after this constructor has returned.
        request_->host = host;
        request_->hints.ai_family = AF_INET;
        request_->hints.ai_socktype = SOCK_STREAM;
        request_->request.ar_name = request_->host.c_str();
        request_->request.ar_request = &request_->hints;
        sigevent notify {};
        notify.sigev_notify = SIGEV_THREAD;
        notify.sigev_value.sival_ptr = request_;
        notify.sigev_notify_function = &lookup_finished;
        gaicb* list[] = {&request_->request};
        if (::getaddrinfo_a(GAI_NOWAIT, list, 1, &notify) != 0) {
            started_ = false;
            // Without this the owner's release() would only bring the count from 2 to 1, and the
            // request would leak.
            request_->shares.store(1);  // no notification will come
        }
    }
    ~SystemLookup() override { request_->release(); }

    State poll(Ipv4Address& address) override {
        if (!started_) return State::failed;
        const int status = ::gai_error(&request_->request);
        if (status == EAI_INPROGRESS) return State::pending;
        if (status != 0) return State::failed;
        // Takes the first IPv4 entry; a result list without one counts as a failed lookup.
        for (const addrinfo* entry = request_->request.ar_result; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            return State::found;
        }
        return State::failed;
    }

private:
    LookupRequest* request_;
    bool started_ = true;
};

class SystemResolver final : public HostResolver {
public:
    std::unique_ptr<HostLookup> start(const std::string& host) override { return std::make_unique<SystemLookup>(host); }
};

SystemResolver g_system_resolver;
// Null selects the system resolver.
std::atomic<HostResolver*> g_resolver{nullptr};

}  // namespace

HostResolver& host_resolver() {
    HostResolver* installed = g_resolver.load();
    return installed ? *installed : g_system_resolver;
}

// Only the pointer is kept, so the resolver must outlive its use here; nullptr brings the system
// resolver back.
void set_host_resolver(HostResolver* resolver) { g_resolver.store(resolver); }

TcpConnection::~TcpConnection() { close(); }

bool TcpConnection::open() {
    close();
    descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return descriptor_ >= 0;
}

void TcpConnection::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // The -1 makes a second close() harmless and lets the other methods refuse a closed
    // connection.
    descriptor_ = -1;
}

TcpConnection::ConnectStart TcpConnection::start_connect(Ipv4Address address, int port) {
    if (descriptor_ < 0 || port < 0 || port > 65535) return ConnectStart::failed;
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    // Not passed through htonl, unlike the port through htons: the address is in network order
    // already.
    target.sin_addr.s_addr = address;
    int result;
    do {
        result = ::connect(descriptor_, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return ConnectStart::connected;
    return errno == EINPROGRESS ? ConnectStart::in_progress : ConnectStart::failed;
}

TcpConnection::Wait TcpConnection::wait(bool read, bool write, int timeout_ms) {
    if (descriptor_ < 0) return Wait::error;
    pollfd entry {};
    entry.fd = descriptor_;
    entry.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    const int count = ::poll(&entry, 1, timeout_ms);
    // An interrupted poll is reported as a timeout, so Wait::timeout can come before timeout_ms
    // has passed.
    if (count < 0) return errno == EINTR ? Wait::timeout : Wait::error;
    if (count == 0) return Wait::timeout;
    // A readable socket that the peer closed still has its last bytes to read: only an error
    // without readable data, or a hang-up while waiting to write, is a failure.
    if ((entry.revents & (POLLERR | POLLNVAL)) && !(read && (entry.revents & POLLIN))) return Wait::error;
    if ((entry.revents & POLLHUP) && !(read && (entry.revents & POLLIN))) return Wait::error;
    if (write && (entry.revents & POLLOUT)) {
        // A socket also turns writable when a connect fails, so the pending error decides whether
        // it really succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Wait::error;
    }
    return Wait::ready;
}

long TcpConnection::send(const char* data, std::size_t size) {
    if (descriptor_ < 0) return -1;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t sent = ::send(descriptor_, data, size, MSG_NOSIGNAL);
    // 0 means nothing was taken for now and the caller may try again; a positive result may be
    // less than size, leaving the rest to be sent.
    if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    return static_cast<long>(sent);
}

long TcpConnection::receive(char* buffer, std::size_t size) {
    if (descriptor_ < 0) return -1;
    ssize_t received;
    do {
        received = ::recv(descriptor_, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    // For a nonzero size, 0 means the peer has finished sending. Having no data yet gives -1 with
    // errno EAGAIN, unlike send(), which gives 0.
    return static_cast<long>(received);
}

}  // namespace platform
