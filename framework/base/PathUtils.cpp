/*
 * Works on path text alone, with both slash kinds accepted as separators. Resolving splits the
 * drive off the base, then consumes leading components of the path one by one, editing the base
 * folder as it goes, and finally joins drive, folder and the unread rest. The other functions cut
 * the text at its last separator or drop a trailing one.
 */
#include "framework/base/PathUtils.h"

namespace Lumo {

namespace {

constexpr std::string_view kSeparators = "\\/";

bool HasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// Start of the last component of a folder path that ends in a separator.
std::size_t LastComponentStart(const std::string& folder) {
    if (folder.size() < 2)
        return 0;
    // Starting at size - 2 skips the closing separator: in "\a\b\" the search finds index 2, so
    // the last component starts at 3.
    const std::size_t separator = folder.find_last_of(kSeparators, folder.size() - 2);
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

std::string ResolveRelativePath(std::string_view path, std::string_view baseFolder) {
    if (HasDrive(path))
        return std::string(path);

    const char separator =
        (path.find('\\') != std::string_view::npos || baseFolder.find('\\') != std::string_view::npos) ? '\\'
                                                                                                        : '/';
    std::string drive;
    std::string folder(baseFolder);
    // With the drive held apart, no ".." can remove it and a rooted path can replace the folder
    // alone.
    if (HasDrive(folder)) {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    if (!folder.empty() && !IsPathSeparator(folder.back()))
        folder.push_back(separator);

    std::string_view rest = path;
    // The folder ends in a separator on every pass. A relative base can run empty, which ends the
    // loop and keeps the remaining "..": "a" with "..\..\b" gives "..\b".
    while (!folder.empty()) {
        const std::size_t end = rest.find_first_of(kSeparators);
        if (end == std::string_view::npos)
            break;
        const std::string_view component = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (component == "..") {
            if (folder.size() == 1)
                continue;  // the root has no parent: stay there
            const std::size_t start = LastComponentStart(folder);
            // A base that already ends in ".." has no named component to remove, so it climbs by
            // one more: "..\" becomes "..\..\".
            if (folder.compare(start, folder.size() - 1 - start, "..") == 0) {
                folder += "..";
                folder.push_back(separator);
            } else {
                folder.erase(start);
            }
        } else if (component.empty()) {
            // An empty component means a separator came first: "\x" against "C:\a\b" gives "C:\x".
            folder.assign(1, separator);
            break;
        } else if (component == ".") {
            continue;
        } else {
            folder.append(component);
            folder.push_back(separator);
            break;
        }
    }

    std::string result = drive + folder + std::string(rest);
    for (char& c : result)
        if (IsPathSeparator(c)) c = separator;
    return result;
}

std::string GetPathFileName(std::string_view path, bool withoutExtension) {
    const std::size_t separator = path.find_last_of(kSeparators);
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    if (withoutExtension) {
        // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".cfg" gives the empty string.
        const std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos)
            name = name.substr(0, dot);
    }
    return std::string(name);
}

std::string GetPathDirectory(std::string_view path, bool withSeparator) {
    const std::size_t separator = path.find_last_of(kSeparators);
    if (separator == std::string_view::npos)
        return std::string();
    return std::string(path.substr(0, withSeparator ? separator + 1 : separator));
}

std::string RemoveTrailingSlash(std::string_view path) {
    if (!path.empty() && IsPathSeparator(path.back()))
        path.remove_suffix(1);
    return std::string(path);
}

}  // namespace Lumo
