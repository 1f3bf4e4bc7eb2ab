#pragma once
// What the benchmarks that measure our drawing beside pixman share: premultiplied copies of
// pictures, pixman images over pixel vectors, and the timing that puts the two rates side
// by side. A benchmark reports its own rate ("px/s"), pixman's rate ("pixman_px/s") and
// their ratio ("vs_pixman", above 1 when ours is faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// Times both in turns (turns.h), then runs the measured loop over `ours` and sets the three counters.
inline void ReportBesidePixman(benchmark::State& state, double pixelsPerCall, const std::function<void()>& ours,
                               const std::function<void()>& theirs)
{
    const Rates rates = BestOfTurns(ours, theirs, pixelsPerCall);
    for (auto _ : state)
        ours();
    state.counters["px/s"] = benchmark::Counter(pixelsPerCall * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["pixman_px/s"] = rates.reference;
    state.counters["vs_pixman"] = rates.ratio;
}

// The pixels of a width x height destination whose centres (x + 0.5, y + 0.5) lie inside a
// convex polygon (corners in order around it): what a turned quad really covers.
struct Footprint {
    Footprint(const std::vector<std::array<double, 2>>& corners, int width, int height) {
        for (int y = 0; y < height; ++y) {
            const double cy = y + 0.5;
            double left = 1e300, right = -1e300;
            for (std::size_t i = 0; i < corners.size(); ++i) {
                const auto& a = corners[i];
                const auto& b = corners[(i + 1) % corners.size()];
                if ((a[1] <= cy && cy < b[1]) || (b[1] <= cy && cy < a[1])) {
                    const double x = a[0] + (cy - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (left > right)
                continue;
            const int x0 = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
            const int x1 = std::min(width, static_cast<int>(std::ceil(right - 0.5)));
            if (x1 > x0)
                pixels += x1 - x0;
        }
    }

    double pixels = 0;
};

// For a job whose pixman call composites a whole bounding box (`pixmanPixels`) while ours
// draws only the footprint (`oursPixels`), the ratio per pixel each side writes ("vs_pixman",
// above 1 when ours is faster: ours over the footprint, pixman over its box). Neither the
// ratio per call (pixman charged for the whole box) nor pixman clipped to the footprint (a
// clip rectangle a row, a set-up per row) is a fair pair. "px/s" is ours per footprint pixel,
// "pixman_px/s" pixman's per pixel of its box.
inline void ReportBesidePixmanPerPixel(benchmark::State& state, double oursPixels, double pixmanPixels,
                                       const std::function<void()>& ours, const std::function<void()>& pixmanJob) {
    const Rates job = BestOfTurns(ours, pixmanJob, 1.0);
    for (auto _ : state)
        ours();
    state.counters["px/s"] = benchmark::Counter(oursPixels * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["drawn_px"] = oursPixels;
    state.counters["pixman_px/s"] = job.reference * pixmanPixels;
    state.counters["vs_pixman"] = job.ratio * oursPixels / pixmanPixels;
}

}  // namespace benchsupport
