#pragma once
// The desktop clipboard's text, in UTF-8 both ways. (The framework converts its byte-per-
// character narrow text to and from UTF-8 at its side.) Headless, the clipboard is a string
// kept in memory.
#include <string>
#include <string_view>

namespace platform {

// The text up to its first NUL character; false when the clipboard cannot take it.
bool set_clipboard_text(std::string_view utf8);
// The text, or "" when the clipboard holds none or cannot be read.
std::string clipboard_text();

}  // namespace platform
