// The bug loading screen's work on the sample: the bug types of location_1's first farm day
// (their pictures decoded, mirrored and cached, as the loader does after it has read their
// properties) loaded on a worker thread while the main thread draws the program's frames (the
// whole screen stack, and the screen's pause after each, which ends early when the load ends),
// beside the same load on the main thread followed by the frame of its update: either way the
// types are ready for the game after the frame in which the load is seen finished. Each load
// starts from pictures no cache holds.
// Reported in loads per second, with the longest main-thread frame meanwhile, in wall time and
// in the main thread's own processor time (a busy shared machine makes a frame wait for a core),
// and how many of the frames took 10 ms or more; beside them, the longest of the screen's pauses
// alone, the floor the scheduling of the machine sets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "bench/screens/sample_program.h"
#include "bench/support/ratios.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/job_run.h"
#include "game/base/resource_cache.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/world/bug_animation.h"
#include "game/zeda/bug_arriver.h"
#include "game/zeda/zeda.h"
#include "platform/clock.h"

namespace bench_bugs_loading {

using namespace tovek::harvora;

// The processor time of the calling thread, in milliseconds.
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The program with location_1's first day started and its bug types loaded once.
class FirstDay {
public:
    FirstDay() : program_({"first_town", "town_talker", "town_talker_large"}) {
        program_.map().on_town_button("location_1");
        program_.run(30);
        program_.map().start_day();
        while (bug_loading_active(program_.session()))
            program_.step();
        if (auto* farm = dynamic_cast<Zeda*>(program_.game().current_zeda().get()))
            names_ = farm->bug_arriver().bug_names();
        types_ = read_bug_pictures(names_);
    }

