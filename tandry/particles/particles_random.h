#pragma once
// The particles' own random numbers: one 32-bit seed (in the library state) shared by every emitter,
// advanced as seed = seed x 214013 + 2531011. It is seeded from the clock's tick count when
// the first emitter is made, unless a seed was set before.
#include <cstdint>

namespace tovek::tandry {

// Sets the seed to n, or to the clock's tick count (milliseconds) when n is 0.
void particle_random_seed(std::uint32_t n);
// Seeds from the clock unless seeded already.
void particle_random_seed_once();
std::uint32_t particle_random_state();
// min + (seed >> 16) / 65535 x (max - min).
float particle_random_float(float min, float max);
// min + ((seed >> 15) xor seed) mod (max - min + 1), computed unsigned.
int particle_random_int(int min, int max);

}  // namespace tovek::tandry
