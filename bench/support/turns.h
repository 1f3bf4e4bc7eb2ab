#pragma once
// Timing two ways of doing the same job side by side on a shared machine: each is timed in
// short turns, alternating, and keeps its best turn.
#include <algorithm>
#include <chrono>
#include <functional>

namespace benchsupport {

// Units per second of `op` (which handles `units` per call), timed for about `seconds`
// after one call to warm up.
inline double Rate(const std::function<void()>& op, double units, double seconds)
{
    using Clock = std::chrono::steady_clock;
    op();
    int calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        op();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return calls * units / elapsed;
}

struct Rates {
    double ours = 0;
    double reference = 0;
};

// The two are timed in turns, and each keeps its best turn: on a shared machine a slow
// turn is other work, not the code, and taking turns exposes both to the same load.
inline Rates BestOfTurns(const std::function<void()>& ours, const std::function<void()>& reference,
                         double unitsPerCall, int turns = 7, double secondsPerTurn = 0.03)
{
    Rates rates;
    for (int turn = 0; turn < turns; ++turn) {
        rates.ours = std::max(rates.ours, Rate(ours, unitsPerCall, secondsPerTurn));
        rates.reference = std::max(rates.reference, Rate(reference, unitsPerCall, secondsPerTurn));
    }
    return rates;
}

}  // namespace benchsupport
