// The farm at work: one update of a busy field (20 planted ridges of 3 nodes, 30 products lying
// on the field, both storages), a thirsty plant's draw with its cached red silhouette beside a
// plain blit of its picture, and making plants and products. Goals: an update at most 20 us on
// average (a 1,500 frames-a-second timedemo has 667 us a frame); the thirsty draw at most 2.5
// times the plain blit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/ratios.h"
#include "bench/zeda/busy_farm.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tests/game/zeda/farm_test_support.h"

namespace bench_farm {

void BM_FarmUpdate(benchmark::State& state) {
    farm_test::FarmGame world(bench_busy_farm::long_day(), 777, bench_busy_farm::busy_language());
    world.skin().add_image("root/vegetations/busy", farm_test::plain(40, 60));
    tovek::harvora::Zeda& farm = world.farm();
    bench_busy_farm::plant_and_drop(farm);
    // Every node carries its product and every flight has landed.
    for (int tick = 0; tick < 500; ++tick)
        farm.update(0.01f);
    for (auto _ : state)
        farm.update(0.01f);
    state.counters["flying_products"] = static_cast<double>(farm.flying_products().size());
    state.counters["planted_ridges"] = farm.planted_ridge_count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FarmUpdate);

// A thirsty plant of the test farm, its picture and a frame to draw into.
struct ThirstyPlant {
    farm_test::FarmGame world;
    std::shared_ptr<tovek::harvora::Vegetation> plant;
    std::unique_ptr<Lumo::MemoryImage> frame = farm_test::plain(800, 600, 0xFF306030u);

    ThirstyPlant() {
        world.farm().start_day();
        plant = world.farm().planted().front();
        const auto deep_red = [&] { return plant->water_left() < plant->water_period() * 0.1f; };
        for (int tick = 0; tick < 6000 && !deep_red(); ++tick)
            world.farm().update(0.01f);
        // The products are drawn by their own code; this measures the plant and its thirst.
        plant->products().reset();
    }
};

void BM_ThirstyPlantDraw(benchmark::State& state) {
    ThirstyPlant thirsty;
    Lumo::Graphics graphics(thirsty.frame.get());
    for (auto _ : state)
        thirsty.plant->draw(graphics);
    state.counters["silhouettes_built"] = static_cast<double>(thirsty.plant->tint_builds());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThirstyPlantDraw);

void BM_PlainPlantBlit(benchmark::State& state) {
    ThirstyPlant thirsty;
    Lumo::Graphics graphics(thirsty.frame.get());
    Lumo::Image* picture = thirsty.plant->image();
    const tovek::math::Point2I base = thirsty.plant->draw_base();
    for (auto _ : state)
        graphics.DrawImage(picture, base.x, base.y);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainPlantBlit);

void BM_VegetationCreation(benchmark::State& state) {
    farm_test::FarmGame world;
    for (auto _ : state) {
        auto plant = std::make_shared<tovek::harvora::Vegetation>();
        plant->set_name("romashka");
        benchmark::DoNotOptimize(plant.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VegetationCreation);

void BM_ProductCreation(benchmark::State& state) {
    farm_test::FarmGame world;
    for (auto _ : state) {
        auto product = std::make_shared<tovek::harvora::Product>();
        product->set_name("p_romashka_1");
        benchmark::DoNotOptimize(product.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProductCreation);

const bool ratios = benchsupport::Compare("thirsty plant's draw vs a plain blit (goal: at most 2.5x the time)",
                                          "BM_ThirstyPlantDraw", "BM_PlainPlantBlit", "items_per_second") &&
                    benchsupport::Note("BM_ThirstyPlantDraw",
                                       "the plant, its red silhouette (built once) and its water pot; no products");

}  // namespace bench_farm
