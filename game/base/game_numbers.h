#pragma once
// Numbers in the game's data documents, read strictly and independently of the locale: the
// whole text (blanks around it allowed) must be one decimal number, so "12abc", "1,5" or an
// empty text is refused instead of read as a part or as 0.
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
