/*
 * Turns the text of manifest attributes into numbers and lists, keeping no state between calls.
 * The number parsers skip leading white space, read as far as the text fits and ignore the rest.
 * The integer parser has an answer for any text, while the decimal and hexadecimal ones return
 * false and leave the output alone when no number is found. The list parser runs the integer
 * parser once per piece.
 */
#include "framework/media/ManifestValues.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace Lumo {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); }

std::size_t SkipSpace(std::wstring_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

std::int32_t ParseManifestInt(std::wstring_view text) {
    std::size_t at = SkipSpace(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
    std::int64_t value = 0;
    // One more than the largest int, so that -2147483648 can be reached. Clamping at each digit
    // keeps the 64-bit value from overflowing: "3000000000" stops at 2147483648, and the return
    // trims it to 2147483647.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = std::min(value * 10 + (text[at] - L'0'), limit);
    if (negative) value = -value;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

bool ParseManifestDouble(std::wstring_view text, double& value) {
    std::size_t at = SkipSpace(text, 0);
    std::string ascii;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
        if (text[at] == L'-') ascii += '-';  // from_chars takes no plus sign
        ++at;
    }
    // A decimal number starts with a digit or a point and a digit; "nan" and "inf" are words.
    auto isDigit = [&text](std::size_t i) { return i < text.size() && text[i] >= L'0' && text[i] <= L'9'; };
    if (!isDigit(at) && !(at < text.size() && text[at] == L'.' && isDigit(at + 1))) return false;
    // Stopping at the first non-ASCII character makes the narrowing cast lossless.
    for (; at < text.size() && text[at] < 0x80; ++at) ascii += static_cast<char>(text[at]);
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    // Trailing text is accepted, and a number outside a double's range still counts as parsed.
    if (end == ascii.data() || (error != std::errc() && error != std::errc::result_out_of_range)) return false;
    value = parsed;
    return true;
}

bool ParseManifestHex(std::wstring_view text, std::uint32_t& value) {
    std::size_t at = SkipSpace(text, 0);
    // The prefix is skipped only when a hexadecimal digit follows. "0xg" therefore reads its "0",
    // stops at the x and gives 0 rather than failing.
    if (at + 1 < text.size() && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X') &&
        at + 2 < text.size() && HexDigit(text[at + 2]) >= 0)
        at += 2;
    std::uint64_t parsed = 0;
    bool digits = false;
    for (int digit; at < text.size() && (digit = HexDigit(text[at])) >= 0; ++at) {
        parsed = std::min<std::uint64_t>(parsed * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFull);
        digits = true;
    }
    if (!digits) return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

void ParseIntList(std::wstring_view text, std::vector<std::int32_t>& list) {
    list.clear();
    std::size_t at = 0;
    for (;;) {
        // The piece passed on runs to the end of the text; the integer parser stops at the comma
        // by itself. Pushing before looking for a comma gives empty text and a trailing comma
        // their 0.
        list.push_back(ParseManifestInt(text.substr(at)));
        const std::size_t comma = text.find(L',', at);
        if (comma == std::wstring_view::npos) break;
        at = comma + 1;
    }
}

std::vector<std::string> SplitFontTags(std::string_view tags) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < tags.size()) {
        const std::size_t end = tags.find_first_of(", \r\n\t", at);
        const std::size_t stop = end == std::string_view::npos ? tags.size() : end;
        // In "a, b" the space right after the comma makes an empty piece, which is dropped.
        if (stop > at) pieces.emplace_back(tags.substr(at, stop - at));
        at = stop + 1;
    }
    return pieces;
}

}  // namespace Lumo
