#include "tandry/base/writable_copy.h"

#include "platform/files.h"
#include "tandry/base/library_state.h"

namespace tovek::tandry {

namespace {

struct WritableRoot {
    std::string text;
};

std::string& root_text() { return LibraryState::in_use().part<WritableRoot>().text; }

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

void set_writable_root(std::string root) {
    while (root.size() > 1 && is_path_separator(root.back())) root.pop_back();
    root_text() = std::move(root);
}

const std::string& writable_root() { return root_text(); }

std::string writable_copy_path(std::string_view data_file) {
    const std::string& root = root_text();
    if (root.empty() || data_file.empty()) return {};
    // A copy never lies outside the root.
    std::string check(1, '/');
    check += platform::to_system_path(data_file);
    check += '/';
    if (check.find("/../") != std::string::npos) return {};
    const std::string system_root = platform::to_system_path(root);
    const std::string system_file = platform::to_system_path(data_file);
    if (system_file.size() > system_root.size() && system_file.compare(0, system_root.size(), system_root) == 0 &&
        system_file[system_root.size()] == '/') {
        return std::string(data_file);
    }
    std::size_t start = 0;
    while (start < data_file.size() && (is_path_separator(data_file[start]) || data_file[start] == '.')) {
        // "./x" and "/x" name the same relative file.
        if (data_file[start] == '.' && (start + 1 >= data_file.size() || !is_path_separator(data_file[start + 1]))) break;
        ++start;
    }
    return root + "/" + std::string(data_file.substr(start));
}

std::string readable_path(std::string_view data_file) {
    const std::string copy = writable_copy_path(data_file);
    if (!copy.empty() && platform::exists(copy)) return copy;
    return std::string(data_file);
}

}  // namespace tovek::tandry
