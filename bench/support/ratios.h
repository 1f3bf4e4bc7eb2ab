#pragma once
// The ratios a benchmark program prints at its end, one line each, so that one command can
// gather every ratio of the project (scripts/bench-ratios.sh). A ratio is above 1 when our
// code is faster than its reference.
//  - A counter whose name starts with "vs_" (e.g. "vs_pixman", "vs_memcpy") is a ratio that
//    the benchmark measured itself.
//  - Compare() pairs two benchmarks of the program that do the same work.
//  - Note() says, beside the figures of the benchmarks whose name starts with a prefix, what
//    the comparison does and does not count.
// The program ends with exit code 1 when a benchmark reported an error (State::SkipWithError):
// a benchmark that read back wrong data or failed a step is a fault, even though the others
// ran. One that cannot run on this machine at all says so with SkipUnavailable() instead.
#include <benchmark/benchmark.h>

#include <string>

namespace benchsupport {

// The ratio of a counter of `ours` to the same counter of `reference` (both rates, e.g.
// "bytes_per_second"), printed as `label`.
bool Compare(const std::string& label, const std::string& ours, const std::string& reference,
             const std::string& counter);

bool Note(const std::string& benchmarkPrefix, const std::string& text);

// A smoke run (the bench_smoke.* entries of the test suite set HARVORA_BENCH_SMOKE=1) checks
// that every benchmark runs to its end, not what it measures. A benchmark that fixes its own
// minimum time or iteration count for steadier figures passes it through these: the figure
// asked, or under a smoke run the shortest run Google Benchmark makes (one iteration).
double MinTime(double seconds);
benchmark::IterationCount Iterations(benchmark::IterationCount count);

// Ends a benchmark that needs what this machine lacks (an X display, a 3-D device): it is
// reported with the reason, and the program still ends well.
void SkipUnavailable(benchmark::State& state, const std::string& why);

}  // namespace benchsupport
