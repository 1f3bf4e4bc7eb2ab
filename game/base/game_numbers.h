#pragma once
// Whether a text of the game's data documents is written as one plain number, independently of
// the locale: the whole text (blanks around it allowed) must be one decimal number. The data
// checks warn of "12abc", "1,5" or an empty text; the readers take their leading number.
//
//     parse_int(L"250");        // 250
//     parse_float(L" -0.5 ");   // -0.5f
//     parse_int(L"12abc");      // nothing
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovek::harvora {

// An optional sign and decimal digits, within the int32 range.
std::optional<std::int32_t> parse_int(std::string_view text);
std::optional<std::int32_t> parse_int(std::wstring_view text);
// A finite decimal number ("1", "-0.25", "1e3"); no hexadecimal, no "inf" or "nan".
std::optional<float> parse_float(std::string_view text);
std::optional<float> parse_float(std::wstring_view text);

}  // namespace tovek::harvora
