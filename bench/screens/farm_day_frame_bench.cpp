// A frame of the sample's first farm day as the program makes it: the update and the draw of
// the whole screen stack (the map, Meadowbrook's town and the farm screen with the field, the
// well, the day clock and the statistics bar over it), in the busiest second of day 1 (the
// most bugs and products on the field, found by playing the day once without a player),
// beside the field-only frame of the same second (the farm's update and the field's draw).
// The game runs headless on a copy of the built sample game folder, on a manual clock, one
// update at a time. Goal: the whole frame under 10 ms, so 100 updates a second with drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/ratios.h"
#include "foundation/game_random.h"
#include "foundation/path.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/AppMediaServices.h"
#include "game/app/app.h"
#include "game/app/entry.h"
#include "game/app/game.h"
#include "game/app/save_slot.h"
#include "game/app/session.h"
#include "game/app/user_list.h"
#include "game/controls/field_control.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tandry/app/process_state.h"
#include "tandry/base/writable_copy.h"
#include "tandry/screens/basic_screen.h"
#include "tests/game/screens/built_game_folder.h"
#include "tests/support/temp_folder.h"

namespace bench_farm_day_frame {

using namespace tovek::harvora;

constexpr int updates_per_second = 100;
constexpr int day_seconds = 60;

// Every tutorial hint of the sample's first day and town, seen: no balloon stops the farm.
const char* const seen_hints[] = {"town_talker", "town_talker_large", "first_town", "helper", "bug", "flower",
                                  "water", "first_vegetation_dead", "first_no_room", "first_no_water",
                                  "first_flower", "level_up_tt_showed"};

// A black screen under the game's, as the program's first screen.
class Ground : public tovek::tandry::BasicScreen {
public:
    explicit Ground(App& app) : BasicScreen(&app.zeda_screen_system(), std::string()) {}
};

// The program on a copy of the sample game, a new adventure of one player, the farm day of
// location_1 begun from the map through the town.
class SampleDay {
public:
    SampleDay() {
        game_screens_test::copy_built_game_folder(game_.path());
        ::setenv("HARVORA_HEADLESS", "1", 1);
        ::setenv("XDG_DATA_HOME", user_.make_folder("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", user_.make_folder("config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", user_.make_folder("run").c_str(), 1);
        platform::stop_video();
        platform::start_video(platform::Backend::Headless);
        Lumo::SetAppMedia(&media_);
        tovek::set_module_path(game_.path() + "/harvora");

        EntrySettings settings;
        settings.program_folder = game_.path();
        settings.first_screen = [](App& app) -> std::unique_ptr<tovek::tandry::BasicScreen> {
            return std::make_unique<Ground>(app);
        };
        entry_ = std::make_unique<GameEntry>(std::move(settings));
        app_ = std::make_unique<App>(game_.path());
        app_->commandLineParsed = true;
        app_->want3D = false;
        const std::string configuration = tovek::tandry::writable_copy_path(app_->app_config_path());
        tovek::create_file_directories(configuration);
        platform::write_file_atomic(configuration, "<root><app dt=\"0.01\" use_visual_property_holders=\"false\"/>"
                                                   "<debug show_load_progress=\"false\"/></root>");
        entry_->start(*app_);
        app_->set_jobs_on_main_thread(true);
        // The pictures and fonts of the group "Common" load before the first screens.
        for (int i = 0; i < 1000 && !app_->loadingCompleted; ++i)
            step();
        tovek::game_random().seed(1213);

        GameSession& session = *entry_->session();
        session.select_user(session.users().create_user("Bench"));
        session.save_slot()->new_game("adventure");
        for (const char* hint : seen_hints)
            session.user()->add_seen_hint(hint);
        Game& game = *session.game();
        game.set_comics_shown(true);
        map_ = std::make_shared<GlobalMapScreen>(session);
        app_->zeda_screen_system().push_screen(map_.get());
        run(30);
        map_->on_town_button("location_1");
        run(30);
        map_->start_day();
        // The bug types load between the updates; then the farm's day runs.
        while (bug_loading_active(session))
            step();
        farm_ = dynamic_cast<Zeda*>(game.current_zeda().get());
    }
    ~SampleDay() {
        map_.reset();
        entry_->shut_down(*app_);
        app_.reset();
        entry_.reset();
        // The next day's program finds the library as a new process would (no kept sounds).
        tovek::tandry::reset_process_state_for_tests();
        Lumo::SetAppMedia(nullptr);
        tovek::set_module_path("");
        platform::stop_video();
    }
    SampleDay(const SampleDay&) = delete;
    SampleDay& operator=(const SampleDay&) = delete;

    // One frame of the program: the update, then the draw.
    void step() {
        clock_.advance_ms(10);
        app_->RunOneUpdate();
        app_->DrawFrame();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            step();
    }

    Zeda* farm() const { return farm_; }
    // Bugs, products on the plants and products lying on the field.
    int busyness() const {
        int count = static_cast<int>(farm_->bugs().size() + farm_->flying_products().size());
        for (const auto& plant : farm_->planted())
            count += static_cast<int>(plant->products().product_list().size());
        return count;
    }

private:
    test_support::TempFolder game_{"harvora-bench-game"};
    test_support::TempFolder user_{"harvora-bench-user"};
    Lumo::MediaServices media_;
    platform::ManualClock clock_{9'000'000'000};
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<GameEntry> entry_;
    std::unique_ptr<App> app_;
    std::shared_ptr<GlobalMapScreen> map_;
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
        Zeda& farm = *busy.day(state).farm();
        farm.update(0.01f);
        if (FieldControl* field = farm.field_control())
            field->on_draw(graphics);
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
