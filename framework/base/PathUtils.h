#pragma once
// Path arithmetic on narrow strings in the program's own form. Both the backslash and the
// forward slash separate components; nothing here touches the file system.
#include <string>
#include <string_view>

namespace Lumo {

// Whether the character separates path components (the backslash or the forward slash).
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The path resolved against a base folder. A path with a drive ("C:...") stays as it is.
// Otherwise the result is the base folder (drive kept) with a separator, then the path with
// its leading "." components dropped and each leading ".." removing the base's last
// component ("..\a" against "\" stays at the root). Only leading components are resolved:
// everything from the first ordinary component on is appended as it stands. A path that
// starts with a separator replaces the base folder but keeps its drive. The separator of the
// result is the backslash when either input holds one, else the forward slash, and every
// separator of the result is turned into it.
std::string ResolveRelativePath(std::string_view path, std::string_view baseFolder);

// The text after the last separator (the whole path when there is none). With
// withoutExtension set and a dot in that text, only the text before its last dot.
std::string GetPathFileName(std::string_view path, bool withoutExtension = false);

// The text before the last separator, with the separator when withSeparator is set; the
// empty string when the path has no separator.
std::string GetPathDirectory(std::string_view path, bool withSeparator = false);

// The path without its last character when that is a separator (only one is removed).
std::string RemoveTrailingSlash(std::string_view path);

}  // namespace Lumo
