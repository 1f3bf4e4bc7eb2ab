#pragma once
// Small helpers shared by the POSIX implementations of the platform layer (not for callers
// above it).
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/files.h"

namespace platform::posix {

// Records errno as the thread's last error and returns false.
inline bool fail_with_errno() {
    set_last_error(errno);
    return false;
}

inline bool fail_with(int code) {
    set_last_error(code);
    return false;
}

// Repeats a system call while it is interrupted by a signal.
template <typename Call>
auto retry_on_interrupt(Call call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// The folder part of a '/'-separated path: "a/b" -> "a", "b" -> ".", "/b" -> "/".
inline std::string parent_folder(std::string_view system_path) {
    while (system_path.size() > 1 && system_path.back() == '/') system_path.remove_suffix(1);
    auto slash = system_path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(system_path.substr(0, slash));
}

// The last component of a '/'-separated path.
inline std::string_view last_component(std::string_view system_path) {
    auto slash = system_path.rfind('/');
    return slash == std::string_view::npos ? system_path : system_path.substr(slash + 1);
}

// Creates a new, empty file beside system_path (same folder, so a rename can replace the path),
// open for writing; an invalid File with last_error() set on failure. temp_path receives its name.
File create_temp_beside(const std::string& system_path, std::string& temp_path);

inline char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string fold_ascii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = fold_ascii(c);
    return folded;
}

}  // namespace platform::posix
