#pragma once
// Path strings, the program's own location and some folders, and file and folder utilities.
// Every utility reports failure by its result; nothing here throws or logs.
#include <cstddef>
#include <string>
#include <string_view>

namespace tovek {

// A non-owning character range into some other text.
class StringRange {
public:
    StringRange() = default;
    StringRange(const char* begin, std::size_t length) : begin_(begin), end_(begin + length) {}
    StringRange(const char* text);  // a null text gives the empty range
    StringRange(std::string_view text) : begin_(text.data()), end_(text.data() + text.size()) {}

    const char* begin() const { return begin_; }
    const char* end() const { return end_; }
    std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    std::string_view view() const { return {begin_, size()}; }
    std::string str() const { return std::string(view()); }
    void clear() { begin_ = end_ = nullptr; }

private:
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
};

// A path string. It grows as needed, but a path longer than the system can take (4095
// characters) or holding a zero character cannot be represented: the buffer then turns
// invalid, and every operation handed an invalid buffer fails instead of using a cut path.
class PathBuffer {
public:
    static constexpr std::size_t max_length = 4095;

    PathBuffer() = default;
    PathBuffer(const char* text, std::size_t length) { append(StringRange(text, length)); }
    explicit PathBuffer(std::string_view text) { append(StringRange(text)); }

    PathBuffer& assign(const char* text);
    PathBuffer& append(const char* text) { return append(StringRange(text)); }
    PathBuffer& append(StringRange text);
    PathBuffer& append(const PathBuffer& other);
    PathBuffer& append(char c) { return append(StringRange(&c, 1)); }
    // Removes count characters at pos (count cut at the end of the text); the tail moves down.
    PathBuffer& erase(std::size_t pos, std::size_t count);
    void clear();

    // Position of the last character that is one of chars, or -1.
    long find_last_of(std::string_view chars) const;

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    std::string_view view() const { return text_; }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    // False once the text could not be represented.
    bool valid() const { return valid_; }

private:
    std::string text_;
    bool valid_ = true;
};

// Folder (before the last '\' or '/', without it), name, and extension (from the last of
// '.', '/' and '\' when that is a dot, the dot included).
struct SplitPath {
    StringRange folder;
    StringRange name;
    StringRange extension;
};
SplitPath split_path(StringRange path);

// The program's full path; its length, 0 (and an empty buffer) when it cannot be had.
std::size_t module_file_path(PathBuffer& buffer);
// Tests run the library under another module name: a non-empty path replaces the program's
// own path everywhere the library derives names or the module folder from it; an empty one
// restores it. The log and filter file names are derived once, on their first use.
void set_module_path(std::string_view path);
// The module's file name without folder and extension ("_tovek" without a module path),
// followed by the suffix.
std::string module_name_with_suffix(std::string_view suffix);
// The user's application-data folder; empty when there is none.
std::string app_data_path();
// The temporary folder; its length, 0 when there is none.
std::size_t temp_path(PathBuffer& buffer);

// Creates every missing folder of the folder part of a file path (not the file itself).
// A network path ("//server/...") keeps its server part uncreated.
bool create_file_directories(std::string_view path);
// Deletes a folder with everything in it. Symbolic links inside are removed, never followed;
// a folder path that is itself a symbolic link is refused.
bool delete_tree(std::string_view folder);
// Creates the destination's folders, then copies; bit 0 of flags allows overwriting.
bool copy_file_create_dirs(std::string_view source, std::string_view destination, int flags);
// Creates the destination's folders, then moves; an existing destination is not replaced.
bool move_file(std::string_view source, std::string_view destination);
bool delete_file(std::string_view path);
bool file_exists(std::string_view path);

}  // namespace tovek
