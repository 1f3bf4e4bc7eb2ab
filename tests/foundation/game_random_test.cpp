// The game's generator: its first values for fixed seeds follow x = x * 214013 + 2531011,
// (x >> 16) & 0x7FFF.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/game_random.h"

namespace {

// Pins the generator's output in two ways: against a fixed list for seed 1, and against the
// recurrence worked out beside it for another seed, where the state must agree after every step
// too. A second test shows that seeding alone decides the sequence and that values stay in range.
TEST(GameRandom, FirstValuesOfSeedOneAndOfAnotherSeed) {
    tovek::GameRandom one(1);
    std::vector<int> values;
    for (int i = 0; i < 10; ++i) values.push_back(one.next());
    EXPECT_EQ(values, (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));

    tovek::GameRandom other(12345);
    std::uint32_t x = 12345;
    for (int i = 0; i < 1000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, which the recurrence relies on. From seed 1 the
        // first x is 2745024, and its upper bits give 41.
        x = x * 214013u + 2531011u;
        ASSERT_EQ(other.next(), static_cast<int>((x >> 16) & 0x7FFF)) << "value " << i;
        ASSERT_EQ(other.state(), x);
    }
}

TEST(GameRandom, SeedingAgainRestartsTheSequence) {
    tovek::GameRandom random(7);
    const int first = random.next();
    const int second = random.next();
    random.seed(7);
    EXPECT_EQ(random.next(), first);
    EXPECT_EQ(random.next(), second);
    for (int i = 0; i < 100; ++i) {
        const int value = random.next();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, tovek::GameRandom::max_value);
    }
}

}  // namespace
