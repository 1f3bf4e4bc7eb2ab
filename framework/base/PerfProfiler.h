#pragma once
// A flat profiler of named scopes, stamped with the processor's time-stamp counter. Samples
// are only collected while it runs; they are applied all at once when it ends, and the time
// spent applying them is taken off the total. A developer key begins a run and, pressed
// again, ends it and shows the report.
#include <cstdint>
#include <string>

namespace Lumo {

class PerfProfiler {
public:
    static bool IsRunning();
    // Forgets the last run and starts a new one (also while running).
    static void Begin();
    // Ends the run and turns the collected samples into per-scope times.
    static void End();
    // "Total Time: <ms>" and one line per scope (in case-insensitive name order) with its
    // calls, share of the total, total, average and longest milliseconds.
    static std::string GetReport();

    // Entering and leaving a scope while the profiler runs. The name must outlive the run
    // (a string literal); names that differ only in ASCII case are one scope, and recursive
    // entries are timed from the outermost one.
    static void BeginScope(const char* name);
    static void EndScope(const char* name);
};

// Times the enclosing block as a profiler scope.
class PerfScope {
public:
    explicit PerfScope(const char* scopeName) : name(scopeName) { PerfProfiler::BeginScope(name); }
    ~PerfScope() { PerfProfiler::EndScope(name); }
    PerfScope(const PerfScope&) = delete;
    PerfScope& operator=(const PerfScope&) = delete;

private:
    const char* name;
};

}  // namespace Lumo
