// Listing folders with wildcard patterns, and removing whole folder trees.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/posix_util.h"

namespace platform {

using posix::fail_with;
using posix::fail_with_errno;
using posix::fold_ascii;

namespace {

// '*' matches any run of characters, '?' exactly one; letters compare ignoring ASCII case.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;  // pattern position after the last '*'
    std::size_t star_name = 0;                  // name position that '*' has reached
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = ++p;
            star_name = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || fold_ascii(pattern[p]) == fold_ascii(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The system's own rule on top of plain wildcards: a final ".*" also matches names without
// any extension, so "*.*" lists every name and "readme.*" finds "readme".
bool name_matches(std::string_view pattern, std::string_view name) {
    if (wildcard_match(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return wildcard_match(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Names in a folder, read completely before anything in it changes. false when unreadable.
bool read_names(int folder_fd, std::vector<std::string>& names) {
    int fd = ::dup(folder_fd);
    if (fd < 0) return fail_with_errno();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int error = errno;
        ::close(fd);
        return fail_with(error);
    }
    ::rewinddir(dir);  // the duplicate shares the position of the original descriptor
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) break;
        if (!is_dot_entry(entry->d_name)) names.emplace_back(entry->d_name);
    }
    int error = errno;
    ::closedir(dir);
    if (error != 0) return fail_with(error);
    return true;
}

// Removes everything inside a folder without following symbolic links. Goes on after a
// failure and reports the first one.
bool remove_contents(int folder_fd, int& first_error) {
    std::vector<std::string> names;
    if (!read_names(folder_fd, names)) {
        if (first_error == 0) first_error = last_error();
        return false;
    }
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && first_error == 0) first_error = errno;
            continue;
        }
        int flags = 0;
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW: should the folder be swapped for a link meanwhile, opening fails.
            int sub = ::openat(folder_fd, name.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                if (first_error == 0) first_error = errno;
                continue;
            }
            remove_contents(sub, first_error);
            ::close(sub);
            flags = AT_REMOVEDIR;
        }
        if (::unlinkat(folder_fd, name.c_str(), flags) != 0 && errno != ENOENT && first_error == 0)
            first_error = errno;
    }
    return first_error == 0;
}

}  // namespace

bool list_directory(std::string_view pattern, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    const std::string system_pattern = to_system_path(pattern);
    const std::size_t slash = system_pattern.rfind('/');
    std::string folder = slash == std::string::npos ? "." : system_pattern.substr(0, slash);
    if (folder.empty()) folder.push_back('/');
    std::string name_pattern = slash == std::string::npos ? system_pattern : system_pattern.substr(slash + 1);
    if (name_pattern.empty()) name_pattern.push_back('*');  // "dir/" lists the whole folder

    int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return fail_with_errno();
    std::vector<std::string> names;
    const bool readable = read_names(folder_fd, names);
    if (!readable) {
        ::close(folder_fd);
        return false;
    }
    for (const std::string& name : names) {
        if (!name_matches(name_pattern, name)) continue;
        DirectoryEntry entry;
        entry.name = name;
        struct stat st {};
        if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.is_symlink = S_ISLNK(st.st_mode);
            entry.is_directory = S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::close(folder_fd);
    // The system's order is arbitrary; a stable order keeps every run the same.
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        std::string fa = fold_ascii(a.name), fb = fold_ascii(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return true;
}

bool remove_tree(std::string_view path) {
    std::string system_path = to_system_path(path);
    while (system_path.size() > 1 && system_path.back() == '/') system_path.pop_back();
    if (system_path.empty()) return fail_with(ENOENT);
    struct stat st {};
    if (::lstat(system_path.c_str(), &st) != 0) return fail_with_errno();
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder goes, the folder it points to stays.
        if (::unlink(system_path.c_str()) != 0) return fail_with_errno();
        return true;
    }
    if (!S_ISDIR(st.st_mode)) return fail_with(ENOTDIR);
    int folder_fd = ::open(system_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_fd < 0) return fail_with_errno();
    int first_error = 0;
    remove_contents(folder_fd, first_error);
    ::close(folder_fd);
    if (::rmdir(system_path.c_str()) != 0 && first_error == 0) first_error = errno;
    if (first_error != 0) return fail_with(first_error);
    return true;
}

}  // namespace platform
