/*
 * Keeps path text within a fixed length and free of zero characters, and builds the file utilities
 * on that rule. Each utility tests its arguments before the first platform call, and
 * copy_file_create_dirs and move_file run create_file_directories on the destination before they
 * touch the file. The module path override is state shared between threads; a mutex guards it, and
 * module_file_path takes a copy under the lock.
 */
#include "foundation/path.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/crash_filter.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace tovek {

StringRange::StringRange(const char* text) {
    if (text) {
        begin_ = text;
        end_ = text + std::strlen(text);
    }
}

PathBuffer& PathBuffer::assign(const char* text) {
    clear();
    return append(text);
}

// Refused text leaves the old text in place and marks the buffer invalid. Later pieces may still
// be added, but only clear or assign makes it valid again. With 4090 characters held, 5 more fit
// and 6 do not.
PathBuffer& PathBuffer::append(StringRange text) {
    if (text.view().find('\0') != std::string_view::npos || text_.size() + text.size() > max_length) {
        valid_ = false;
        return *this;
    }
    text_.append(text.view());
    return *this;
}

PathBuffer& PathBuffer::append(const PathBuffer& other) {
    if (!other.valid_) valid_ = false;
    return append(StringRange(other.view()));
}

PathBuffer& PathBuffer::erase(std::size_t pos, std::size_t count) {
    // std::string::erase throws for a position past the end, so such a call is dropped instead.
    if (pos < text_.size()) text_.erase(pos, count);
    return *this;
}

void PathBuffer::clear() {
    text_.clear();
    valid_ = true;
}

long PathBuffer::find_last_of(std::string_view chars) const {
    const std::size_t pos = text_.find_last_of(chars);
    return pos == std::string::npos ? -1 : static_cast<long>(pos);
}

// The parts point into the caller's text and live no longer than it. "/a/b.tar.gz" gives "/a",
// "b.tar" and ".gz"; in "/a.d/b" the last of the three characters is a slash, so there is no
// extension. A name that only starts with a dot, such as ".profile", is all extension.
SplitPath split_path(StringRange path) {
    const std::string_view text = path.view();
    SplitPath parts;
    const std::size_t slash = text.find_last_of("\\/");
    std::size_t name_start = 0;
    if (slash != std::string_view::npos) {
        parts.folder = StringRange(path.begin(), slash);
        name_start = slash + 1;
    }
    const std::size_t last = text.find_last_of(".\\/");
    std::size_t name_end = text.size();
    if (last != std::string_view::npos && text[last] == '.') name_end = last;
    parts.name = StringRange(path.begin() + name_start, name_end - name_start);
    parts.extension = StringRange(path.begin() + name_end, text.size() - name_end);
    return parts;
}

namespace {

std::mutex& module_path_lock() {
    static std::mutex lock;
    return lock;
}

std::string& module_path_override() {
    static std::string path;
    return path;
}

}  // namespace

void set_module_path(std::string_view path) {
    {
        // The lock must end before prepare_crash_texts: one thread cannot take a std::mutex twice,
        // and module_file_path takes this one.
        std::lock_guard<std::mutex> guard(module_path_lock());
        module_path_override().assign(path);
    }
    // A crash names its files from the module's name.
    prepare_crash_texts();
}

std::size_t module_file_path(PathBuffer& buffer) {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(module_path_lock());
        path = module_path_override();
    }
    if (path.empty()) path = platform::executable_path();
    buffer.assign(path.c_str());
    // clear also makes the buffer valid again, so failure shows only as length 0.
    if (!buffer.valid()) buffer.clear();
    return buffer.length();
}

std::string module_name_with_suffix(std::string_view suffix) {
    PathBuffer module;
    std::string name = module_file_path(module) ? split_path(StringRange(module.view())).name.str()
                                                : std::string("_tovek");
    name.append(suffix);
    return name;
}

std::string app_data_path() { return platform::data_home(); }

std::size_t temp_path(PathBuffer& buffer) {
    buffer.assign(platform::temp_folder().c_str());
    if (!buffer.valid()) buffer.clear();
    return buffer.length();
}

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool fits(std::string_view path) {
    return !path.empty() && path.size() <= PathBuffer::max_length &&
           path.find('\0') == std::string_view::npos;
}

}  // namespace

