#include "framework/base/FileUtils.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "framework/base/PathUtils.h"
#include "platform/files.h"

namespace Lumo {

namespace {

// A zero byte would end the path early at the system call, naming another file.
bool Representable(std::string_view path) { return path.find('\0') == std::string_view::npos; }

// Whether a name found in a folder can be appended to the folder's path: a backslash in it
// would be taken as a separator.
bool NameableEntry(std::string_view name) { return name.find('\\') == std::string_view::npos; }

bool HasWildcard(std::string_view path) {
    const std::size_t nameStart = path.find_last_of("\\/");
    const std::string_view name = nameStart == std::string_view::npos ? path : path.substr(nameStart + 1);
    return name.find_first_of("*?") != std::string_view::npos;
}

// The path of the first thing a search for the path finds: the path itself, or for a
// wildcard pattern the first matching name in name order.
std::optional<std::string> FindFirst(std::string_view path) {
    if (path.empty() || !Representable(path))
        return std::nullopt;
    if (!HasWildcard(path)) {
        if (platform::file_info(path)) return std::string(path);
        return std::nullopt;
    }
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::list_directory(path, entries))
        return std::nullopt;
    // A name holding a backslash cannot be written as a path (it would name another file).
    std::erase_if(entries, [](const platform::DirectoryEntry& entry) { return !NameableEntry(entry.name); });
    if (entries.empty())
        return std::nullopt;
    const auto first = std::min_element(entries.begin(), entries.end(),
                                        [](const auto& a, const auto& b) { return a.name < b.name; });
    return GetPathDirectory(path, true) + first->name;
}

}  // namespace

std::string GetCurrentFolder() { return platform::current_directory(); }

std::string MakeAbsolutePath(std::string_view path) {
    const std::string current = GetCurrentFolder();
    // Without a current folder (it was removed) there is nothing to resolve against.
    if (current.empty())
        return std::string();
    return ResolveRelativePath(path, current);
}

bool FileExists(std::string_view path) { return FindFirst(path).has_value(); }

void CreateFolderPath(std::string_view path) {
    if (!Representable(path))
        return;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // An empty prefix is the root (or nothing) and needs no creating.
        if (IsPathSeparator(path[i]) && i > 0)
            platform::make_directory(path.substr(0, i));
    }
    if (!path.empty())
        platform::make_directory(path);
}

bool DeleteFolderTree(std::string_view folder) {
    if (folder.size() < 2 || !Representable(folder))
        return false;
    std::string prefix(folder);
    if (!IsPathSeparator(prefix.back()))
        prefix.push_back('\\');

    // A link given as the folder is removed itself: its target lies outside the tree.
    const std::string_view self = IsPathSeparator(folder.back()) ? folder.substr(0, folder.size() - 1) : folder;
    if (const auto info = platform::file_info(self); info && info->is_symlink)
        return platform::remove_file(self);

    std::vector<platform::DirectoryEntry> entries;
    if (!platform::list_directory(prefix + "*.*", entries))
        return false;

    bool ok = true;
    for (const platform::DirectoryEntry& entry : entries) {
        // A name holding a backslash cannot be written as a path: every backslash separates,
        // so "..\other" would name a folder outside the tree. Such an entry stays.
        if (!NameableEntry(entry.name)) {
            ok = false;
            continue;
        }
        const std::string path = prefix + entry.name;
        if (entry.is_symlink) {
            ok = platform::remove_file(path) && ok;
        } else if (entry.is_directory) {
            ok = DeleteFolderTree(path) && ok;
        } else {
            // A read-only file is protected from deletion.
            const auto info = platform::file_info(path);
            if (info && info->read_only)
                ok = false;
            else
                ok = platform::remove_file(path) && ok;
        }
    }
    return platform::remove_directory(self) && ok;
}

std::int64_t GetFileModifiedTime(std::string_view path) {
    const auto found = FindFirst(path);
    if (!found)
        return 0;
    const auto info = platform::file_info(*found);
    return info ? info->modified_time : 0;
}

}  // namespace Lumo
