// The windowed present of an 800 x 600 8-8-8 frame, in processor time of this process a
// frame: the application's display (back buffer to the window through the platform's
// presenter) beside SDL's own window-surface present of the same frame (one blit into the
// window surface, then SDL_UpdateWindowSurface), in the same run, on an X server of its own
// (Xvfb, 1024 x 768 x 24). Without Xvfb the benchmark is skipped with a message.
// "cpu_us/frame" is ours, "sdl_cpu_us/frame" the reference's, "vs_sdl_window_surface" their
// ratio (above 1: ours takes less processor time a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "bench/support/ratios.h"
#include "bench/support/virtual_display.h"
#include "bench/support/window_display.h"

namespace {

double ProcessSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor seconds of this process a call of `op`, over about `seconds` of it.
double CpuPerCall(const std::function<void()>& op, double seconds) {
    op();
    int calls = 0;
    const double start = ProcessSeconds();
    double used = 0;
    do {
        op();
        ++calls;
        used = ProcessSeconds() - start;
    } while (used < seconds);
    return used / calls;
}

void WindowedPresent(benchmark::State& state) {
    benchsupport::VirtualDisplay server;
    if (!server.started()) {
        benchsupport::SkipUnavailable(state, "no virtual display: Xvfb could not be started");
        return;
    }
    const char* headless = std::getenv("HARVORA_HEADLESS");
    const std::string headlessBefore = headless != nullptr ? headless : "";
    setenv("DISPLAY", server.name().c_str(), 1);
    {
        benchsupport::WindowDisplay ours;
        benchsupport::SdlWindowSurface reference;
        if (ours.display == nullptr) {
            state.SkipWithError("the display did not start in a window on the virtual display");
        } else if (!reference.ready()) {
            state.SkipWithError("SDL's window surface is not available");
        } else {
            const auto present = [&] {
                if (!ours.display->Redraw(nullptr))
                    state.SkipWithError("present failed");
            };
            double oursCpu = 1e30, theirsCpu = 1e30;
            for (int turn = 0; turn < 7; ++turn) {
                oursCpu = std::min(oursCpu, CpuPerCall(present, 0.05));
                theirsCpu = std::min(theirsCpu, CpuPerCall([&] { reference.Present(); }, 0.05));
            }
            for (auto _ : state)
                present();
            state.counters["cpu_us/frame"] = oursCpu * 1e6;
            state.counters["sdl_cpu_us/frame"] = theirsCpu * 1e6;
            state.counters["vs_sdl_window_surface"] = theirsCpu / oursCpu;
        }
    }
    if (!headlessBefore.empty())
        setenv("HARVORA_HEADLESS", headlessBefore.c_str(), 1);
}

BENCHMARK(WindowedPresent)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::Iterations(200));

const bool kWindowNotes = benchsupport::Note("WindowedPresent",
                                             "processor time of this process a frame, the X "
                                             "server's own work not counted");

}  // namespace