bool create_file_directories(std::string_view path) {
    if (path.size() > PathBuffer::max_length || path.find('\0') != std::string_view::npos) return false;
    const std::string_view folder = split_path(StringRange(path)).folder.view();
    std::string result;
    std::size_t pos = 0;
    if (folder.size() >= 3 && is_separator(folder[0]) && is_separator(folder[1])) {
        // A network path: the server part is copied, never created.
        std::size_t end = 2;
        while (end < folder.size() && !is_separator(folder[end])) ++end;
        // The folder of "//server/file" is the server part alone, so there is nothing to create.
        if (end >= folder.size()) return true;
        result.assign(folder.substr(0, end));
        pos = end;
    } else if (!folder.empty() && is_separator(folder[0])) {
        result = "/";  // an absolute path keeps its root
    }
    while (pos < folder.size()) {
        while (pos < folder.size() && is_separator(folder[pos])) ++pos;
        std::size_t end = pos;
        while (end < folder.size() && !is_separator(folder[end])) ++end;
        if (end == pos) break;
        const std::string_view component = folder.substr(pos, end - pos);
        pos = end;
        if (!result.empty() && result.back() != '/') result += '/';
        result.append(component);
        // Kept in the path but not created: "a/../b/f" makes "a", then "a/../b".
        if (component == "." || component == "..") continue;
        if (!platform::file_info(result) && !platform::make_directory(result)) return false;
    }
    return true;
}

bool delete_tree(std::string_view folder_path) {
    if (folder_path.empty()) return false;
    std::string folder(folder_path);
    // A lone separator becomes empty here and is then refused by fits.
    if (is_separator(folder.back())) folder.pop_back();
    if (!fits(folder)) return false;
    const auto info = platform::file_info(folder);
    if (!info || info->is_symlink || !info->is_directory) return false;

    std::vector<platform::DirectoryEntry> entries;
    if (!platform::list_directory(folder + "/*.*", entries)) return false;
    bool files_deleted = true;
    for (const auto& entry : entries) {
        if (entry.name == "." || entry.name == "..") continue;
        const std::string path = folder + "/" + entry.name;
        if (entry.is_directory && !entry.is_symlink) {
            delete_tree(path);
            continue;
        }
        // A file, or a symbolic link (removed itself, whatever it points at).
        const auto entry_info = platform::file_info(path);
        // The flag is cleared first so that it cannot block the removal. A link is left out, since
        // the flag of its target is not to be touched.
        if (entry_info && entry_info->read_only && !entry_info->is_symlink) {
            platform::set_read_only(path, false);
        }
        // A failure does not end the loop: the other entries are still tried, but the folder
        // itself then stays.
        if (!platform::remove_file(path)) files_deleted = false;
    }
    return files_deleted && platform::remove_directory(folder);
}

bool copy_file_create_dirs(std::string_view source, std::string_view destination, int flags) {
    if (!fits(source) || !fits(destination)) return false;
    return create_file_directories(destination) &&
           platform::copy_file(source, destination, (flags & 1) != 0);
}

bool move_file(std::string_view source, std::string_view destination) {
    if (!fits(source) || !fits(destination)) return false;
    if (!create_file_directories(destination)) return false;
    // Tested first because a POSIX rename replaces an existing file without notice.
    if (platform::file_info(destination)) {
        platform::set_last_error(EEXIST);
        return false;
    }
    if (platform::rename_file(source, destination)) return true;
    // Only a move across file systems goes on to the copy. If the source cannot be removed
    // afterwards, the result is false although the copy has been made.
    if (platform::last_error() != EXDEV) return false;
    // Another file system: copy, then remove the source.
    if (!platform::copy_file(source, destination, false)) return false;
    return platform::remove_file(source);
}

bool delete_file(std::string_view path) { return fits(path) && platform::remove_file(path); }

// True for a folder as well, since any entry that file_info finds counts.
bool file_exists(std::string_view path) { return fits(path) && platform::file_info(path).has_value(); }

}  // namespace tovek
