// A frame of the sample's first farm day as the program makes it: the update and the draw of
// the whole screen stack (the map, Meadowbrook's town and the farm screen with the field, the
// well, the day clock and the statistics bar over it), in the busiest second of day 1 (the
// most bugs and products on the field, found by playing the day once without a player),
// beside the field-only frame of the same second (the farm's update and the field's draw).
// The game runs headless on a copy of the built sample game folder, on a manual clock, one
// update at a time. Goal: the whole frame under 10 ms, so 100 updates a second with drawing.
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/screens/sample_program.h"
#include "bench/support/ratios.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/farm_controls.h"
#include "game/controls/field_control.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace bench_farm_day_frame {

using namespace tovek::harvora;

constexpr int updates_per_second = 100;
constexpr int day_seconds = 60;

// Every tutorial hint of the sample's first day and town, seen: no balloon stops the farm.
const char* const seen_hints[] = {"town_talker", "town_talker_large", "first_town", "helper", "bug", "flower",
                                  "water", "first_vegetation_dead", "first_no_room", "first_no_water",
                                  "first_flower", "level_up_tt_showed"};

// The program on the sample with the first farm day of location_1 started, its bug types
// loaded.
class SampleDay {
public:
    SampleDay() : program_(std::vector<std::string>(std::begin(seen_hints), std::end(seen_hints))) {
        GlobalMapScreen& map = program_.map();
        map.on_town_button("location_1");
        program_.run(30);
        map.start_day();
        // The bug types load between the updates; then the farm's day runs.
        while (bug_loading_active(program_.session()))
            program_.step();
        farm_ = dynamic_cast<Zeda*>(program_.game().current_zeda().get());
    }

    void step() { program_.step(); }
    void run(int frames) { program_.run(frames); }

    Zeda* farm() const { return farm_; }
    // The farm day's screen; null when it is not on the stack.
    GameScreen* farm_screen() {
        for (auto* screen : program_.session().app()->zeda_screen_system().stack())
            if (auto* found = dynamic_cast<GameScreen*>(screen))
                return found;
        return nullptr;
    }
    // Bugs, products on the plants and products lying on the field.
    int busyness() const {
        int count = static_cast<int>(farm_->bugs().size() + farm_->flying_products().size());
        for (const auto& plant : farm_->planted())
            count += static_cast<int>(plant->products().product_list().size());
        return count;
    }

private:
    bench_screens::SampleProgram program_;
    Zeda* farm_ = nullptr;
};

// The second of day 1 with the most going on, played once without a player.
int busiest_second() {
    static const int second = [] {
        SampleDay day;
        int best = 0;
        long long best_count = -1;
        for (int s = 0; s < day_seconds && day.farm() && !day.farm()->day_over(); ++s) {
            long long count = 0;
            for (int u = 0; u < updates_per_second; ++u) {
                day.step();
                count += day.busyness();
            }
            if (count > best_count) {
                best_count = count;
                best = s;
            }
        }
        return best;
    }();
    return second;
}

// The day brought to the start of its busiest second; the benchmark's frames run through that
// second and the day is brought there again (untimed) whenever they have passed its end.
class BusySecond {
public:
    void restart(benchmark::State& state) {
        state.PauseTiming();
        // The scan plays a day of its own first: one program at a time.
        day_.reset();
        const int second = busiest_second();
        day_ = std::make_unique<SampleDay>();
        day_->run(second * updates_per_second);
        frame_ = 0;
        state.ResumeTiming();
    }
    SampleDay& day(benchmark::State& state) {
        if (!day_ || frame_ == updates_per_second)
            restart(state);
        ++frame_;
        return *day_;
    }

private:
    std::unique_ptr<SampleDay> day_;
    int frame_ = 0;
};

void BM_WholeStackFrame(benchmark::State& state) {
    BusySecond busy;
    for (auto _ : state)
        busy.day(state).step();
    state.counters["busiest_second"] = busiest_second();
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeStackFrame)->Unit(benchmark::kMillisecond);

void BM_FieldOnlyFrame(benchmark::State& state) {
    BusySecond busy;
    Lumo::MemoryImage target;
    target.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&target);
    for (auto _ : state) {
        SampleDay& day = busy.day(state);
        day.farm()->update(0.01f);
        if (GameScreen* screen = day.farm_screen()) {
            screen->farm_controls().follow_farm();
            screen->farm_controls().field().on_draw(graphics);
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FieldOnlyFrame)->Unit(benchmark::kMillisecond);

const bool ratios = benchsupport::Compare("whole stack vs field only, a frame of the busiest second of day 1",
                                          "BM_WholeStackFrame", "BM_FieldOnlyFrame", "frames_per_second") &&
                    benchsupport::Note("BM_WholeStackFrame",
                                       "update and draw of map, town and farm screen in the sample's busiest "
                                       "second of day 1 (goal: under 10 ms a frame, frames_per_second above 100)");

}  // namespace bench_farm_day_frame
