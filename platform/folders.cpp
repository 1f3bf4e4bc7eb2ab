/*
 * Works out where the program lives and where its files belong. Base folders come from their
 * environment variables when these hold absolute paths, else from fixed places under the home or
 * temporary folder. Paths are worked out anew on each call, so a changed environment shows at
 * once; only a given program name is kept, behind a mutex. make_runtime_folder() also creates its
 * folder, and returns an empty string for success or a message for failure.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/posix_util.h"

namespace platform {

namespace {

// Keeps a lone "/", which callers compare against: "/tmp//" becomes "/tmp" and "//" becomes "/".
std::string without_trailing_separators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An environment variable that names an absolute folder; relative values are ignored, as the
// XDG base-directory rules ask.
std::string absolute_from_environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values all give an empty string, on which callers fall back to
    // their default.
    if (!value || value[0] != '/') return std::string();
    return without_trailing_separators(value);
}

std::string home_folder() {
    std::string home = absolute_from_environment("HOME");
    if (!home.empty()) return home;
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
    for (;;) {
        passwd entry {};
        passwd* result = nullptr;
        int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE) {
            // The size from sysconf is only a suggestion, so a buffer that proves too small is
            // doubled and the lookup repeated.
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A user without an entry gives error 0 and a null result, so both are tested.
        if (error == 0 && result && result->pw_dir && result->pw_dir[0] == '/')
            return without_trailing_separators(result->pw_dir);
        return "/";
    }
}

std::string under_home(const char* relative) {
    std::string home = home_folder();
    if (home != "/") home += '/';
    return home + relative;
}

}  // namespace

std::string executable_path() {
    std::vector<char> buffer(256);
    for (;;) {
        // readlink writes no closing NUL, so the string is built from the returned length.
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            set_last_error(errno);
            return std::string();
        }
        // A result that fills the buffer may have been cut: try again with more room.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string executable_folder() {
    std::string path = executable_path();
    if (path.empty()) return path;
    return posix::parent_folder(path);
}

std::string executable_name() {
    std::string name(posix::last_component(executable_path()));
    auto dot = name.rfind('.');
    // A leading dot belongs to the name: "tool.bin" becomes "tool", while ".tool" stays.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

namespace {

std::mutex program_name_mutex;
std::string given_program_name;

}  // namespace

std::string program_name() {
    {
        // The name is copied under the lock, which is released before executable_name() asks the
        // system.
        std::lock_guard lock(program_name_mutex);
        if (!given_program_name.empty()) return given_program_name;
    }
    return executable_name();
}

// An empty name brings back the one taken from the executable.
void set_program_name(std::string name) {
    std::lock_guard lock(program_name_mutex);
    given_program_name = std::move(name);
}

std::string data_home() {
    std::string folder = absolute_from_environment("XDG_DATA_HOME");
    return folder.empty() ? under_home(".local/share") : folder;
}

std::string config_home() {
    std::string folder = absolute_from_environment("XDG_CONFIG_HOME");
    return folder.empty() ? under_home(".config") : folder;
}

std::string cache_home() {
    std::string folder = absolute_from_environment("XDG_CACHE_HOME");
    return folder.empty() ? under_home(".cache") : folder;
}

std::string temp_folder() {
    std::string folder = absolute_from_environment("TMPDIR");
    return folder.empty() ? "/tmp" : folder;
}

std::string runtime_folder() {
    std::string folder = absolute_from_environment("XDG_RUNTIME_DIR");
    if (!folder.empty()) return folder;
    std::string temp = temp_folder();
    if (temp != "/") temp += '/';
    // The user number keeps the folders of different users apart in a shared temporary folder.
    return temp + "harvora-" + std::to_string(::getuid());
}

std::string make_runtime_folder() {
    const std::string folder = runtime_folder();
    if (!absolute_from_environment("XDG_RUNTIME_DIR").empty()) {
        if (make_directories(folder)) return std::string();
        return "cannot make " + folder + ": " + error_text(last_error());
    }
    if (!make_directories(temp_folder())) return "cannot make " + temp_folder() + ": " + error_text(last_error());
    // Calls mkdir itself because make_directories() asks for mode 0777. A folder that is already
    // there goes on to the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        set_last_error(error);
        return "cannot make " + folder + ": " + error_text(error);
    }
    // lstat, so a symbolic link planted in its place is refused rather than followed.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        const int error = errno;
        set_last_error(error);
        return "cannot inspect " + folder + ": " + error_text(error);
    }
    std::string problem;
    // The first test that applies gives the message. For a folder of this user, mode 0755 passes
    // and 0775 is refused.
    if (!S_ISDIR(status.st_mode))
        problem = folder + " is not a folder";
    else if (status.st_uid != ::getuid())
        problem = folder + " belongs to user " + std::to_string(status.st_uid);
    else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        problem = folder + " may be written by other users";
    if (!problem.empty()) set_last_error(EACCES);
    return problem;
}

}  // namespace platform
