/*
 * Converts between wide text and bytes. Towards bytes, the UTF-8 code page gives UTF-8 and every
 * other value Latin-1; the way back takes no code page and widens each byte by itself, so it does
 * not undo UTF-8. The counted forms do the work, return the length or -1, and change the output
 * only on success.
 */
#include "foundation/code_page.h"

#include <cstdint>
#include <cwchar>
#include <string_view>

#include "platform/utf8.h"

namespace tovek {

namespace {

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string narrow_latin1(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(text[i]);
        if (unit <= 0xFF) {
            result += static_cast<char>(unit);
            continue;
        }
        result += '?';
        // A surrogate pair is one character, so its second half is skipped and the pair gives one
        // '?', not two.
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(static_cast<std::uint32_t>(text[i + 1]))) {
            ++i;
        }
    }
    return result;
}

std::string narrow_utf8(std::wstring_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code <= 0xFFFF) {
            units += static_cast<char16_t>(code);
        } else if (code <= 0x10FFFF) {
            // For 0x1F600 the rest is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits
            // 0x200 give 0xDE00.
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += u'\uFFFD';
        }
    }
    return platform::utf16_to_utf8(units);
}

}  // namespace

int wide_to_multibyte(const wchar_t* text, int count, std::string& out, unsigned code_page) {
    if (!text || count == 0 || count < -1) return -1;
    // A count of -1 takes in the terminating zero, so L"ab" gives three bytes and returns 3.
    const std::size_t length = count == -1 ? std::wcslen(text) + 1 : static_cast<std::size_t>(count);
    const std::wstring_view view(text, length);
    std::string result = code_page == code_page_utf8 ? narrow_utf8(view) : narrow_latin1(view);
    if (result.empty()) return -1;
    out = std::move(result);
    return static_cast<int>(out.size());
}

// The terminating zero is left out here. An empty text has count 0, which the counted form
// refuses, so it returns -1 and leaves the output as it was.
int wide_to_multibyte(const wchar_t* text, std::string& out, unsigned code_page) {
    if (!text) return -1;
    return wide_to_multibyte(text, static_cast<int>(std::wcslen(text)), out, code_page);
}

int multibyte_to_wide(const char* text, int count, std::wstring& out) {
    if (!text || count == 0 || count < -1) return -1;
    const std::size_t length = count == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<std::size_t>(count);
    std::wstring result(length, L'\0');
    // Without the step through unsigned char, byte 0xE9 would be sign-extended where char is
    // signed, and not become 0xE9.
    for (std::size_t i = 0; i < length; ++i) result[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    out = std::move(result);
    return static_cast<int>(out.size());
}

int multibyte_to_wide(const char* text, std::wstring& out) {
    if (!text) return -1;
    return multibyte_to_wide(text, static_cast<int>(std::char_traits<char>::length(text)), out);
}

}  // namespace tovek
