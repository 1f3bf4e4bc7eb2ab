/*
 * Both openers check their target first and then hand it to one launcher, which either calls the
 * installed hook or spawns the desktop's handler and returns at once. Refusals and failed starts
 * mostly go through fail_with, so the reason travels with the false result. The hook is the only
 * state kept between calls, and its mutex guards it on both the reading and the installing side.
 * Running a program is a separate path: it ignores the hook and blocks the caller until the child
 * ends.
 */
#include "platform/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/crash.h"
#include "platform/files.h"
#include "platform/posix_util.h"

extern char** environ;

namespace platform {

using posix::fail_with;

namespace {

struct ShellHook {
    std::mutex mutex;
    std::function<bool(std::string_view)> hook;
};

// Allocated once and never deleted, so the mutex and hook stay usable even while static objects
// are being destroyed at exit.
ShellHook& shell_hook() {
    static ShellHook* instance = new ShellHook();
    return *instance;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (posix::fold_ascii(text[i]) != posix::fold_ascii(prefix[i])) return false;
    }
    return true;
}

// Starts "xdg-open <target>" without a shell and without waiting for it; a detached thread
// collects its exit status so no zombie stays behind.
bool launch(const std::string& target) {
    {
        ShellHook& shared = shell_hook();
        std::unique_lock<std::mutex> lock(shared.mutex);
        if (shared.hook) {
            // The hook is copied and called after unlocking: it may then install another hook
            // without deadlocking, and the copy outlives a replacement made meanwhile.
            auto hook = shared.hook;
            lock.unlock();
            return hook(target);
        }
    }
    char program[] = "xdg-open";
    std::string argument = target;
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    // The program ignores SIGPIPE (close_signals.h); the launcher and what it starts get the
    // default action back, as every program expects.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // posix_spawnp returns the error number itself, so that value is passed on, not errno.
    int error = ::posix_spawnp(&child, program, nullptr, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0) return fail_with(error);
    try {
        std::thread([child] {
            enable_crash_signal_stack();
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the finished launcher stays a zombie until the program ends.
    }
    // True means the launcher was started; its exit status is collected but not looked at.
    return true;
}

}  // namespace

bool open_url(std::string_view url) {
    std::string_view rest;
    if (starts_with_ignoring_case(url, "http://")) {
        rest = url.substr(7);
    } else if (starts_with_ignoring_case(url, "https://")) {
        rest = url.substr(8);
    } else {
        return fail_with(EINVAL);
    }
    if (rest.empty() || rest.front() == '/') return fail_with(EINVAL);  // no host
    for (char c : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return fail_with(EINVAL);
    }
    return launch(std::string(url));
}

bool open_file(std::string_view path) {
    std::string system_path = to_system_path(path);
    if (system_path.empty()) return fail_with(ENOENT);
    struct stat st {};
    if (::stat(system_path.c_str(), &st) != 0) return fail_with(errno);
    if (!S_ISREG(st.st_mode)) return fail_with(EINVAL);
    // An absolute path can never be taken for an option of the launcher.
    if (system_path.front() != '/') {
        std::string folder = current_directory();
        if (folder.empty()) return false;
        // In the root folder "a.txt" becomes "/a.txt", not "//a.txt".
        system_path = (folder == "/" ? "" : folder) + "/" + system_path;
    }
    return launch(system_path);
}

void set_shell_open_hook(std::function<bool(std::string_view target)> hook) {
    ShellHook& shared = shell_hook();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.hook = std::move(hook);
}

std::optional<int> run_program(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> copies;
    copies.reserve(arguments.size() + 1);
    copies.push_back(path);
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> vector;
    // Pointers are taken only once copies is complete, since a later reallocation would leave them
    // dangling.
    for (std::string& argument : copies) vector.push_back(argument.data());
    vector.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, vector.data(), environ) != 0) return std::nullopt;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace platform
