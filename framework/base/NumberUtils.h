#pragma once
// Number parsing and formatting of the framework. The parsers accept no white space, no plus
// sign and no exponent; on failure they give false and set the value to 0.
#include <cstdint>
#include <string>
#include <string_view>

namespace Lumo {

// An optional leading '-', then decimal digits; "0x" or "0X" at the very start switches to
// hexadecimal digits (so a hexadecimal value cannot carry a sign). A lone "-" or "0x" gives
// 0 and true. The value wraps around modulo 2^32 instead of overflowing.
bool ParseInt(std::string_view text, std::int32_t& value);
bool ParseInt(std::wstring_view text, std::int32_t& value);

// An optional leading '-', decimal digits, and optionally '.' and more decimal digits
// ("1." and "-.5" are numbers).
bool ParseDouble(std::wstring_view text, double& value);

// Decimal digits with ',' before every group of three from the right: 1234567 gives
// "1,234,567". The value is a count: a negative one gives the empty string.
std::wstring FormatThousands(std::int32_t value);
// The same for byte counts and totals beyond the int range.
std::wstring FormatThousands(std::uint64_t value);

// v cut toward zero and kept inside the int range; NaN gives 0.
int TruncateToInt(double v);
// v kept inside the int range.
int ClampToInt(long long v);
// v cut toward zero, for the drawing code's coordinates, which are finite and far inside the
// 64-bit range when they get here.
inline std::int64_t TruncateToInt64(double v) { return static_cast<std::int64_t>(v); }

}  // namespace Lumo
