/*
 * Produces the MT19937 sequence from a state of 624 words: draws read it one word at a time, and
 * the whole state is renewed in place once used up. Seeding leaves the index at the end, so the
 * next draw renews the state first.
 */
#include "framework/base/MersenneRandom.h"

namespace Lumo {

namespace {
constexpr int kShift = 397;
constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

MersenneRandom::MersenneRandom() { Seed(kDefaultSeed); }

void MersenneRandom::Seed(std::uint32_t seed) {
    if (seed == 0)
        seed = kDefaultSeed;
    state[0] = seed;
    for (int i = 1; i < kStateSize; ++i) {
        const std::uint32_t previous = state[i - 1];
        state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    index = kStateSize;
}

void MersenneRandom::Regenerate() {
    for (int i = 0; i < kStateSize; ++i) {
        const std::uint32_t y = (state[i] & kUpperMask) | (state[(i + 1) % kStateSize] & kLowerMask);
        // From i = 227 on, (i + 397) % 624 lands on words already renewed in this pass, so the
        // loop must run upwards and in place.
        state[i] = state[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    index = 0;
}

std::uint32_t MersenneRandom::Next() {
    if (index >= kStateSize)
        Regenerate();
    std::uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

MersenneRandom& GlobalRandom() {
    static MersenneRandom instance;
    return instance;
}

void SeedRandom(std::uint32_t seed) { GlobalRandom().Seed(seed); }

}  // namespace Lumo
