// The farm with its walkers: one update of a busy field (20 planted ridges of 3 nodes, 30
// products lying on the field, 50 bugs walking and eating, the helper at work), the same with
// every planted ridge fenced in so that no bug reaches one (each bug searching every update),
// the busy farm's record written and read, and loading ahead the pictures of 10 bug types of
// 4 animations of 256 x 256 pixels. Goals: an update at most 50 us on average and 150 us at the
// 99th percentile; fenced in at most 250 us on average and never above 1 ms; the record written
// and read in at most 5 ms each way.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ratios.h"
#include "bench/zeda/busy_farm.h"
#include "foundation/object_stream.h"
#include "game/world/bug_animation.h"
#include "game/zeda/helper.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "platform/clock.h"
#include "tests/game/zeda/bug_test_support.h"

namespace bench_walkers {

// The busy farm's language with a slow, tough bug type that eats little.
std::string walkers_language() {
    std::string language = bench_busy_farm::busy_language();
    language.insert(language.rfind("</root>"),
                    "<bugs><snail speed=\"40\" attack=\"0\" life=\"100000\" obst_radius=\"20\"/></bugs>");
    return language;
}

struct BusyWalkers {
    platform::ManualClock clock{1'000'000};
    platform::ScopedClock scoped{clock};
    bug_test::PictureShelf shelf;
    farm_test::FarmGame world;
    std::shared_ptr<tovek::harvora::Helper> helper;

    explicit BusyWalkers(bool fenced) : world(bench_busy_farm::long_day(), 777, walkers_language()) {
        clock.set_counter_frequency(1'000'000'000);
        world.skin().add_image("root/vegetations/busy", farm_test::plain(40, 60));
        world.game().bug_animations().set_picture_source([this](const std::string& id) { return shelf.load(id); });
        tovek::harvora::Zeda& farm = world.farm();
        bench_busy_farm::plant_and_drop(farm);
        if (fenced) {
            // A ring around every ridge: no free cell beside one can be reached.
            for (const auto& ridge : farm.ridges()) {
                const tovek::math::Point2I centre = ridge->position();
                farm.way_map().add_rect({centre.x - 75, centre.y - 45}, {150, 0});
                farm.way_map().add_rect({centre.x - 75, centre.y + 45}, {150, 0});
                farm.way_map().add_rect({centre.x - 75, centre.y - 45}, {0, 90});
                farm.way_map().add_rect({centre.x + 75, centre.y - 45}, {0, 90});
            }
        }
        helper = std::make_shared<tovek::harvora::Helper>([this](const std::string& id) { return shelf.load(id); });
        world.game().set_helper(helper);
        world.game().enter_zeda();
        for (int i = 0; i < 50; ++i)
            farm.spawn_bug("snail", {200 + (i % 10) * 55, 40 + (i / 10) * 100});
        for (int tick = 0; tick < 300; ++tick)
            update();
    }
    ~BusyWalkers() { world.game().set_helper(nullptr); }
    void update() {
        clock.advance_ms(10);
        world.farm().update(0.01f);
    }
};

// The processor time of this thread in microseconds: a shared machine's waits for a core do
// not count, so the slowest update is the farm's own.
double thread_cpu_us() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Each update is timed on its own, for its 99th percentile and the slowest; the reading of
// the clock (a system call, well under a microsecond) is inside the mean.
void BM_FarmUpdateWithWalkers(benchmark::State& state, bool fenced) {
    BusyWalkers busy(fenced);
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        const double start = thread_cpu_us();
        busy.update();
        times.push_back(thread_cpu_us() - start);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["p99_us"] = times[times.size() * 99 / 100];
        state.counters["max_us"] = times.back();
    }
    state.counters["bugs"] = static_cast<double>(busy.world.farm().bugs().size());
    state.counters["flying_products"] = static_cast<double>(busy.world.farm().flying_products().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FarmUpdateWithWalkers, busy, false);
BENCHMARK_CAPTURE(BM_FarmUpdateWithWalkers, fenced_in, true);

// The slowest of a run of updates, the farm's own cost: the same seeded farm on the same manual
// clock plays the same updates in every replay, so the least time each update took over the
// replays leaves out what a shared machine adds now and then (another program's turn, the
// host's interruptions), which the slowest single reading above includes.
void BM_SlowestUpdateOverReplays(benchmark::State& state, bool fenced) {
    constexpr int updates = 2000;
    constexpr int replays = 5;
    std::vector<double> least(updates, 1e30);
    for (auto _ : state) {
        for (int replay = 0; replay < replays; ++replay) {
            BusyWalkers busy(fenced);
            for (int i = 0; i < updates; ++i) {
                const double start = thread_cpu_us();
                busy.update();
                least[static_cast<std::size_t>(i)] =
                    std::min(least[static_cast<std::size_t>(i)], thread_cpu_us() - start);
            }
        }
    }
    state.counters["slowest_us"] = *std::max_element(least.begin(), least.end());
    state.counters["updates"] = updates;
}
BENCHMARK_CAPTURE(BM_SlowestUpdateOverReplays, busy, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlowestUpdateOverReplays, fenced_in, true)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string farm_record(const tovek::harvora::Zeda& farm) {
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    tovek::harvora::write_zeda(out, farm);
    return buffer.str();
}

void BM_FarmRecordWrite(benchmark::State& state) {
    BusyWalkers busy(false);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = farm_record(busy.world.farm()).size();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FarmRecordWrite)->Unit(benchmark::kMicrosecond);

void BM_FarmRecordRead(benchmark::State& state) {
    BusyWalkers busy(false);
    const std::string record = farm_record(busy.world.farm());
    for (auto _ : state) {
        auto loaded = std::make_shared<tovek::harvora::Zeda>(busy.world.game());
        std::stringbuf buffer(record);
        tovek::io::IStream in(&buffer);
        tovek::harvora::read_zeda(in, *loaded);
        if (in.failed())
            state.SkipWithError("the record did not read");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FarmRecordRead)->Unit(benchmark::kMicrosecond);

void BM_PreloadBugPictures(benchmark::State& state) {
    farm_test::FarmGame world;
    std::vector<tovek::harvora::BugTypePictures> types;
    for (int i = 0; i < 10; ++i) {
        tovek::harvora::BugTypePictures type{"type_" + std::to_string(i), "folder_" + std::to_string(i), {}};
        for (const char* animation : {"move", "stand", "eat", "hit"})
            type.animations.push_back({animation, 1, 4});
        types.push_back(type);
    }
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        tovek::harvora::BugAnimationCache cache([&](const std::string&) { return bug_test::striped(256, 256); });
        tovek::harvora::preload_pictures(cache, types, stop);
    }
    state.counters["pictures"] = 10 * 4 * 8;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreloadBugPictures)->Unit(benchmark::kMillisecond);

const bool notes =
    benchsupport::Note("BM_FarmUpdateWithWalkers/busy",
                       "goal: mean at most 50 us, 99th percentile (p99_us, processor time) at most 150 us") &&
    benchsupport::Note("BM_FarmUpdateWithWalkers/fenced_in",
                       "goal: mean at most 250 us, none above 1 ms (max_us, processor time)") &&
    benchsupport::Note("BM_SlowestUpdateOverReplays",
                       "slowest_us: the slowest of 2,000 updates, each taken at its least over 5 replays "
                       "(goal when fenced in: at most 1 ms)") &&
    benchsupport::Note("BM_FarmRecordWrite", "goal: at most 5 ms") &&
    benchsupport::Note("BM_FarmRecordRead", "goal: at most 5 ms");

}  // namespace bench_walkers
