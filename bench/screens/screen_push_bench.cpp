// One push of a game screen as the program makes it: the snapshot of the pushed screen (the
// sample's global map, 800 x 600, over the whole window) and one faded draw of it into the
// program's screen image, beside a plain blit of an 800 x 600 picture into the same screen
// image. The game runs headless on a copy of the built sample game folder, on a manual clock.
// Goal: the push under 3 ms.
#include <benchmark/benchmark.h>

#include "bench/screens/sample_program.h"
#include "bench/support/ratios.h"
#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/fader.h"
#include "game/screens/global_map_screen.h"

namespace bench_screen_push {

using tovek::harvora::FaderPushScreenEffect;

// The snapshot, the fade brought to its middle (12 of its 25 updates), one draw over the window.
void BM_ScreenPush800x600(benchmark::State& state) {
    bench_screens::SampleProgram program({"first_town"});
    program.run(30);
    auto* fader = dynamic_cast<FaderPushScreenEffect*>(program.map().push_effect());
    if (!fader) {
        state.SkipWithError("the map has no fader push effect");
        return;
    }
    Lumo::Image* window = program.app().widgetManager->screenImage;
    Lumo::Graphics graphics(window);
    for (auto _ : state) {
        fader->start();
        for (int update = 0; update < 12; ++update)
            benchmark::DoNotOptimize(fader->is_running());
        fader->draw(graphics);
        benchmark::DoNotOptimize(window);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenPush800x600)->Unit(benchmark::kMillisecond);

void BM_PlainBlit800x600(benchmark::State& state) {
    bench_screens::SampleProgram program({"first_town"});
    Lumo::Image* window = program.app().widgetManager->screenImage;
    Lumo::MemoryImage picture;
    picture.CreateEmpty(800, 600);
    picture.FillRect(Lumo::Rect(0, 0, 800, 600), Lumo::Color(40, 120, 60, 255), 0);
    for (auto _ : state) {
        window->BlitImage(&picture, 0, 0, Lumo::Rect(0, 0, 800, 600), Lumo::Color(255, 255, 255, 255), 0);
        benchmark::DoNotOptimize(window);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainBlit800x600)->Unit(benchmark::kMillisecond);

const bool ratios =
    benchsupport::Compare("screen push (snapshot and faded draw) vs a plain 800 x 600 blit", "BM_ScreenPush800x600",
                          "BM_PlainBlit800x600", "items_per_second") &&
    benchsupport::Note("BM_ScreenPush800x600",
                       "the sample's global map pushed over the window, drawn into the program's screen image "
                       "(goal: under 3 ms)");

}  // namespace bench_screen_push
