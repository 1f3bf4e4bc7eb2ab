#pragma once
// printf-style formatting into strings of any length.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace Lumo {

#if defined(__GNUC__)
#define LUMO_PRINTF_FORMAT(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define LUMO_PRINTF_FORMAT(format_index, first_arg)
#endif

// The formatted text, or the empty string when the format cannot be applied (an encoding
// error of the C library).
std::string FormatToString(const char* format, ...) LUMO_PRINTF_FORMAT(1, 2);
std::string FormatToStringV(const char* format, va_list args);

// The wide twins. A wide text longer than kMaxWideFormatLength characters cannot be produced
// and gives the empty string, as does an encoding error.
std::wstring WFormatToString(const wchar_t* format, ...);
std::wstring WFormatToStringV(const wchar_t* format, va_list args);

// Most characters the wide formatting produces: the limit reached by doubling the first
// attempt's 160 characters until it passes 1,000,000.
inline constexpr std::size_t kMaxWideFormatLength = 1310720;

}  // namespace Lumo
