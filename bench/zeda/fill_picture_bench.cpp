// Rebuilding the fill picture of a 100 x 150 container (a storage's level changes), reported
// in pictures per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "game/zeda/change_capacity_object.h"

namespace bench_fill_picture {

// Alpha is (x + y) * alpha_step modulo 256: with step 7 the pixel (99, 149) gets 1736 & 0xFF =
// 200, and step 0 leaves alpha 0 everywhere. Width and height must stay within 256, or x and y
// spill out of their own bytes.
std::unique_ptr<Lumo::MemoryImage> pattern(int width, int height, std::uint32_t alpha_step) {
    auto image = std::make_unique<Lumo::MemoryImage>();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                ((static_cast<std::uint32_t>(x + y) * alpha_step) & 0xFF) << 24 | static_cast<std::uint32_t>(x) << 16 |
                static_cast<std::uint32_t>(y);
    image->SetBits(pixels.data(), width, height);
    return image;
}

void BM_FillPictureRebuild(benchmark::State& state) {
    const auto container = pattern(100, 150, 0);
    const auto contents = pattern(100, 150, 7);
    const auto mask = pattern(100, 150, 13);
    // It is handed raw pointers; the images are declared earlier and so are destroyed after it.
    tovek::harvora::ChangeCapacityObject fill(container.get(), contents.get(), mask.get(), 120);
    bool high = false;
    for (auto _ : state) {
        // Alternating 0.7 and 0.3 means no iteration asks for the level the last one set.
        high = !high;
        fill.set_progress(high ? 0.7f : 0.3f);
        benchmark::DoNotOptimize(fill.fill_image().get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillPictureRebuild);

}  // namespace bench_fill_picture
