#pragma once
// What the tests of checked files (platform/file_check.h) do to a check or to the text of its
// file, for their tables of damage, and to the files beside it. Header-only and independent of the program's own
// libraries:
//
//     {"its check a folder", test_support::same_text, test_support::folder_in_place}
#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

inline std::string same_text(const std::string& text) { return text; }

// The text with the first letter of the first `name` in it changed to `letter`: a value under
// another name, which still reads.
inline std::string first_letter_changed(std::string text, std::string_view name, char letter) {
    text[text.find(name)] = letter;
    return text;
}

inline void check_kept(const std::string&) {}
inline void check_removed(const std::string& check) { std::filesystem::remove(check); }
// A folder where the check was.
inline void folder_in_place(const std::string& check) {
    std::filesystem::remove(check);
    std::filesystem::create_directory(check);
}

// A folder at the path that cannot be kept aside, since every name for it is taken: a save
// that must replace what lies there fails.
inline void folder_that_stays(const std::string& path) {
    std::filesystem::create_directories(path + "/blocker");
    std::filesystem::create_directory(path + ".broken");
    for (int n = 2; n <= 1000; ++n) std::filesystem::create_directory(path + ".broken." + std::to_string(n));
}

}  // namespace test_support
