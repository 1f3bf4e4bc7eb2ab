#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/crash.h"
#include "platform/debug.h"
#include "platform/folders.h"
#include "platform/forked_children.h"
#include "platform/posix_util.h"
#include "platform/threads.h"

namespace platform {

namespace {

constexpr char kActivateRequest[] = "activate\n";
constexpr std::size_t kActivateRequestSize = sizeof(kActivateRequest) - 1;
// A client that connects and then says nothing is dropped after this long, so it cannot
// hold up the requests behind it.
constexpr int kRequestReadTimeoutMs = 1000;

std::string safe_name(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        if (!keep) c = '_';
    }
    return safe;
}

bool fill_socket_address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return posix::fail_with(ENAMETOOLONG);
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The lock and the listening socket are the running instance's alone: a process forked from it
// (a message box's) that kept them would hold every later start out, and take its requests.
int kept_from_forked_children(int fd) {
    if (fd >= 0) detail::close_in_forked_children(fd);
    return fd;
}

void close_kept_fd(int& fd) {
    if (fd >= 0) detail::unregister_from_forked_children(fd);
    close_fd(fd);
}

// Reads the request of one connected client; true when it asked for activation.
bool read_request(int client) {
    char buffer[sizeof(kActivateRequest)] = {};
    std::size_t received = 0;
    while (received < kActivateRequestSize) {
        pollfd waiting{client, POLLIN, 0};
        if (posix::retry_on_interrupt([&] { return ::poll(&waiting, 1, kRequestReadTimeoutMs); }) <= 0) return false;
        const ssize_t count = posix::retry_on_interrupt(
            [&] { return ::recv(client, buffer + received, kActivateRequestSize - received, 0); });
        if (count <= 0) return false;
        received += static_cast<std::size_t>(count);
    }
    return std::memcmp(buffer, kActivateRequest, kActivateRequestSize) == 0;
}

}  // namespace

std::string single_instance_lock_path(std::string_view name) {
    return runtime_folder() + "/" + safe_name(name) + ".lock";
}

std::string single_instance_socket_path(std::string_view name) {
    return runtime_folder() + "/" + safe_name(name) + ".sock";
}

SingleInstance::~SingleInstance() { release(); }

SingleInstance::Status SingleInstance::acquire(std::string_view name, std::function<void()> on_activation) {
    release();
    const std::string folder_problem = make_runtime_folder();
    if (!folder_problem.empty()) {
        // Another user's folder or socket is never trusted: the program runs unguarded instead.
        debug_output("Single instance: " + folder_problem + "; running without single-instance protection\r\n");
        return Status::Unavailable;
    }
    const std::string lock_path = single_instance_lock_path(name);
    int fd = kept_from_forked_children(
        posix::retry_on_interrupt([&] { return ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }));
    if (fd < 0) {
        posix::fail_with_errno();
        return Status::Unavailable;
    }
    if (posix::retry_on_interrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        const int error = errno;
        close_kept_fd(fd);
        set_last_error(error);
        return error == EWOULDBLOCK ? Status::AlreadyRunning : Status::Unavailable;
    }
    // The lock file is never removed: a process that opened it just before the removal
    // would lock a file nobody else sees, and two instances would run.
    lock_fd_ = fd;
    lock_path_ = lock_path;
    on_activation_ = std::move(on_activation);

    // Holding the lock means no live instance owns the socket: an old one is stale.
    const std::string socket_path = single_instance_socket_path(name);
    sockaddr_un address{};
    if (!fill_socket_address(socket_path, address)) return Status::First;
    int listen_fd = kept_from_forked_children(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listen_fd < 0) return Status::First;
    ::unlink(socket_path.c_str());
    if (::bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd, 8) != 0) {
        posix::fail_with_errno();
        close_kept_fd(listen_fd);
        return Status::First;
    }
    const int wake_fd = ::eventfd(0, EFD_CLOEXEC);
    if (wake_fd < 0) {
        posix::fail_with_errno();
        close_kept_fd(listen_fd);
        ::unlink(socket_path.c_str());
        return Status::First;
    }
    listen_fd_ = listen_fd;
    wake_fd_ = wake_fd;
    socket_path_ = socket_path;
    listener_ = std::thread([this] { listen_loop(); });
    return Status::First;
}

void SingleInstance::listen_loop() {
    enable_crash_signal_stack();
    set_current_thread_name("instance");
    for (;;) {
        pollfd waiting[2] = {{wake_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        if (posix::retry_on_interrupt([&] { return ::poll(waiting, 2, -1); }) < 0) return;
        if (waiting[0].revents != 0) return;
        if ((waiting[1].revents & POLLIN) == 0) continue;
        const int client =
            posix::retry_on_interrupt([&] { return ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC); });
        if (client < 0) continue;
        const bool activate = read_request(client);
        ::close(client);
        if (activate && on_activation_) on_activation_();
    }
}

void SingleInstance::release() {
    if (listener_.joinable()) {
        const std::uint64_t one = 1;
        const ssize_t written = ::write(wake_fd_, &one, sizeof(one));
        (void)written;  // an eventfd write of 1 cannot fail short of overflow
        listener_.join();
    }
    if (listen_fd_ >= 0) {
        close_kept_fd(listen_fd_);
        ::unlink(socket_path_.c_str());
    }
    close_fd(wake_fd_);
    close_kept_fd(lock_fd_);
    socket_path_.clear();
    lock_path_.clear();
    on_activation_ = nullptr;
}

bool request_activation(std::string_view name) {
    sockaddr_un address{};
    if (!fill_socket_address(single_instance_socket_path(name), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return posix::fail_with_errno();
    bool sent = false;
    if (posix::retry_on_interrupt([&] {
            return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        }) == 0) {
        const ssize_t count = posix::retry_on_interrupt(
            [&] { return ::send(fd, kActivateRequest, kActivateRequestSize, MSG_NOSIGNAL); });
        sent = count == static_cast<ssize_t>(kActivateRequestSize);
    }
    if (!sent) posix::fail_with_errno();
    ::close(fd);
    return sent;
}

}  // namespace platform
