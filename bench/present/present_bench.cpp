// Presenting an 800 x 600 frame headless in each display format, and converting it to ARGB
// (what a window whose renderer lacks the format does on every present, and what reading a
// frame back does), each beside memcpy of the surface's bytes in the same run. A benchmark
// reports its own rate ("bytes/s" of surface pixels) and memcpy's ("memcpy_bytes/s"); the
// conversions also their ratio ("vs_memcpy", 1 is memcpy's speed). A headless present shows
// nothing (it copies the frame only while frames are kept for reading back), so memcpy is no
// reference for it: its rate is printed, not a ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/ratios.h"
#include "bench/support/turns.h"
#include "platform/pixel_convert.h"
#include "platform/presentation.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

using namespace platform;

constexpr int kW = 800, kH = 600;

std::unique_ptr<Surface> PatternSurface(const PixelFormat& format)
{
    auto s = Surface::create(kW, kH, format);
    for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8) {
            const Rect r{x, y, 8, 8};
            s->fill_rect(&r, pack_pixel(format, static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u)));
        }
    return s;
}

void Report(benchmark::State& state, double bytesPerCall, const std::function<void()>& ours,
            const std::function<void()>& reference, bool ratio = true)
{
    const benchsupport::Rates rates = benchsupport::BestOfTurns(ours, reference, bytesPerCall);
    for (auto _ : state)
        ours();
    state.counters["bytes/s"] =
        benchmark::Counter(bytesPerCall * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["memcpy_bytes/s"] = rates.reference;
    if (ratio)
        state.counters["vs_memcpy"] = rates.ours / rates.reference;
}

void Present(benchmark::State& state, const PixelFormat& format)
{
    stop_video();
    start_video(Backend::Headless);
    WindowDesc desc;
    desc.client = Size{kW, kH};
    const WindowId window = create_window(desc);
    auto surface = PatternSurface(format);
    const std::size_t bytes = static_cast<std::size_t>(surface->pitch()) * kH;
    std::vector<std::uint8_t> copy(bytes);
    Report(
        state, static_cast<double>(bytes),
        [&] {
            if (!present(window, *surface))
                state.SkipWithError("present failed");
        },
        [&] {
            std::memcpy(copy.data(), surface->bits(), bytes);
            benchmark::ClobberMemory();
        },
        false);
    destroy_window(window);
    stop_video();
}

void ConvertToArgb(benchmark::State& state, const PixelFormat& format)
{
    auto surface = PatternSurface(format);
    const std::size_t bytes = static_cast<std::size_t>(surface->pitch()) * kH;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(kW) * kH);
    std::vector<std::uint8_t> copy(bytes);
    const PixelConverter converter(format);
    Report(
        state, static_cast<double>(bytes),
        [&] {
            converter.to_argb(surface->bits(), surface->pitch(), kW, kH, argb.data(), kW * 4);
            benchmark::ClobberMemory();
        },
        [&] {
            std::memcpy(copy.data(), surface->bits(), bytes);
            benchmark::ClobberMemory();
        });
}

const PixelFormat k888 = PixelFormat::xrgb8888();
const PixelFormat kBlueFirst = PixelFormat::xbgr8888();
const PixelFormat k565 = PixelFormat::rgb565();
const PixelFormat k555 = PixelFormat::rgb555();

BENCHMARK_CAPTURE(Present, Headless_888, k888)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Present, Headless_BlueFirst, kBlueFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Present, Headless_565, k565)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Present, Headless_555, k555)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ConvertToArgb, From_888, k888)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ConvertToArgb, From_BlueFirst, kBlueFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ConvertToArgb, From_565, k565)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ConvertToArgb, From_555, k555)->Unit(benchmark::kMicrosecond);

const bool kNotes = benchsupport::Note("ConvertToArgb/",
                                       "memcpy copies the source bytes; the conversion writes "
                                       "4 bytes a pixel, twice as many as it reads from 16-bit frames");

}  // namespace
