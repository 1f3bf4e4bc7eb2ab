#pragma once
// Timing two ways of doing the same job side by side on a shared machine, in one process:
// each is timed in short turns, alternating, so that a change of the machine's load hits
// both alike. The ratio is the median of the ratios of the turns taken together.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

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
    double ours = 0;       // the best turn's rate
    double reference = 0;  // the best turn's rate
    // The median over the pairs of turns of ours / reference (above 1 when ours is faster):
    // each pair ran back to back under the same load, where the two best turns may not have.
    double ratio = 0;
};

// The two are timed in pairs of turns. Which goes first alternates from pair to pair (A B,
// B A, A B, ...), so neither always runs in the caches the other left behind.
inline Rates BestOfTurns(const std::function<void()>& ours, const std::function<void()>& reference,
                         double unitsPerCall, int turns = 11, double secondsPerTurn = 0.03)
{
    Rates rates;
    std::vector<double> ratios;
    for (int turn = 0; turn < turns; ++turn) {
        double a = 0, b = 0;
        if (turn % 2 == 0) {
            a = Rate(ours, unitsPerCall, secondsPerTurn);
            b = Rate(reference, unitsPerCall, secondsPerTurn);
        } else {
            b = Rate(reference, unitsPerCall, secondsPerTurn);
            a = Rate(ours, unitsPerCall, secondsPerTurn);
        }
        rates.ours = std::max(rates.ours, a);
        rates.reference = std::max(rates.reference, b);
        ratios.push_back(a / b);
    }
    if (ratios.empty())
        return rates;
    std::sort(ratios.begin(), ratios.end());
    const std::size_t middle = ratios.size() / 2;
    rates.ratio = ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
    return rates;
}

}  // namespace benchsupport
