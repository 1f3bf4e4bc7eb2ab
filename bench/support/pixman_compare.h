#pragma once
// What the benchmarks that measure our drawing beside pixman share: premultiplied copies of
// pictures, pixman images over pixel vectors, and the timing that puts the two rates side
// by side. A benchmark reports its own rate ("px/s"), pixman's rate ("pixman_px/s") and
// their ratio ("vs_pixman", above 1 when ours is faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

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

// Pixels per second of `op` (which handles `pixels` per call), timed for about `seconds`
// after one call to warm up.
inline double Rate(const std::function<void()>& op, double pixels, double seconds)
{
    using Clock = std::chrono::steady_clock;
    op();
    int calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        op();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return calls * pixels / elapsed;
}

struct Rates {
    double ours = 0;
    double pixman = 0;
};

// The two are timed in turns, and each keeps its best turn: on a shared machine a slow
// turn is other work, not the code, and taking turns exposes both to the same load.
inline Rates BestOfTurns(const std::function<void()>& ours, const std::function<void()>& theirs, double pixelsPerCall,
                         int turns = 7, double secondsPerTurn = 0.03)
{
    Rates rates;
    for (int turn = 0; turn < turns; ++turn) {
        rates.ours = std::max(rates.ours, Rate(ours, pixelsPerCall, secondsPerTurn));
        rates.pixman = std::max(rates.pixman, Rate(theirs, pixelsPerCall, secondsPerTurn));
    }
    return rates;
}

// Times both in turns, then runs the measured loop over `ours` and sets the three counters.
inline void ReportBesidePixman(benchmark::State& state, double pixelsPerCall, const std::function<void()>& ours,
                               const std::function<void()>& theirs)
{
    const Rates rates = BestOfTurns(ours, theirs, pixelsPerCall);
    for (auto _ : state)
        ours();
    state.counters["px/s"] = benchmark::Counter(pixelsPerCall * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["pixman_px/s"] = rates.pixman;
    state.counters["vs_pixman"] = rates.ours / rates.pixman;
}

}  // namespace benchsupport
