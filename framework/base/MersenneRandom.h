#pragma once
// The framework's own random generator: the published 32-bit Mersenne Twister (MT19937).
// Start-up seeds the process-wide instance from the tick count and demo playback seeds it
// again from the demo file, so a recording and its playback start from the same state.
// The game's own draws use a separate generator.
#include <array>
#include <cstdint>

namespace Lumo {

class MersenneRandom {
public:
    static constexpr int kStateSize = 624;
    static constexpr std::uint32_t kDefaultSeed = 4357;

    MersenneRandom();

    // The reference initialisation (multiplier 1812433253). A seed of 0 means kDefaultSeed.
    void Seed(std::uint32_t seed);
    // The next output of the reference generator (genrand_int32).
    std::uint32_t Next();

    const std::array<std::uint32_t, kStateSize>& GetState() const { return state; }
    // Position of the next state word; kStateSize right after seeding.
    int GetIndex() const { return index; }

private:
    void Regenerate();

    std::array<std::uint32_t, kStateSize> state{};
    int index = kStateSize;
};

// The process-wide generator, created (and seeded with the default seed) on first use.
MersenneRandom& GlobalRandom();
// Seeds the process-wide generator.
void SeedRandom(std::uint32_t seed);

}  // namespace Lumo
