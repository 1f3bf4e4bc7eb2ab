// Cost of one profiler region nested inside another (a region sits in every tick of the game),
// beside the reference of two cpu_ticks() reads, the least any timed region needs, measured in
// the same run.
#include <benchmark/benchmark.h>

#include "foundation/cpu_info.h"
#include "foundation/profiler.h"

namespace {

const char kOuter[] = "bench outer";
const char kInner[] = "bench inner";

void NestedRegion(benchmark::State& state) {
    tovek::ProfileNode outer(kOuter);  // the region every iteration nests under
    for (auto _ : state) {
        tovek::ProfileNode inner(kInner);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NestedRegion);

void TwoCpuTicksReads(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovek::cpu_ticks());
        benchmark::DoNotOptimize(tovek::cpu_ticks());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TwoCpuTicksReads);

}  // namespace
