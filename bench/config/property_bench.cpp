// Property files whose groups form numbered runs ("<tip. .../>" read as tip.00001,
// tip.00002, ...): runs of 1,000 and of 10,000 groups, read and written back (the text a save
// writes). The time per group must not grow with the run: the writer judges whether a stem's
// numbers run without a gap once a stem, not once a group. Processor time.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ratios.h"
#include "tandry/base/writable_copy.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tests/support/temp_folder.h"

namespace {

std::string numbered_run_document(int groups) {
    std::string xml = "<?xml version=\"1.0\"?>\r\n<root>\r\n<list>\r\n";
    for (int i = 0; i < groups; ++i) xml += "<tip.\r\n  v=\"" + std::to_string(i) + "\"/>\r\n";
    return xml + "</list>\r\n</root>\r\n";
}

test_support::TempFolder& property_files() {
    static test_support::TempFolder folder{"harvora-property-bench"};
    return folder;
}

void BM_PropertiesNumberedRun(benchmark::State& state) {
    tovek::tandry::set_writable_root("");
    const int groups = static_cast<int>(state.range(0));
    const std::string text = numbered_run_document(groups);
    const std::string file = property_files().write("run" + std::to_string(groups) + ".xml", text);
    for (auto _ : state) {
        tovek::tandry::TandryPropertyManager manager;
        if (!manager.open(file)) state.SkipWithError("the file did not load");
        manager.suppress_saving();
        benchmark::DoNotOptimize(manager.to_text());
    }
    state.SetItemsProcessed(state.iterations() * groups);
}
BENCHMARK(BM_PropertiesNumberedRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

const bool kPropertyRatios =
    benchsupport::Compare("property groups per second, a numbered run of 10,000 beside one of 1,000",
                          "BM_PropertiesNumberedRun/10000", "BM_PropertiesNumberedRun/1000", "items_per_second") &&
    benchsupport::Note("BM_PropertiesNumberedRun", "read and written back; near 1 means linear");

}  // namespace
