// The main of every benchmark program: the rasteriser's drawing variants filled as at the
// program's start, Google Benchmark's console output, then the table of ratios (see ratios.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bench/support/ratios.h"
#include "framework/raster/TriangleDrawTable.h"

namespace benchsupport {

namespace {

// What SkipUnavailable() puts before its reason, so the reporter tells it from a failure.
const std::string unavailable_prefix = "unavailable here: ";

bool smoke_run()
{
    const char* smoke = std::getenv("HARVORA_BENCH_SMOKE");
    return smoke != nullptr && std::string(smoke) == "1";
}

struct Pairing {
    std::string label;
    std::string ours;
    std::string reference;
    std::string counter;
};

// Filled while the program starts (static registration), read after the runs.
std::vector<Pairing>& Pairings()
{
    static std::vector<Pairing> pairings;
    return pairings;
}

std::vector<std::pair<std::string, std::string>>& Notes()
{
    static std::vector<std::pair<std::string, std::string>> notes;
    return notes;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, as the library's own reporter is: a log keeps plain text.
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred && run.error_message.rfind(unavailable_prefix, 0) != 0)
                failures_.push_back(run.benchmark_name() + ": " + run.error_message);
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            auto& kept = counters_[run.benchmark_name()];
            for (const auto& [name, counter] : run.counters)
                kept[name] = counter.value;
            order_.push_back(run.benchmark_name());
            // Pairings name a benchmark as it was registered, without the settings (such as
            // a minimum time) that the full name carries after it.
            const std::string& function = run.run_name.function_name;
            const std::string& args = run.run_name.args;
            counters_.emplace(args.empty() ? function : function + "/" + args, kept);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nRatios (above 1: ours is faster than the reference)\n";
        for (const std::string& name : order_) {
            for (const auto& [counter, value] : counters_[name])
                if (counter.rfind("vs_", 0) == 0)
                    Line(out, name + " " + counter, value, name);
        }
        for (const Pairing& p : Pairings()) {
            const auto ours = Find(p.ours, p.counter);
            const auto reference = Find(p.reference, p.counter);
            if (ours > 0 && reference > 0)
                Line(out, p.label, ours / reference, p.ours);
        }
    }

    // "<benchmark>: <its error>" for each benchmark that failed.
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    double Find(const std::string& name, const std::string& counter)
    {
        auto it = counters_.find(name);
        if (it == counters_.end())
            return 0;
        auto c = it->second.find(counter);
        return c == it->second.end() ? 0 : c->second;
    }

    static void Line(std::ostream& out, const std::string& label, double ratio, const std::string& name)
    {
        out << "ratio " << std::left << std::setw(60) << label << " " << std::fixed << std::setprecision(3) << ratio;
        std::string notes;
        for (const auto& [prefix, text] : Notes())
            if (name.rfind(prefix, 0) == 0)
                notes += (notes.empty() ? "  (" : "; ") + text;
        out << notes << (notes.empty() ? "" : ")") << "\n";
    }

    std::map<std::string, std::map<std::string, double>> counters_;
    std::vector<std::string> order_;
    std::vector<std::string> failures_;
};

}  // namespace

bool Compare(const std::string& label, const std::string& ours, const std::string& reference,
             const std::string& counter)
{
    Pairings().push_back({label, ours, reference, counter});
    return true;
}

bool Note(const std::string& benchmarkPrefix, const std::string& text)
{
    Notes().emplace_back(benchmarkPrefix, text);
    return true;
}

double MinTime(double seconds)
{
    // The library takes only a positive time; any run of one iteration lasts longer.
    return smoke_run() ? 1e-9 : seconds;
}

benchmark::IterationCount Iterations(benchmark::IterationCount count) { return smoke_run() ? 1 : count; }

void SkipUnavailable(benchmark::State& state, const std::string& why)
{
    state.SkipWithError((unavailable_prefix + why).c_str());
}

}  // namespace benchsupport

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // As the program starts: the software rasteriser's drawing variants filled first.
    Lumo::InitTriangleDrawTable();
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Failures().empty())
        return 0;
    std::cerr << "\nThese benchmarks failed:\n";
    for (const std::string& failure : reporter.Failures())
        std::cerr << "  " << failure << "\n";
    return 1;
}
