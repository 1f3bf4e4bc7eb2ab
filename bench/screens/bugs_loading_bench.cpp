// The bug loading screen's work: decoding and mirroring bug sheets (eight 512 x 256 PNG
// pictures) on a worker thread while the main thread draws its frames (an 800 x 600 picture
// and the screen's 3 ms pause each), beside the same load on the main thread alone. Reported
// in loads per second, with the longest main-thread frame meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/ratios.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "game/app/job_run.h"
#include "platform/clock.h"

namespace bench_bugs_loading {

namespace fs = std::filesystem;

constexpr int sheet_count = 8;

// The sheets, written once into a temporary folder.
const std::vector<std::string>& sheets() {
    static const std::vector<std::string> paths = [] {
        const fs::path folder = fs::temp_directory_path() / "harvora-bench-bug-sheets";
        fs::create_directories(folder);
        std::vector<std::string> made;
        std::vector<std::uint32_t> pixels(512 * 256);
        std::uint32_t seed = 12345;
        for (int sheet = 0; sheet < sheet_count; ++sheet) {
            for (std::uint32_t& pixel : pixels) {
                seed = seed * 214013u + 2531011u;
                // Runs of a colour with some noise, as drawn sprites compress.
                pixel = ((seed >> 16) & 7) == 0 ? 0xFF000000u | seed : pixel;
            }
            const std::string path = (folder / ("sheet" + std::to_string(sheet) + ".png")).string();
            Lumo::WritePngImage(path, 512, 256, pixels.data());
            made.push_back(path);
        }
        return made;
    }();
    return paths;
}

// Decodes each sheet and makes its mirrored copy, as the bug pictures' preload does.
void load_sheets() {
    for (const std::string& path : sheets()) {
        Lumo::ImagePtr image = Lumo::LoadPngImage(path);
        if (!image) continue;
        const int width = image->GetWidth();
        std::vector<std::uint32_t> mirrored(image->GetBits(), image->GetBits() + width * image->GetHeight());
        for (int y = 0; y < image->GetHeight(); ++y)
            std::reverse(mirrored.begin() + y * width, mirrored.begin() + (y + 1) * width);
        benchmark::DoNotOptimize(mirrored.data());
    }
}

void BM_BugLoadOnMainThread(benchmark::State& state) {
    sheets();
    for (auto _ : state) {
        auto run = tovek::harvora::start_main_thread_job(load_sheets);
        run->step();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BugLoadOnMainThread)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BugLoadOnWorker(benchmark::State& state) {
    sheets();
    Lumo::MemoryImage screen;
    screen.CreateEmpty(800, 600);
    Lumo::MemoryImage picture;
    picture.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&screen);
    double longest_frame_ms = 0;
    for (auto _ : state) {
        auto run = tovek::harvora::start_worker_job(load_sheets);
        while (!run->finished()) {
            const auto frame_start = std::chrono::steady_clock::now();
            graphics.DrawImage(&picture, 0, 0);
            platform::sleep_ms(3);
            const std::chrono::duration<double, std::milli> frame = std::chrono::steady_clock::now() - frame_start;
            longest_frame_ms = std::max(longest_frame_ms, frame.count());
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["longest_frame_ms"] = longest_frame_ms;
}
BENCHMARK(BM_BugLoadOnWorker)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool ratios =
    benchsupport::Compare("bug loading on the worker vs on the main thread (goal: at least 0.91, within 1.1x the time)",
                          "BM_BugLoadOnWorker", "BM_BugLoadOnMainThread", "items_per_second") &&
    benchsupport::Note("BM_BugLoadOnWorker",
                       "eight 512 x 256 PNG sheets decoded and mirrored; the main thread draws an 800 x 600 picture "
                       "and pauses 3 ms a frame meanwhile (goal: longest_frame_ms under 10)");

}  // namespace bench_bugs_loading
