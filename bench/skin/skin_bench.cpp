// Typed skin reads: 10,000 mixed reads (points, sizes, colours, numbers, flags, strings) over
// 1,000 skin elements. Cold: every element's property group is made and filled by the reads,
// as when a screen is built the first time. Warm: every value is already a property, as when
// the screen is built again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;

constexpr int kElements = 1000;
constexpr int kReadsPerElement = 10;

std::string element_path(int index) { return "root/screen/e" + std::to_string(index); }

std::string skin_document() {
    std::string xml = "<root><screen>";
    for (int i = 0; i < kElements; ++i)
        xml += "<e" + std::to_string(i) + " position=\"" + std::to_string(i) + "; 20\" dimensions=\"80, 30\"" +
               " offset=\"-3;4\" color=\"255; 128; 0; 200\" speed=\"1.5\" count=\"" + std::to_string(i % 7) +
               "\" visible=\"TRUE\" align=\"center\" path=\"images/e" + std::to_string(i) + ".png\"/>";
    return xml + "</screen></root>";
}

// A published registry with its two managers and a main skin over the document.
class SkinBench {
public:
    SkinBench() : file_(temp_.write("skin.xml", skin_document())) { reset(); }
    ~SkinBench() {
        skin_.reset();
        set_property_manager_registry(nullptr);
    }

    // A fresh skin and managers: no value is a property yet.
    void reset() {
        skin_.reset();
        set_property_manager_registry(nullptr);
        registry_ = std::make_unique<PropertyManagerRegistry>();
        registry_->suppress_saving();
        registry_->add(common_property_manager_id, temp_.file("common.xml"));
        registry_->add(lang_property_manager_id, temp_.file("lang.xml"));
        set_property_manager_registry(registry_.get());
        skin_ = std::make_unique<Skin>(nullptr, file_, "en", "", false);
    }

    void read_all() {
        for (int i = 0; i < kElements; ++i) {
            const std::string path = element_path(i);
            benchmark::DoNotOptimize(skin_->position(path));
            benchmark::DoNotOptimize(skin_->dimensions(path));
            benchmark::DoNotOptimize(skin_->offset(path));
            benchmark::DoNotOptimize(skin_->color(path));
            benchmark::DoNotOptimize(skin_->get_float_or(path, "speed", 0.0f));
            benchmark::DoNotOptimize(skin_->get_int_or(path, "count", 0));
            benchmark::DoNotOptimize(skin_->get_bool(path, "visible"));
            benchmark::DoNotOptimize(skin_->string_value(path, "align"));
            benchmark::DoNotOptimize(skin_->get_path(path));
            benchmark::DoNotOptimize(skin_->key_exist(path, "missing"));
        }
    }

private:
    test_support::TempFolder temp_{"harvora-skin-bench"};
    std::string file_;
    std::unique_ptr<PropertyManagerRegistry> registry_;
    std::unique_ptr<Skin> skin_;
};

void SkinReadsCold(benchmark::State& state) {
    SkinBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
        bench.read_all();
    }
    state.SetItemsProcessed(state.iterations() * kElements * kReadsPerElement);
}
BENCHMARK(SkinReadsCold)->Unit(benchmark::kMillisecond);

void SkinReadsWarm(benchmark::State& state) {
    SkinBench bench;
    bench.read_all();
    for (auto _ : state)
        bench.read_all();
    state.SetItemsProcessed(state.iterations() * kElements * kReadsPerElement);
}
BENCHMARK(SkinReadsWarm)->Unit(benchmark::kMillisecond);

}  // namespace
