/*
 * Converts and trims text by building a new string and leaving the input view untouched. The case
 * functions share two ASCII templates, and the ToWideString and ToNarrowString overloads forward
 * or copy, so that calling code can convert without caring which kind of string it holds. Only the
 * UTF-8 conversion relies on the platform layer.
 */
#include "framework/base/StringUtils.h"

#include "platform/utf8.h"

#include <cstdint>

namespace Lumo {

namespace {

// One template serves char and wchar_t. Where char is signed, bytes from 0x80 up are negative,
// fall outside the range and stay unchanged.
template <typename Char>
Char AsciiUpper(Char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <typename Char>
Char AsciiLower(Char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string StringToUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiUpper(c);
    return result;
}

std::string StringToLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiLower(c);
    return result;
}

std::wstring WStringToUpper(std::wstring_view text) {
    std::wstring result(text);
    for (wchar_t& c : result) c = AsciiUpper(c);
    return result;
}

std::wstring WidenString(std::string_view text) {
    std::wstring result;
    result.reserve(text.size());
    // The step through unsigned char matters where char is signed: byte 0xE9 must become U+00E9,
    // not a sign-extended value.
    for (char c : text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

std::string NarrowString(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        const auto value = static_cast<std::uint32_t>(c);
        // One wide character discards everything gathered so far, so a caller cannot tell this
        // empty result from that of empty input.
        if (value > 0xFF)
            return std::string();
        result.push_back(static_cast<char>(static_cast<unsigned char>(value)));
    }
    return result;
}

std::string NarrowStringReplacing(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<std::uint32_t>(text[i]);
        if (value <= 0xFF) {
            result.push_back(static_cast<char>(static_cast<unsigned char>(value)));
            continue;
        }
        result.push_back('?');
        // The bounds test comes before the look at the next unit; a high surrogate at the end
        // therefore counts alone.
        const bool pair = value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size() &&
                          static_cast<std::uint32_t>(text[i + 1]) >= 0xDC00 &&
                          static_cast<std::uint32_t>(text[i + 1]) <= 0xDFFF;
        if (pair)
            ++i;
    }
    return result;
}

std::wstring ToWideString(std::string_view text) { return WidenString(text); }

std::wstring ToWideString(std::wstring_view text) { return std::wstring(text); }

std::string ToNarrowString(std::wstring_view text) { return NarrowString(text); }

std::string WideToUtf8(std::wstring_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t ch : text)
        units.push_back(static_cast<char16_t>(static_cast<std::uint32_t>(ch) & 0xFFFFu));
    return platform::utf16_to_utf8(units);
}

// Text of nothing but white space moves first up to last and gives an empty string.
std::string TrimWhitespace(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsAsciiSpace(text[first])) ++first;
    while (last > first && IsAsciiSpace(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

}  // namespace Lumo
