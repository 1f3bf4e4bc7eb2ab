/*
 * Measures how long named scopes take between Begin and End and prints a table of them. While a
 * run is on, entering or leaving a scope only queues a time stamp; End replays the queue into one
 * record per name and converts ticks to milliseconds. GetReport reads those records, so it
 * describes a run only after its End. All state sits in one shared object, and each public
 * function reaches it under its mutex.
 */
#include "framework/base/PerfProfiler.h"

#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "framework/base/FormatString.h"
#include "framework/base/PrecisionTimer.h"
#include "platform/clock.h"

namespace Lumo {

namespace {

// The name is kept as a bare pointer until the queue is replayed, so the text must outlive the
// run's End; string literals do.
struct PerfSample {
    const char* name;
    std::uint64_t stamp;
    bool begin;
};

// Totals of one name. depth counts entries still open, and startStamp belongs to the outermost of
// them. Threads share the record, so overlapping scopes of one name on two threads count as one
// interval.
struct PerfRecord {
    std::uint64_t startStamp = 0;
    std::uint64_t totalTicks = 0;
    double totalMilliseconds = 0.0;
    double longest = 0.0;  // ticks until the run ends, then milliseconds
    std::int32_t depth = 0;
    std::int32_t calls = 0;
};

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Orders names as the C library's case-insensitive comparison does: letters folded to lower case.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Compared as unsigned, so bytes from 0x80 up sort after the ASCII characters whether
            // or not char is signed.
            const auto x = static_cast<unsigned char>(FoldCase(a[i]));
            const auto y = static_cast<unsigned char>(FoldCase(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

struct ProfilerState {
    std::mutex mutex;
    bool running = false;
    std::uint64_t startStamp = 0;
    std::uint64_t overhead = 0;
    double totalTime = 0.0;
    std::vector<PerfSample> pending;
    std::map<std::string, PerfRecord, CaseInsensitiveLess> records;
};

// Built on first use, so a scope entered during static initialisation already finds it.
ProfilerState& SharedProfilerState() {
    static ProfilerState state;
    return state;
}

// Only the outermost begin and end of a name are timed, so recursion is not counted twice. Begins
// at 100 and 120 with ends at 150 and 180 give 2 calls and one duration of 80 ticks.
void ApplySample(ProfilerState& state, const PerfSample& sample) {
    if (sample.begin) {
        // Names differing only in case share a record, which keeps the spelling seen first. The
        // transparent comparison lets this lookup run without building a std::string.
        auto it = state.records.find(std::string_view(sample.name));
        if (it == state.records.end())
            it = state.records.emplace(sample.name, PerfRecord{}).first;
        PerfRecord& record = it->second;
        ++record.calls;
        if (++record.depth == 1)
            record.startStamp = sample.stamp;
        return;
    }
    const auto it = state.records.find(std::string_view(sample.name));
    // Leaving a scope that was never entered (or is not open any more) changes nothing.
    if (it == state.records.end() || it->second.depth <= 0)
        return;
    PerfRecord& record = it->second;
    if (--record.depth > 0)
        return;
    const std::uint64_t duration = sample.stamp - record.startStamp;
    record.totalTicks += duration;
    if (static_cast<double>(duration) > record.longest)
        record.longest = static_cast<double>(duration);
}

// Replays the queue in the order it was filled, which the depth counting depends on. The caller
// must hold the mutex.
void Flush(ProfilerState& state) {
    const std::uint64_t before = platform::cpu_timestamp();
    for (const PerfSample& sample : state.pending)
        ApplySample(state, sample);
    state.pending.clear();
    state.overhead += platform::cpu_timestamp() - before;
}

void AddSample(const char* name, bool begin) {
    ProfilerState& state = SharedProfilerState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.running || name == nullptr)
        return;
    // The stamp is taken inside the lock, so waiting for the lock lengthens a scope at its end but
    // not at its begin.
    state.pending.push_back(PerfSample{name, platform::cpu_timestamp(), begin});
}

}  // namespace

bool PerfProfiler::IsRunning() {
    ProfilerState& state = SharedProfilerState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.running;
}

void PerfProfiler::Begin() {
    ProfilerState& state = SharedProfilerState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.records.clear();
    state.pending.clear();
    state.overhead = 0;
    state.running = true;
    // Taken last, so that clearing the old records is not part of the run.
    state.startStamp = platform::cpu_timestamp();
}

void PerfProfiler::End() {
    ProfilerState& state = SharedProfilerState();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::uint64_t endStamp = platform::cpu_timestamp();
    Flush(state);
    // Samples arriving from here on are dropped. A scope still open now keeps its call count, but
    // its unfinished interval adds no time.
    state.running = false;

    const double rate = static_cast<double>(CpuTicksPerSecond());
    // The flush time is taken off the run's length; a run shorter than that counts as 0
    // instead of wrapping around.
    const std::uint64_t length = endStamp - state.startStamp;
    const std::uint64_t profiled = length > state.overhead ? length - state.overhead : 0;
    // At 3,000,000,000 ticks per second, 3,000,000 ticks make 1 millisecond.
    state.totalTime = static_cast<double>(profiled) * 1000.0 / rate;
    for (auto& [name, record] : state.records) {
        record.totalMilliseconds = static_cast<double>(record.totalTicks) * 1000.0 / rate;
        // Converted in place, so this loop must run only once for each Begin.
        record.longest = record.longest * 1000.0 / rate;
    }
}

std::string PerfProfiler::GetReport() {
    ProfilerState& state = SharedProfilerState();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string report = FormatToString("Total Time: %.2f\n", state.totalTime);
    for (const auto& [name, record] : state.records) {
        // A run too short to measure has no share to show.
        const double share = state.totalTime > 0.0 ? record.totalMilliseconds / state.totalTime * 100.0 : 0.0;
        // Nested calls count in the divisor though only outermost time is summed: 80 ms over 2
        // calls shows an average of 40.
        const double average = record.calls > 0 ? record.totalMilliseconds / record.calls : 0.0;
        // Scopes of different names may nest and each keeps its full time, so the shares can add
        // up to more than 100.
        report += FormatToString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                                 record.calls, share, record.totalMilliseconds, average, record.longest);
    }
    return report;
}

void PerfProfiler::BeginScope(const char* name) { AddSample(name, true); }

void PerfProfiler::EndScope(const char* name) { AddSample(name, false); }

}  // namespace Lumo
