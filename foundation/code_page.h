#pragma once
// The library's narrow/wide text conversions. The system code page is ISO 8859-1: byte b is
// character b, and a character above U+00FF narrows to '?' (a surrogate pair, one character,
// to one '?'). Wide texts hold 16-bit units.
#include <string>

namespace tovek {

inline constexpr unsigned code_page_system = 0;  // the system code page
inline constexpr unsigned code_page_utf8 = 65001;

// Converts count characters (-1: up to and including the terminating zero, which then ends
// the result) through the code page. Replaces out and returns the number of bytes; -1 (out
// untouched) when there is nothing to convert or the arguments are wrong.
int wide_to_multibyte(const wchar_t* text, int count, std::string& out, unsigned code_page = code_page_system);
// A zero-terminated text, without the terminator in the result.
int wide_to_multibyte(const wchar_t* text, std::string& out, unsigned code_page = code_page_system);

// The same in the other direction, always through the system code page.
int multibyte_to_wide(const char* text, int count, std::wstring& out);
int multibyte_to_wide(const char* text, std::wstring& out);

}  // namespace tovek
