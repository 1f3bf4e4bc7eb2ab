#pragma once
// A numerator/denominator pair kept in lowest terms, such as a screen's aspect ratio.
#include <cstdint>

namespace Lumo {

struct IntRatio {
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;

    // Stores numerator / g and denominator / g, g being their greatest common divisor found
    // by Euclid's algorithm on signed values (the remainder takes the dividend's sign, so a
    // negative g can move the sign from the denominator to the numerator). The pair 0:0 has
    // no divisor and is stored as 1:1.
    void ReduceRatio(std::int32_t numerator, std::int32_t denominator);
};

}  // namespace Lumo
