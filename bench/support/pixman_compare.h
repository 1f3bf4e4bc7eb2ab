#pragma once
// What the benchmarks that measure our drawing beside pixman share: premultiplied copies of
// pictures, pixman images over pixel vectors, and the timing that puts the two rates side
// by side. A benchmark reports its own rate ("px/s"), pixman's rate ("pixman_px/s") and
// their ratio ("vs_pixman", above 1 when ours is faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "bench/support/turns.h"

namespace benchsupport {

// 0xAARRGGBB pixels with their colour multiplied by their alpha, as pixman keeps them.
inline std::vector<std::uint32_t> Premultiplied(const std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint32_t> out(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t p = argb[i], a = p >> 24;
        auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
        out[i] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return out;
}

// Bytes of one row of a w-pixel image of the format, whole 32-bit words as pixman wants.
inline int PixmanStride(int w, pixman_format_code_t format)
{
    return (w * PIXMAN_FORMAT_BPP(format) / 8 + 3) / 4 * 4;
}

// A pixman image over its own pixel words (h rows of PixmanStride(w, format) bytes).
struct PixmanImage {
    PixmanImage(int w, int h, std::vector<std::uint32_t> pixels, pixman_format_code_t format = PIXMAN_a8r8g8b8)
        : bits(std::move(pixels))
    {
        const int stride = PixmanStride(w, format);
        bits.resize(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(h));
        image = pixman_image_create_bits(format, w, h, bits.data(), stride);
    }
    ~PixmanImage() { pixman_image_unref(image); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    std::vector<std::uint32_t> bits;
    pixman_image_t* image;
};

// Times both in turns, then runs the measured loop over `ours` and sets the three counters.
inline void ReportBesidePixman(benchmark::State& state, double pixelsPerCall, const std::function<void()>& ours,
                               const std::function<void()>& theirs)
{
    const Rates rates = BestOfTurns(ours, theirs, pixelsPerCall);
    for (auto _ : state)
        ours();
    state.counters["px/s"] = benchmark::Counter(pixelsPerCall * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["pixman_px/s"] = rates.reference;
    state.counters["vs_pixman"] = rates.ours / rates.reference;
}

}  // namespace benchsupport
