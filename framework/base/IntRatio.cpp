#include "framework/base/IntRatio.h"

namespace Lumo {

void IntRatio::ReduceRatio(std::int32_t a, std::int32_t b) {
    if (a == 0 && b == 0) {
        numerator = 1;
        denominator = 1;
        return;
    }
    // 64-bit so that the most negative 32-bit value divides without overflow.
    std::int64_t d = a;
    std::int64_t c = b;
    while (c != 0) {
        const std::int64_t remainder = d % c;
        d = c;
        c = remainder;
    }
    numerator = static_cast<std::int32_t>(a / d);
    denominator = static_cast<std::int32_t>(b / d);
}

}  // namespace Lumo
