/*
 * Checks the random generator against the 32-bit Mersenne Twister in three ways: the state right
 * after seeding, known outputs for one seed, and a draw-by-draw comparison with std::mt19937. Seed
 * fills the state and Next draws from it. The last test covers the process-wide generator behind
 * SeedRandom, which must give the same sequence as a local one.
 */
#include "framework/base/MersenneRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// This is the seeding recurrence for word 1, with unsigned arithmetic wrapping at 32 bits; seed 1
// gives 1812433254.
std::uint32_t ExpectedSecondWord(std::uint32_t s) { return 1812433253u * (s ^ (s >> 30)) + 1u; }

TEST(MersenneRandomTest, SeedingFillsTheReferenceState) {
    const std::uint32_t seeds[] = {1, 4357, 5489, 0x80000000u, 0xFFFFFFFFu};
    for (std::uint32_t seed : seeds) {
        Lumo::MersenneRandom random;
        // The draw moves the generator off its constructed state, so the checks show what Seed
        // itself resets.
        random.Next();
        random.Seed(seed);
        EXPECT_EQ(random.GetState()[0], seed);
        EXPECT_EQ(random.GetState()[1], ExpectedSecondWord(seed)) << seed;
        EXPECT_EQ(random.GetIndex(), Lumo::MersenneRandom::kStateSize);
    }
}

TEST(MersenneRandomTest, ZeroSeedMeansDefaultSeed) {
    Lumo::MersenneRandom zero;
    // Seed 0 is replaced by 4357, which std::mt19937 does not do, so 0 is left out of the
    // comparison with it below.
    zero.Seed(0);
    Lumo::MersenneRandom fixed;
    fixed.Seed(4357);
    EXPECT_EQ(zero.GetState(), fixed.GetState());
    EXPECT_EQ(zero.GetIndex(), fixed.GetIndex());
}

TEST(MersenneRandomTest, ConstructorSeedsWithDefault) {
    Lumo::MersenneRandom constructed;
    Lumo::MersenneRandom seeded;
    seeded.Seed(4357);
    EXPECT_EQ(constructed.GetState(), seeded.GetState());
}

TEST(MersenneRandomTest, PublishedOutputsForSeed5489) {
    Lumo::MersenneRandom random;
    random.Seed(5489);
    const std::uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (std::uint32_t expected : first) EXPECT_EQ(random.Next(), expected);
    // The reference's 10000th output for this seed.
    for (int i = 5; i < 9999; ++i) random.Next();
    // Five outputs were compared and 9994 skipped, which makes this one number 10000.
    EXPECT_EQ(random.Next(), 4123659995u);
}

TEST(MersenneRandomTest, MatchesStandardGeneratorAcrossRegenerations) {
    const std::uint32_t seeds[] = {1, 4357, 123456789u, 0xDEADBEEFu};
    for (std::uint32_t seed : seeds) {
        Lumo::MersenneRandom random;
        random.Seed(seed);
        std::mt19937 reference(seed);
        // The state holds 624 words, so 2000 draws use it up three times and go into a fourth
        // block. ASSERT stops at the first difference, since the later draws would mostly differ
        // too.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(random.Next(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(MersenneRandomTest, SeedRandomReseedsTheGlobalGenerator) {
    Lumo::SeedRandom(77);
    const std::uint32_t first = Lumo::GlobalRandom().Next();
    Lumo::SeedRandom(77);
    EXPECT_EQ(Lumo::GlobalRandom().Next(), first);
    Lumo::MersenneRandom local;
    local.Seed(77);
    EXPECT_EQ(local.Next(), first);
}

}  // namespace
