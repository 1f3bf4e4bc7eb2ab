// Configuration files and skins on documents of many shapes; every time is processor time:
// - a flat file of 10,000 and of 100,000 elements, read and written back: the time per element
//   must not grow with the file (the ratio of the two rates stays near 1);
// - a file whose element path is 256 KB long (16 levels of 16,000-character names) and one
//   nested as deep as the reader allows, beside the flat one per byte: long paths and deep
//   nesting cost about what a flat file of the same size costs;
// - a 1 MB document nested 100,000 levels deep, refused by the configuration store and by the
//   skin at its 257th level (the goal: well under 100 ms each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/support/ratios.h"
#include "tandry/base/writable_copy.h"
#include "tandry/config/config_store.h"
#include "tandry/skin/skin.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;

std::string flat_document(int elements) {
    std::string xml = "<?xml version=\"1.0\"?>\r\n<root>\r\n";
    for (int i = 0; i < elements; ++i)
        xml += "  <e" + std::to_string(i) + "\r\n    v=\"" + std::to_string(i) + "\"\r\n    w=\"text\"/>\r\n";
    return xml + "</root>\r\n";
}

// `levels` levels of names `name_length` characters long inside the root, then as many
// elements with values as fit in about `bytes`.
std::string long_path_document(int levels, std::size_t name_length, std::size_t bytes) {
    // A name that starts with a letter; its length as asked, at least one.
    std::string name = "n";
    name.resize(std::max<std::size_t>(name_length, 1), 'x');
    std::string xml = "<root>";
    for (int i = 0; i < levels; ++i) xml += "<" + name + ">";
    for (int i = 0; xml.size() < bytes; ++i) xml += "<e v=\"" + std::to_string(i) + "\" w=\"text\"/>";
    for (int i = 0; i < levels; ++i) xml += "</" + name + ">";
    return xml + "</root>";
}

std::string deep_document(int levels) {
    std::string xml = "<root>";
    for (int i = 0; i < levels; ++i) xml += "<d x=\"1\">";
    return xml;
}

class Files {
public:
    Files() { set_writable_root(""); }
    std::string write(const std::string& name, const std::string& text) { return temp_.write(name, text); }

private:
    test_support::TempFolder temp_{"harvora-config-bench"};
};

Files& files() {
    static Files instance;
    return instance;
}

void read_and_write(benchmark::State& state, const std::string& file, std::size_t bytes, int elements) {
    for (auto _ : state) {
        ConfigStore store;
        if (!store.load(file)) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(store.to_text());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * elements);
}

void BM_ConfigFlat(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    const std::string text = flat_document(elements);
    read_and_write(state, files().write("flat" + std::to_string(elements) + ".cfg.xml", text), text.size(), elements);
}
BENCHMARK(BM_ConfigFlat)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(benchsupport::MinTime(2.0));

// A path of 256 KB: 16 levels of 16,000-character names.
void BM_ConfigLongPaths(benchmark::State& state) {
    const std::string text = long_path_document(16, 16000, flat_document(100000).size());
    read_and_write(state, files().write("long.cfg.xml", text), text.size(), 0);
}
BENCHMARK(BM_ConfigLongPaths)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The deepest file the limit lets through: 254 levels inside the root, the elements below them.
// Lines are written indented down to 16 levels (32 spaces), so each line written is a little
// longer than the flat file's.
void BM_ConfigDeepest(benchmark::State& state) {
    const std::string text = long_path_document(254, 4, flat_document(100000).size());
    read_and_write(state, files().write("deepest.cfg.xml", text), text.size(), 0);
}
BENCHMARK(BM_ConfigDeepest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

const std::string& deep_file() {
    static const std::string file = files().write("deep.xml", deep_document(100000));
    return file;
}

void BM_ConfigRefusesDeepDocument(benchmark::State& state) {
    for (auto _ : state) {
        ConfigStore store;
        if (store.load(deep_file())) state.SkipWithError("the deep document was not refused");
    }
}
BENCHMARK(BM_ConfigRefusesDeepDocument)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SkinRefusesDeepDocument(benchmark::State& state) {
    for (auto _ : state) {
        Skin skin(nullptr, deep_file(), "en", "", false);
        benchmark::DoNotOptimize(skin.raw_value("root/d", "x"));
    }
}
BENCHMARK(BM_SkinRefusesDeepDocument)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

const bool kRatios =
    benchsupport::Compare("configuration per element, 100,000 elements beside 10,000", "BM_ConfigFlat/100000",
                          "BM_ConfigFlat/10000", "items_per_second") &&
    benchsupport::Compare("configuration per byte, 16 levels of 16,000-character names beside a flat file",
                          "BM_ConfigLongPaths", "BM_ConfigFlat/100000", "bytes_per_second") &&
    benchsupport::Compare("configuration per byte, 256 levels beside a flat file", "BM_ConfigDeepest",
                          "BM_ConfigFlat/100000", "bytes_per_second") &&
    benchsupport::Note("BM_ConfigFlat", "read and written back (the text a save writes); near 1 means linear") &&
    benchsupport::Note("BM_ConfigLongPaths", "the same work on long element paths; near 1 means the path costs nothing") &&
    benchsupport::Note("BM_ConfigDeepest", "below 1 by the indentation its deeper lines are written with");

}  // namespace
