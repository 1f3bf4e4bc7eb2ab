// A frame of the farm shop: the update and the draw of the items of a full shop (the ridges
// with 8 places, the barrels, the boxes and the well, the next barrel, the next box and the
// well resting faded) into an 800 x 600 frame. Goals: at most 200 us a frame (a 1,500
// frames-a-second timedemo has 667 us), and no heap allocation per frame at rest.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/allocation_counter.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tests/game/shop/shop_test_support.h"

namespace bench_shop {

// The fixture's location_1 with six installed ridges and two places for sale.
std::string eight_places() {
    std::string installed;
    for (int i = 0; i < 6; ++i) {
        installed += "<ridge_" + std::to_string(i + 1) + " position=\"" + std::to_string(60 + i * 110) +
                     "; 300\" dimensions=\"60; 40\"/>";
    }
    std::string language = farm_test::farm_language_xml;
    const std::string from = "<at_start ridges_count=\"3\">";
    const std::size_t start = language.find(from);
    const std::size_t end = language.find("</not_installed>");
    language.replace(start, end - start,
                     "<at_start ridges_count=\"6\">" + installed +
                         "</at_start><not_installed ridges_count=\"2\">"
                         "<ridge_1 position=\"100; 450\" dimensions=\"60; 40\"/>"
                         "<ridge_2 position=\"250; 450\" dimensions=\"60; 40\"/>");
    return language;
}

void ShopFrameAtRest(benchmark::State& state) {
    shop_test::ShopWorld world(farm_test::location_1_xml, eight_places());
    shop_test::FakeHost host(world.game());
    tovek::harvora::ShopItemList shop(world.game());
    shop.build(host);
    if (shop.items().size() != 4)
        state.SkipWithError("the shop lacks an item");
    Lumo::MemoryImage frame;
    frame.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&frame);
    // The first frame draws the faded pictures off screen once.
    shop.update(0.01f);
    shop.draw(graphics);
    const long long before = bench_support::allocation_count();
    long long frames = 0;
    for (auto _ : state) {
        shop.update(0.01f);
        shop.draw(graphics);
        ++frames;
    }
    // Counted before the counters below are stored: storing them allocates.
    const long long allocations = bench_support::allocation_count() - before;
    state.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // 200 us over the time of a frame: above 1 while the goal is met.
    state.counters["vs_goal_200us"] =
        benchmark::Counter(static_cast<double>(frames) * 200e-6, benchmark::Counter::kIsRate);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(ShopFrameAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace bench_shop
