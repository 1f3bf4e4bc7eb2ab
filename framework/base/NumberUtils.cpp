/*
 * Converts between text and numbers, and narrows wide values to int, without consulting the
 * locale. The parsers walk the text once, collect the value in a local and store it only after the
 * last character is accepted, so a failure at any point leaves the 0 written at the start. Both
 * ParseInt overloads share one template, and both FormatThousands overloads end in the 64-bit one.
 */
#include "framework/base/NumberUtils.h"

#include <algorithm>
#include <limits>

namespace Lumo {

namespace {

// Value of a digit in the given radix, or -1.
template <typename Char>
int DigitValue(Char c, int radix) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (radix == 16) {
        if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

template <typename Char>
bool ParseIntImpl(std::basic_string_view<Char> text, std::int32_t& value) {
    value = 0;
    if (text.empty())
        return false;
    // Unsigned, so that long digit strings wrap around instead of overflowing.
    std::uint32_t accumulated = 0;
    std::uint32_t radix = 10;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const Char c = text[i];
        const int digit = DigitValue(c, static_cast<int>(radix));
        if (digit >= 0) {
            accumulated = accumulated * radix + static_cast<std::uint32_t>(digit);
        } else if ((c == 'x' || c == 'X') && i == 1 && accumulated == 0) {
            // In "0x1F" the leading 0 leaves accumulated at 0, so the x at index 1 only switches
            // the radix; 1 and F then give 1 * 16 + 15 = 31.
            radix = 16;
        } else {
            return false;
        }
    }
    // Negating in unsigned arithmetic also covers "-2147483648", whose magnitude does not fit a
    // signed 32-bit value.
    if (negative)
        accumulated = 0u - accumulated;
    value = static_cast<std::int32_t>(accumulated);
    return true;
}

}  // namespace

bool ParseInt(std::string_view text, std::int32_t& value) { return ParseIntImpl(text, value); }

bool ParseInt(std::wstring_view text, std::int32_t& value) { return ParseIntImpl(text, value); }

bool ParseDouble(std::wstring_view text, double& value) {
    value = 0.0;
    if (text.empty())
        return false;
    double result = 0.0;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == L'-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'.') {
            ++i;
            // The second loop accepts digits only, so another '.' as in "1.2.3" fails there.
            break;
        }
        if (c < L'0' || c > L'9')
            return false;
        result = result * 10.0 + static_cast<double>(c - L'0');
    }
    double factor = 0.1;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return false;
        // For "2.75" this adds 7 * 0.1 and then 5 * 0.01 to the 2 already collected.
        result += static_cast<double>(c - L'0') * factor;
        factor /= 10.0;
    }
    value = negative ? -result : result;
    return true;
}

std::wstring FormatThousands(std::int32_t value) {
    if (value < 0)
        return std::wstring();
    // The cast selects the 64-bit overload; without it the function would call itself forever.
    return FormatThousands(static_cast<std::uint64_t>(value));
}

std::wstring FormatThousands(std::uint64_t value) {
    const std::wstring digits = std::to_wstring(value);
    std::wstring result;
    result.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // With 1234567 the digits left are 6 at i = 1 and 3 at i = 4, so commas go before the 2
        // and the 5. The test for i = 0 keeps 123456 from starting with one.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            result.push_back(L',');
        result.push_back(digits[i]);
    }
    return result;
}

int TruncateToInt(double v)
{
    // Only NaN differs from itself. It would pass both range checks below unnoticed and reach a
    // cast that is undefined for it.
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace Lumo
