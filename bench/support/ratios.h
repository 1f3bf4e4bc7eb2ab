#pragma once
// The ratios a benchmark program prints at its end, one line each, so that one command can
// gather every ratio of the project (scripts/bench-ratios.sh). A ratio is above 1 when our
// code is faster than its reference.
//  - A counter whose name starts with "vs_" (e.g. "vs_pixman", "vs_memcpy") is a ratio that
//    the benchmark measured itself.
//  - Compare() pairs two benchmarks of the program that do the same work.
//  - Note() says, beside the figures of the benchmarks whose name starts with a prefix, what
//    the comparison does and does not count.
#include <string>

namespace benchsupport {

// The ratio of a counter of `ours` to the same counter of `reference` (both rates, e.g.
// "bytes_per_second"), printed as `label`.
bool Compare(const std::string& label, const std::string& ours, const std::string& reference,
             const std::string& counter);

bool Note(const std::string& benchmarkPrefix, const std::string& text);

}  // namespace benchsupport
