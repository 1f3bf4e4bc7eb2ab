#pragma once
// The game's one source of randomness: a linear congruential generator with a 15-bit result,
// x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF. A fixed seed gives the same sequence
// on every run, which recorded demos and tests rely on.
#include <cstdint>

namespace tovek {

class GameRandom {
public:
    static constexpr std::int32_t max_value = 0x7FFF;

    explicit GameRandom(std::uint32_t seed = 1) : state_(seed) {}

    void seed(std::uint32_t seed) { state_ = seed; }
    std::uint32_t state() const { return state_; }

    // The next value, 0 to max_value.
    std::int32_t next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<std::int32_t>((state_ >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t state_;
};

// The process-wide generator that the game draws from.
GameRandom& game_random();

}  // namespace tovek
