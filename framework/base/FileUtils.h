#pragma once
// File and folder helpers of the framework over the platform layer. Paths are narrow, in the
// program's own form (backslashes allowed); failures are reported by the results. A path
// holding a zero byte names nothing: it is found nowhere and nothing is made or removed.
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumo {

// The process's current working folder; empty when it cannot be read (it was removed).
std::string GetCurrentFolder();
// ResolveRelativePath of the path against the current folder; empty without one.
std::string MakeAbsolutePath(std::string_view path);

// True when something exists at the path: a file, a folder, or (for a path whose last
// component holds '*' or '?') a name matching it; a name holding a backslash does not count,
// as no path can name it.
bool FileExists(std::string_view path);

// Creates the folder named by the text before every separator of the path, then the whole
// path. Failures, folders that exist among them, are ignored.
void CreateFolderPath(std::string_view path);

// Removes a folder with everything in it. Symbolic links inside are removed themselves,
// never followed; a read-only file is not removed, nor is an entry whose name holds a
// backslash (as a path it would name something else). Every other entry is removed even when
// one fails, and the result is true only when everything went. A name shorter than two
// characters, or a folder that cannot be listed, gives false without removing anything.
bool DeleteFolderTree(std::string_view folder);

// The last modification time of what FileExists finds, in seconds since 1970-01-01 00:00
// UTC; 0 when nothing is found.
std::int64_t GetFileModifiedTime(std::string_view path);

}  // namespace Lumo
