// Throughput of the software triangle rasteriser: a 256 x 256 image turned by 30 degrees
// through a matrix into an 800 x 600 image with its own alpha, nearest and bilinear, from
// opaque art (no blending but at the edges) and from translucent art (blended), beside
// pixman drawing the same transformed quad with the same filter and OVER in the same run.
// Each benchmark reports its pixels per second ("px/s", the pixels of the quad's footprint,
// "drawn_px"), textured triangles per second ("triangles/s"), pixman's pixels per second over
// the quad's bounding square, which it composites whole ("pixman_px/s"), and the ratios of
// benchsupport::ReportBesidePixmanPerPixel, timed in turns before the measured loop.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/support/pixman_compare.h"
#include "bench/support/ratios.h"
#include "framework/raster/TriangleDrawTable.h"
#include "framework/raster/TriangleRasterizer.h"

namespace {

using benchsupport::PixmanImage;
using benchsupport::Premultiplied;
using Lumo::RasterClip;
using Lumo::RasterTarget;
using Lumo::RasterTexture;
using Lumo::TriVertex;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kSide = 256;
constexpr double kAngle = 30.0 * 3.14159265358979323846 / 180.0;
constexpr float kCentreX = 400.0f, kCentreY = 300.0f;

// Art: a colour gradient, either opaque or with an alpha that ramps across the image
// (every alpha from transparent to opaque occurs).
std::vector<std::uint32_t> Art(bool translucent)
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kSide * kSide));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t a = translucent ? static_cast<std::uint32_t>((x + y) / 2) : 255u;
            p[static_cast<std::size_t>(y * kSide + x)] =
                (a << 24) | (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 0x80u;
        }
    }
    return p;
}

void TurnedQuad(benchmark::State& state, bool bilinear, bool translucent)
{
    Lumo::InitTriangleDrawTable();
    const auto art = Art(translucent);
    const std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenW * kScreenH), 0xFF304050u);

    // The matrix blit's quad: the image's corners turned about its centre, which lands on
    // (400, 300), moved half a pixel up and left (pixels are sampled at whole numbers).
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const double half = kSide / 2.0;
    TriVertex quad[4] = {{-1, -1, 0, 0, 0}, {1, -1, 1, 0, 0}, {-1, 1, 0, 1, 0}, {1, 1, 1, 1, 0}};
    for (TriVertex& v : quad) {
        const double x = v.x * half, y = v.y * half;
        v.x = static_cast<float>(c * x + s * y + kCentreX - 0.5);
        v.y = static_cast<float>(-s * x + c * y + kCentreY - 0.5);
    }
    const RasterTexture texture{art.data(), kSide, kSide, translucent, translucent};
    std::vector<std::uint32_t> target = screen;
    const RasterClip clip{0, 0, kScreenW, kScreenH};
    const auto ours = [&] {
        Lumo::RasterizeTriangleStrip(quad, 4, &texture, Lumo::TriSpanColor{}, 0, clip,
                                     RasterTarget{target.data(), kScreenW * 4, Lumo::kFormatCodeArgb8888}, bilinear,
                                     false);
        benchmark::DoNotOptimize(target.data());
    };

    // pixman maps destination positions (pixel centres at +0.5) back to the source: the
    // inverse turn about the image's centre, placed so that its centre lands where ours
    // does.
    PixmanImage pSource(kSide, kSide, Premultiplied(art), translucent ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8);
    PixmanImage pDest(kScreenW, kScreenH, screen, PIXMAN_a8r8g8b8);
    pixman_transform_t inverse;
    pixman_transform_init_identity(&inverse);
    inverse.matrix[0][0] = pixman_double_to_fixed(c);
    inverse.matrix[0][1] = pixman_double_to_fixed(-s);
    inverse.matrix[0][2] = pixman_double_to_fixed(-(c * kCentreX - s * kCentreY) + half);
    inverse.matrix[1][0] = pixman_double_to_fixed(s);
    inverse.matrix[1][1] = pixman_double_to_fixed(c);
    inverse.matrix[1][2] = pixman_double_to_fixed(-(s * kCentreX + c * kCentreY) + half);
    pixman_image_set_transform(pSource.image, &inverse);
    pixman_image_set_filter(pSource.image, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // The quad's bounding box on the screen.
    const double extent = half * (std::fabs(c) + std::fabs(s)) + 1.0;
    const int left = static_cast<int>(std::floor(kCentreX - extent)), top = static_cast<int>(std::floor(kCentreY - extent));
    const int size = static_cast<int>(std::ceil(2 * extent)) + 1;
    const auto theirs = [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, pSource.image, nullptr, pDest.image, left, top, 0, 0, left, top, size,
                                 size);
        benchmark::DoNotOptimize(pDest.bits.data());
    };
    // The quad's footprint, the pixels ours writes (ours samples at whole numbers, pixman at
    // centres + 0.5).
    const benchsupport::Footprint footprint({{quad[0].x + 0.5, quad[0].y + 0.5},
                                             {quad[1].x + 0.5, quad[1].y + 0.5},
                                             {quad[3].x + 0.5, quad[3].y + 0.5},
                                             {quad[2].x + 0.5, quad[2].y + 0.5}},
                                            kScreenW, kScreenH);

    benchsupport::ReportBesidePixmanPerPixel(state, footprint.pixels, static_cast<double>(size) * size, ours, theirs);
    state.counters["triangles/s"] =
        benchmark::Counter(2 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TurnedNearestOpaque(benchmark::State& state) { TurnedQuad(state, false, false); }
void BM_TurnedNearestBlended(benchmark::State& state) { TurnedQuad(state, false, true); }
void BM_TurnedBilinearOpaque(benchmark::State& state) { TurnedQuad(state, true, false); }
void BM_TurnedBilinearBlended(benchmark::State& state) { TurnedQuad(state, true, true); }

const bool kNotes = benchsupport::Note("BM_Turned",
                                       "per pixel each side writes (pixman composites the quad's "
                                       "bounding square)");

}  // namespace

BENCHMARK(BM_TurnedNearestOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedNearestBlended)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedBilinearOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedBilinearBlended)->Unit(benchmark::kMicrosecond);
