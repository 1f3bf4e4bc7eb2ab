/*
 * Steps one linear congruential generator held in the library state in use: a float or integer
 * draw advances it once, then shapes the new state into the range asked for. Draws do not check
 * for seeding, so an unseeded sequence starts from state 0. Setting the same non-zero seed again
 * repeats the sequence.
 */
#include "tandry/particles/particles_random.h"

#include "platform/clock.h"
#include "tandry/base/library_state.h"

namespace tovek::tandry {

namespace {

struct ParticleSeed {
    std::uint32_t value = 0;
    bool seeded = false;
};

ParticleSeed& seed() { return LibraryState::in_use().part<ParticleSeed>(); }

std::uint32_t advance() {
    ParticleSeed& s = seed();
    s.value = s.value * 214013u + 2531011u;
    return s.value;
}

}  // namespace

void particle_random_seed(std::uint32_t n) {
    ParticleSeed& s = seed();
    s.value = n != 0 ? n : platform::tick_count();
    s.seeded = true;
}

void particle_random_seed_once() {
    if (!seed().seeded)
        particle_random_seed(0);
}

std::uint32_t particle_random_state() { return seed().value; }

float particle_random_float(float min, float max) {
    const std::uint32_t seed = advance();
    // The top 16 bits run from 0 to 65535, so both ends of the range can be reached. From state 0
    // the next state is 2531011, its top half is 38, and a range of 0 to 1 gives about 0.00058.
    return static_cast<float>(static_cast<double>(min) + static_cast<double>(seed >> 16) * (1.0 / 65535.0) *
                                                             (static_cast<double>(max) - static_cast<double>(min)));
}

int particle_random_int(int min, int max) {
    const std::uint32_t seed = advance();
    const std::uint32_t span = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min) + 1u;
    // A span of 0 is the whole 32-bit range.
    const std::uint32_t mixed = (seed >> 15) ^ seed;
    // For 1 to 6 the span is 6; state 2531011 mixes to 2530958, whose remainder 2 gives 3. The
    // span of 0 is tested first because a remainder by 0 is undefined.
    return static_cast<int>(static_cast<std::uint32_t>(min) + (span != 0 ? mixed % span : mixed));
}

}  // namespace tovek::tandry
