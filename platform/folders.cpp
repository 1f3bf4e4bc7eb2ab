#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/error.h"
#include "platform/posix_util.h"

namespace platform {

namespace {

std::string without_trailing_separators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An environment variable that names an absolute folder; relative values are ignored, as the
// XDG base-directory rules ask.
std::string absolute_from_environment(const char* name) {
    const char* value = std::getenv(name);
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
            buffer.resize(buffer.size() * 2);
            continue;
        }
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
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string data_home() {
    std::string folder = absolute_from_environment("XDG_DATA_HOME");
    return folder.empty() ? under_home(".local/share") : folder;
}

std::string config_home() {
    std::string folder = absolute_from_environment("XDG_CONFIG_HOME");
    return folder.empty() ? under_home(".config") : folder;
}

std::string temp_folder() {
    std::string folder = absolute_from_environment("TMPDIR");
    return folder.empty() ? "/tmp" : folder;
}

std::string runtime_folder() {
    std::string folder = absolute_from_environment("XDG_RUNTIME_DIR");
    return folder.empty() ? temp_folder() : folder;
}

}  // namespace platform
