// Conversions of wide numbers into the int range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/base/NumberUtils.h"

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(NumberLimitsTest, TruncateToInt)
{
    // The fraction is cut toward zero, so -1.9 gives -1 and not -2. Infinities stop at the nearer
    // int limit, while NaN has no nearer limit and gives 0.
    const struct {
        double value;
        int expected;
    } cases[] = {
        {1.9, 1},   {-1.9, -1}, {0.0, 0}, {2147483646.7, 2147483646}, {1e300, kMax}, {-1e300, kMin},
        {INFINITY, kMax}, {-INFINITY, kMin}, {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::TruncateToInt(c.value), c.expected) << c.value;
}

TEST(NumberLimitsTest, ClampToInt)
{
    EXPECT_EQ(Lumo::ClampToInt(42), 42);
    EXPECT_EQ(Lumo::ClampToInt(-42), -42);
    // The low 32 bits of 1LL << 40 are zero, so a plain narrowing would give 0 here instead of the
    // limit.
    EXPECT_EQ(Lumo::ClampToInt(1LL << 40), kMax);
    EXPECT_EQ(Lumo::ClampToInt(-(1LL << 40)), kMin);
}

}  // namespace
