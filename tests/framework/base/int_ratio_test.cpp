/*
 * Checks that a new ratio is 1:1 and that ReduceRatio stores its two arguments in lowest terms,
 * with any minus sign on the numerator.
 */
#include "framework/base/IntRatio.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(IntRatioTest, StartsAtOneToOne) {
    Lumo::IntRatio ratio;
    EXPECT_EQ(ratio.numerator, 1);
    EXPECT_EQ(ratio.denominator, 1);
}

TEST(IntRatioTest, ReduceRatioTable) {
    // 800:600 shares the factor 200 and becomes 4:3. A lone zero side turns the other into 1, and
    // 0:0 falls back to 1:1.
    const struct {
        std::int32_t a, b, numerator, denominator;
    } cases[] = {
        {800, 600, 4, 3},   {1280, 1024, 5, 4}, {5, 0, 1, 0},     {0, 7, 0, 1},     {0, 0, 1, 1},
        {7, 7, 1, 1},       {13, 5, 13, 5},     {-4, 6, -2, 3},   {4, -6, -2, 3},   {-4, -6, 2, 3},
        {INT32_MIN, 2, INT32_MIN / 2, 1},       {INT32_MAX, INT32_MAX, 1, 1},
    };
    for (const auto& c : cases) {
        Lumo::IntRatio ratio;
        ratio.ReduceRatio(c.a, c.b);
        EXPECT_EQ(ratio.numerator, c.numerator) << c.a << ':' << c.b;
        EXPECT_EQ(ratio.denominator, c.denominator) << c.a << ':' << c.b;
    }
}

}  // namespace
