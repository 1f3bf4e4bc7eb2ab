#include "framework/base/FormatString.h"

#include <cstdio>
#include <cwchar>
#include <type_traits>
#include <vector>

namespace Lumo {

namespace {

// Most texts fit the first attempt, which uses a buffer on the stack.
constexpr std::size_t kFirstLimit = 160;

int Print(char* out, std::size_t size, const char* format, va_list args)
{
    return std::vsnprintf(out, size, format, args);
}

int Print(wchar_t* out, std::size_t size, const wchar_t* format, va_list args)
{
    return std::vswprintf(out, size, format, args);
}

// vsnprintf tells how long the text would be; vswprintf fails alike for a small buffer and
// for an encoding error.
template <class Char>
constexpr bool kTellsLength = std::is_same_v<Char, char>;

// The limit doubles from kFirstLimit until the text fits, each attempt with its own copy of
// the arguments. Where the formatter tells the length one more attempt is enough; where it
// does not, the doubling stops at kMaxWideFormatLength.
template <class Char>
std::basic_string<Char> FormatWith(const Char* format, va_list args)
{
    using Text = std::basic_string<Char>;
    if (format == nullptr)
        return Text();
    Char first[kFirstLimit + 1];
    std::vector<Char> grown;
    Char* buffer = first;
    std::size_t limit = kFirstLimit;
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        const int written = Print(buffer, limit + 1, format, attempt);
        va_end(attempt);
        if (written >= 0 && static_cast<std::size_t>(written) <= limit)
            return Text(buffer, static_cast<std::size_t>(written));
        if constexpr (kTellsLength<Char>) {
            // An encoding error, or a second attempt that did not fit what the first told.
            if (written < 0 || buffer != first)
                return Text();
            while (limit < static_cast<std::size_t>(written))
                limit *= 2;
        } else {
            if (limit >= kMaxWideFormatLength)
                return Text();
            limit *= 2;
        }
        grown.resize(limit + 1);
        buffer = grown.data();
    }
}

}  // namespace

std::string FormatToString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatWith(format, args);
    va_end(args);
    return result;
}

std::string FormatToStringV(const char* format, va_list args) { return FormatWith(format, args); }

std::wstring WFormatToString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring result = FormatWith(format, args);
    va_end(args);
    return result;
}

std::wstring WFormatToStringV(const wchar_t* format, va_list args) { return FormatWith(format, args); }

}  // namespace Lumo