    // Untimed: the bug pictures leave the caches, so the next load decodes them again.
    void forget_pictures() {
        program_.app().resource_cache().release_group("bugs");
        program_.step();
    }
    // One load of every type into a cache of its own, on the calling thread.
    void load() const {
        BugAnimationCache cache;
        const std::atomic<bool> stop{false};
        preload_pictures(cache, types_, stop);
    }
    // The program's frame as the main thread draws it meanwhile.
    void draw_frame() {
        program_.app().widgetManager->MarkTreeDirty();
        program_.app().widgetManager->DrawWidgetTree();
    }
    std::size_t type_count() const { return types_.size(); }

private:
    bench_screens::SampleProgram program_;
    std::set<std::string> names_;
    std::vector<BugTypePictures> types_;
};

// The main thread's frames while a worker loads.
struct FramesMeanwhile {
    double longest_ms = 0;
    double longest_cpu_ms = 0;
    std::int64_t count = 0;
    std::int64_t over_goal = 0;  // frames of 10 ms or more
};

// One load on the main thread followed by the frame of its update: the types are ready after
// it, as after the worker's last frame.
void load_on_main_thread(FirstDay& day) {
    auto run = start_main_thread_job([&] { day.load(); });
    run->step();
    day.draw_frame();
}

// One load on a worker while the main thread draws the program's frame and pauses as the
// screen does, until the frame that sees the load finished.
void load_on_worker(FirstDay& day, FramesMeanwhile& frames) {
    // The program runs on a manual clock, on which a pause passes at once; the screen's pause
    // is a real one, which leaves the cores to the worker meanwhile.
    platform::SystemClock machine;
    const platform::ScopedClock real_pauses(machine);
    auto run = start_worker_job([&] { day.load(); });
    while (!run->finished()) {
        const auto frame_start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ms();
        day.draw_frame();
        frames.longest_cpu_ms = std::max(frames.longest_cpu_ms, thread_cpu_ms() - cpu_start);
        ++frames.count;
        run->pause(BugLoadingScreen::pause_ms);
        const std::chrono::duration<double, std::milli> frame = std::chrono::steady_clock::now() - frame_start;
        frames.longest_ms = std::max(frames.longest_ms, frame.count());
        frames.over_goal += frame.count() >= 10.0 ? 1 : 0;
    }
}

void report_frames(benchmark::State& state, const FramesMeanwhile& frames) {
    state.counters["longest_frame_ms"] = frames.longest_ms;
    state.counters["longest_frame_cpu_ms"] = frames.longest_cpu_ms;
    state.counters["frames_per_load"] = static_cast<double>(frames.count) / static_cast<double>(state.iterations());
    state.counters["frames_over_10ms"] = static_cast<double>(frames.over_goal);
    state.counters["frames"] = static_cast<double>(frames.count);
}

void BM_BugLoadOnMainThread(benchmark::State& state) {
    FirstDay day;
    for (auto _ : state) {
        state.PauseTiming();
        day.forget_pictures();
        state.ResumeTiming();
        load_on_main_thread(day);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bug_types"] = static_cast<double>(day.type_count());
}
BENCHMARK(BM_BugLoadOnMainThread)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BugLoadOnWorker(benchmark::State& state) {
    FirstDay day;
    FramesMeanwhile frames;
    for (auto _ : state) {
        state.PauseTiming();
        day.forget_pictures();
        state.ResumeTiming();
        load_on_worker(day, frames);
    }
    state.SetItemsProcessed(state.iterations());
    report_frames(state, frames);
}
BENCHMARK(BM_BugLoadOnWorker)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both loads in every iteration, in turns (the worker first every other time), so that both
// sides meet the same state of a shared machine: its cores' speed drifts between runs of a
// few seconds, more than the two loads differ. The iteration's time is the two loads';
// "vs_main_thread" is the main thread's total over the worker's.
void BM_BugLoadPaired(benchmark::State& state) {
    FirstDay day;
    FramesMeanwhile frames;
    std::chrono::duration<double> on_main{0};
    std::chrono::duration<double> on_worker{0};
    bool worker_first = false;
    for (auto _ : state) {
        const auto timed = [&](auto&& load, std::chrono::duration<double>& total) {
            day.forget_pictures();
            const auto start = std::chrono::steady_clock::now();
            load();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            total += took;
            return took.count();
        };
        const auto main_load = [&] { return timed([&] { load_on_main_thread(day); }, on_main); };
        const auto worker_load = [&] { return timed([&] { load_on_worker(day, frames); }, on_worker); };
        state.SetIterationTime(worker_first ? worker_load() + main_load() : main_load() + worker_load());
        worker_first = !worker_first;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["on_main_thread_ms"] = 1e3 * on_main.count() / static_cast<double>(state.iterations());
    state.counters["on_worker_ms"] = 1e3 * on_worker.count() / static_cast<double>(state.iterations());
    state.counters["vs_main_thread"] = on_main.count() / on_worker.count();
    report_frames(state, frames);
}
BENCHMARK(BM_BugLoadPaired)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor of the frame goal on this machine: the screen's 3 ms pause alone, on the real
// clock, while another thread of the process keeps a core busy, as the worker does. A longest
// pause far over 3 ms is the system's scheduling, which no frame can be shorter than.
void BM_PauseBesideBusyThread(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        volatile std::uint64_t spins = 0;
        while (!stop.load(std::memory_order_relaxed))
            spins = spins + 1;
    });
    platform::SystemClock machine;
    FramesMeanwhile pauses;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        machine.sleep(BugLoadingScreen::pause_ms);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        pauses.longest_ms = std::max(pauses.longest_ms, took.count());
        pauses.over_goal += took.count() >= 10.0 ? 1 : 0;
        ++pauses.count;
    }
    stop = true;
    busy.join();
    state.counters["longest_pause_ms"] = pauses.longest_ms;
    state.counters["pauses_over_10ms"] = static_cast<double>(pauses.over_goal);
}
BENCHMARK(BM_PauseBesideBusyThread)->Iterations(benchsupport::Iterations(2000))->UseRealTime()->Unit(benchmark::kMillisecond);

const bool ratios =
    benchsupport::Compare("bug loading on the worker vs on the main thread (goal: at least 0.91, within 1.1x the time)",
                          "BM_BugLoadOnWorker", "BM_BugLoadOnMainThread", "items_per_second") &&
    benchsupport::Note("BM_BugLoadOnWorker",
                       "the bug types of the sample's first farm day; the main thread draws the program's frame and "
                       "pauses as the screen does meanwhile, 3 ms or until the load ends (goal: longest_frame_ms "
                       "under 10; longest_frame_cpu_ms is the main thread's own processor time of that frame's draw)") &&
    benchsupport::Note("BM_BugLoadPaired",
                       "the same two loads in turns within one run, so that both meet the same state of the machine "
                       "(goal: at least 0.91, with longest_frame_ms under 10)");

}  // namespace bench_bugs_loading
