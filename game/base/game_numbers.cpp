/*
 * Turns a whole text into one number, or into nothing. The integer and float parsers share their
 * steps: trim blanks, drop one leading '+', refuse characters that no decimal number has, then
 * convert with std::from_chars, which ignores the locale. The wide overloads narrow the text first
 * and call the narrow ones, so both follow the same rules.
 */
#include "game/base/game_numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tovek::harvora {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Wide texts hold numbers in ASCII only; any other unit makes the text no number.
std::optional<std::string> narrow_ascii(std::wstring_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        // The lower bound refuses a null unit and, where wchar_t is signed, negative ones.
        if (c <= 0 || c > 0x7F) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

// The characters a decimal number may hold; from_chars alone would take "inf" and "nan".
bool is_decimal_text(std::string_view text) {
    for (char c : text) {
        const bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
        if (!allowed) return false;
    }
    return true;
}

// from_chars takes no '+': one leading '+' is dropped, and no second sign may follow it.
bool unsigned_after_plus(std::string_view& text) {
    // Shortens the caller's view in place. Without the check of the next sign "+-5" would be read
    // as -5; a lone "+" leaves an empty text, which the callers refuse.
    if (text.empty() || text.front() != '+') return true;
    text.remove_prefix(1);
    return text.empty() || (text.front() != '+' && text.front() != '-');
}

}  // namespace

std::optional<std::int32_t> parse_int(std::string_view text) {
    text = trimmed(text);
    if (!unsigned_after_plus(text)) return std::nullopt;
    if (text.empty() || !is_decimal_text(text)) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5" and "1e3" pass the character test, but the conversion stops after the "1", so the end
    // check refuses them. "2147483648" fails with a range error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int32_t> parse_int(std::wstring_view text) {
    const std::optional<std::string> narrow = narrow_ascii(text);
    return narrow ? parse_int(std::string_view(*narrow)) : std::nullopt;
}

std::optional<float> parse_float(std::string_view text) {
    text = trimmed(text);
    if (!unsigned_after_plus(text)) return std::nullopt;
    if (text.empty() || !is_decimal_text(text)) return std::nullopt;
    float value = 0.0f;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A text such as "1e99" is beyond the float range and gives nothing instead of a clamped
    // value.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<float> parse_float(std::wstring_view text) {
    const std::optional<std::string> narrow = narrow_ascii(text);
    return narrow ? parse_float(std::string_view(*narrow)) : std::nullopt;
}

}  // namespace tovek::harvora
