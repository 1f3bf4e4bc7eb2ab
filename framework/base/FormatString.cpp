#include "framework/base/FormatString.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace Lumo {

namespace {
// Most texts fit the first attempt, which uses a buffer on the stack.
constexpr std::size_t kFirstLimit = 160;
}  // namespace

std::string FormatToString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatToStringV(format, args);
    va_end(args);
    return result;
}

std::string FormatToStringV(const char* format, va_list args) {
    if (format == nullptr)
        return std::string();
    char first[kFirstLimit + 1];
    va_list attempt;
    va_copy(attempt, args);
    const int length = std::vsnprintf(first, sizeof first, format, attempt);
    va_end(attempt);
    if (length < 0)
        return std::string();
    const auto needed = static_cast<std::size_t>(length);
    if (needed <= kFirstLimit)
        return std::string(first, needed);

    // The limit doubles until the text fits, as it always has; the formatter told us the
    // length, so one more attempt is enough.
    std::size_t limit = kFirstLimit;
    while (limit < needed) limit *= 2;
    std::vector<char> buffer(limit + 1);
    va_copy(attempt, args);
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, attempt);
    va_end(attempt);
    if (written < 0 || static_cast<std::size_t>(written) > limit)
        return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(written));
}

std::wstring WFormatToString(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring result = WFormatToStringV(format, args);
    va_end(args);
    return result;
}

std::wstring WFormatToStringV(const wchar_t* format, va_list args) {
    if (format == nullptr)
        return std::wstring();
    // vswprintf does not tell how long the text would be: it fails alike for a small buffer
    // and for an encoding error. So the limit doubles, each attempt with its own copy of the
    // arguments, up to the largest limit.
    std::vector<wchar_t> buffer(kFirstLimit + 1);
    std::size_t limit = kFirstLimit;
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        const int written = std::vswprintf(buffer.data(), limit + 1, format, attempt);
        va_end(attempt);
        if (written >= 0 && static_cast<std::size_t>(written) <= limit)
            return std::wstring(buffer.data(), static_cast<std::size_t>(written));
        if (limit >= kMaxWideFormatLength)
            return std::wstring();
        limit *= 2;
        buffer.resize(limit + 1);
    }
}

}  // namespace Lumo
