#pragma once
// The value syntax of resource manifest attributes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumo {

// Base 10: optional leading white space, an optional sign, then digits up to the first
// other character; 0 without a digit. Values beyond 32 bits saturate.
std::int32_t ParseManifestInt(std::wstring_view text);

// A decimal number with optional sign, fraction and exponent after optional white space.
// False (value untouched) when the text does not begin with a number.
bool ParseManifestDouble(std::wstring_view text, double& value);

// Hexadecimal digits, optionally after "0x", after optional white space. False (value
// untouched) without a digit; values beyond 32 bits saturate.
bool ParseManifestHex(std::wstring_view text, std::uint32_t& value);

// A comma-separated list of integers read as ParseManifestInt reads them: "10,20,30" gives
// 10, 20, 30; "1,,2" gives 1, 0, 2; "" gives a single 0; "5," gives 5, 0.
void ParseIntList(std::wstring_view text, std::vector<std::int32_t>& list);

// The tags of a font entry: split at commas, spaces, tabs and line breaks, empty pieces
// skipped, in order.
std::vector<std::string> SplitFontTags(std::string_view tags);

}  // namespace Lumo
