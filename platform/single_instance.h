#pragma once
// One running instance of a program per name. The first instance holds an advisory lock on
// "<runtime folder>/<name>.lock" (the system drops it when the process ends, so a crashed
// instance never blocks the next start) and listens on the local socket
// "<runtime folder>/<name>.sock". A later instance finds the lock taken and can ask the first
// one, over that socket, to come to the front.
//
// The name is made safe for a file name: every byte other than an ASCII letter, digit, '.',
// '_' or '-' becomes '_'.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class SingleInstance {
public:
    enum class Status {
        First,           // the lock is ours; activation requests reach the callback
        AlreadyRunning,  // another process (or another SingleInstance) holds the lock
        Unavailable,     // the lock file cannot be made, or the runtime folder is not the
                         // user's own (see make_runtime_folder); nothing is enforced
    };

    SingleInstance() = default;
    // Releases the lock and stops listening.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Tries to become the first instance of `name`. As the first, every activation request
    // calls on_activation on a thread of its own (keep it short and thread-safe). A held lock
    // is released first. Listening is a convenience: when the socket cannot be set up the
    // lock is still held and First is returned.
    Status acquire(std::string_view name, std::function<void()> on_activation);
    void release();

    bool held() const { return lock_fd_ >= 0; }
    bool listening() const { return listen_fd_ >= 0; }
    const std::string& lock_path() const { return lock_path_; }
    const std::string& socket_path() const { return socket_path_; }

private:
    void listen_loop();

    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int wake_fd_ = -1;  // an eventfd that ends the listening thread
    std::string lock_path_;
    std::string socket_path_;
    std::function<void()> on_activation_;
    std::thread listener_;
};

// "<runtime folder>/<safe name>.lock" and ".sock".
std::string single_instance_lock_path(std::string_view name);
std::string single_instance_socket_path(std::string_view name);

// Asks the first instance of `name` to bring its window to the front. false when no
// instance listens (none runs, or it cannot be reached).
bool request_activation(std::string_view name);

}  // namespace platform
