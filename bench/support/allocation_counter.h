#pragma once
// Heap allocations counted by a replacement of the global operator new, for benchmarks whose
// goal is no allocation per step. A program that calls allocation_count() links the
// replacement (harvora_bench_allocations); the count covers every thread.
//
//     const long long before = bench_support::allocation_count();
//     step();
//     state.counters["allocations_per_step"] = allocation_count() - before;
namespace bench_support {

long long allocation_count();

}  // namespace bench_support
