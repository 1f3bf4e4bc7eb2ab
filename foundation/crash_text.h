#pragma once
// A line of text made in a fixed buffer, without allocating: the crashed process's signal
// handler writes its lines with it. What does not fit is left out.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tovek {

template <std::size_t N>
class CrashText {
public:
    CrashText& add(const char* text) {
        if (text) add(std::string_view(text, std::strlen(text)));
        return *this;
    }
    CrashText& add(std::string_view text) {
        const std::size_t count = std::min(text.size(), N - length_);
        std::memcpy(buffer_ + length_, text.data(), count);
        length_ += count;
        return *this;
    }
    template <typename Number, typename = std::enable_if_t<std::is_unsigned_v<Number>>>
    CrashText& add(Number number) {
        return add_number(number);
    }
    CrashText& add_number(unsigned long long number) {
        char digits[24];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0 && length_ < N) buffer_[length_++] = digits[--count];
        return *this;
    }
    std::string_view view() const { return std::string_view(buffer_, length_); }

private:
    char buffer_[N];
    std::size_t length_ = 0;
};

}  // namespace tovek
