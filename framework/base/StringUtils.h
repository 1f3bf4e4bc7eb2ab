#pragma once
// Case and encoding helpers of the framework. Narrow strings are byte strings; wide strings
// hold 16-bit code units. Narrow and wide convert byte for character (ISO 8859-1): byte b is
// character b, so text needing characters above U+00FF exists only as wide strings. Case and
// white space are ASCII-only; no locale is consulted.
#include <string>
#include <string_view>

namespace Lumo {

// a-z become A-Z (StringToUpper) or the reverse; every other byte, 0x80-0xFF included, stays.
std::string StringToUpper(std::string_view text);
std::string StringToLower(std::string_view text);
// a-z become A-Z; every other character stays.
std::wstring WStringToUpper(std::wstring_view text);

// Each byte becomes the character of the same value.
std::wstring WidenString(std::string_view text);
// Each character up to U+00FF becomes the byte of the same value. Text holding any other
// character cannot be narrowed and gives the empty string.
std::string NarrowString(std::wstring_view text);
// The same, except that a character above U+00FF becomes '?' (a surrogate pair, one
// character, one '?') and the rest of the text stays: for messages and names that must not
// vanish whole for one character.
std::string NarrowStringReplacing(std::wstring_view text);

std::wstring ToWideString(std::string_view text);   // WidenString
std::wstring ToWideString(std::wstring_view text);  // a copy
std::string ToNarrowString(std::wstring_view text); // NarrowString

// UTF-8 for texts handed to the window system (titles, message boxes): every 16-bit unit
// counts, surrogate pairs join, unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Drops leading and trailing spaces, tabs, line feeds, vertical tabs, form feeds and
// carriage returns.
std::string TrimWhitespace(std::string_view text);

}  // namespace Lumo
