/*
 * Maps a data file to its writable copy below a root folder and tells which of the two to read.
 * The root is kept in the library state in use; while it is empty there are no copies and data
 * files stand for themselves. record_copy_source notes beside the copy what the data file held,
 * and copy_stands_for_data_file later compares that note with the file as it is now.
 */
#include "tandry/base/writable_copy.h"

#include <optional>
#include <vector>

#include "platform/file_check.h"
#include "platform/files.h"
#include "tandry/base/library_state.h"

namespace tovek::tandry {

namespace {

// A type of its own, because the library state keeps one part per type.
struct WritableRoot {
    std::string text;
};

std::string& root_text() { return LibraryState::in_use().part<WritableRoot>().text; }

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

// The record of what the data file is now: its entry (that of no bytes when it is missing or
// cannot be read, as for an emptied one: neither holds any value).
std::vector<platform::CheckEntry> data_file_entries(std::string_view data_file) {
    const auto bytes = platform::read_small_file(data_file, platform::user_file_limit);
    if (!bytes) return {platform::CheckEntry{}};
    return {platform::check_entry_of(bytes->data(), bytes->size())};
}

std::string source_record_path(std::string_view copy) { return std::string(copy) + ".source"; }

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
    // The separators at both ends let one search find ".." as the first, a middle or the last
    // component: "../x" becomes "/../x/".
    check += platform::to_system_path(data_file);
    check += '/';
    if (check.find("/../") != std::string::npos) return {};
    const std::string system_root = platform::to_system_path(root);
    const std::string system_file = platform::to_system_path(data_file);
    // A file already below the root is its own copy. The separator test keeps "saves2/x" from
    // counting as inside "saves".
    if (system_file.size() > system_root.size() && system_file.compare(0, system_root.size(), system_root) == 0 &&
        system_file[system_root.size()] == '/') {
        return std::string(data_file);
    }
    // Skips leading separators and "./" but stops at a dot that begins a name: "./data/x" becomes
    // "data/x", while ".hidden" stays whole.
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

bool record_copy_source(std::string_view data_file) {
    const std::string copy = writable_copy_path(data_file);
    // With no separate copy there is nothing to record, which counts as success.
    if (copy.empty() || platform::to_system_path(copy) == platform::to_system_path(data_file)) return true;
    return platform::detail::write_check_entries(source_record_path(copy), data_file_entries(data_file));
}

bool copy_stands_for_data_file(std::string_view data_file) {
    const std::string copy = writable_copy_path(data_file);
    if (copy.empty() || platform::to_system_path(copy) == platform::to_system_path(data_file) ||
        !platform::exists(copy))
        return true;
    const std::string record = source_record_path(copy);
    // A copy without a record is accepted, as there is nothing to compare.
    if (!platform::detail::check_present(record)) return true;
    const std::optional<std::vector<platform::CheckEntry>> made_from = platform::detail::read_check_entries(record);
    // A record that is present but cannot be read gives false, as does a data file that has
    // changed since.
    return made_from && *made_from == data_file_entries(data_file);
}

}  // namespace tovek::tandry
