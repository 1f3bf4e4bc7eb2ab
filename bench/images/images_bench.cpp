// Throughput of the software blitters in Mpixel/s, each beside pixman doing the same
// operation on the same pictures in the same run. Every benchmark reports its own rate
// ("px/s"), pixman's rate ("pixman_px/s") and their ratio ("vs_pixman", above 1 when ours
// is faster), the last two timed in turns before the measured loop.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bench/support/pixman_compare.h"
#include "bench/support/ratios.h"
#include "framework/display/MemoryImage.h"

namespace {

using benchsupport::PixmanImage;
using benchsupport::Premultiplied;
using Lumo::Color;
using Lumo::MemoryImage;
using Lumo::Rect;

// Each benchmark builds a source picture and an 800 x 600 screen twice from the same pixel
// vectors, once as MemoryImage and once as a pixman image, premultiplied where alpha is below 255.
// It then hands two lambdas to the support code, one round of our blits and the matching pixman
// composite, with the pixels a round covers. The two lambdas must describe the same operation on
// the same area, or the reported ratio means nothing. The destinations are not reset between
// rounds, so each round draws over the result of the last.
constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kSprite = 64;
// One round covers 96 x 64 x 64 = 393216 pixels, the transparent corners of the sprites included,
// and the rate is worked out from that figure.
constexpr int kSpritesPerRound = 96;

// Sprite art: an opaque disc with a translucent rim in a transparent square.
std::vector<std::uint32_t> SpritePixels(int size)
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(size * size));
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance from the middle in units of half the side, so 1.0 is the circle that
            // touches the edges. The middle lies at (size - 1) / 2, 31.5 for size 64, which keeps
            // the disc symmetric over pixel centres.
            const double d = std::hypot(x - c, y - c) / (size / 2.0);
            // The rim falls linearly from 255 at 0.8 to 0 at 1.0, the factor 5 being 1 / 0.2: at d
            // = 0.9 alpha is 0.1 * 5 * 255 = 127 after truncation. The picture thus holds opaque,
            // partly covered and empty pixels, the three cases a blend may treat differently.
            const std::uint32_t a = d < 0.8 ? 255 : (d < 1.0 ? static_cast<std::uint32_t>((1.0 - d) * 5 * 255) : 0);
            const std::uint32_t rgb = (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 4) << 8) | 0x60;
            p[static_cast<std::size_t>(y * size + x)] = (a << 24) | rgb;
        }
    }
    return p;
}

// Only the pointer goes to SetBits, so `pixels` must hold at least w * h values in rows of w. The
// colours are passed as they are, not multiplied by alpha; the pixman side gets its own
// premultiplied copy.
std::unique_ptr<MemoryImage> MakeImage(int w, int h, const std::vector<std::uint32_t>& pixels)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

// Positions of the sprites of one round, spread over the screen, partly off its edges.
std::vector<std::pair<int, int>> SpritePlaces()
{
    std::vector<std::pair<int, int>> places;
    // A fixed seed gives the same places in every run, so rates of separate runs can be compared.
    // The first pair comes out as (608, 404).
    std::uint32_t x = 12345;
    for (int i = 0; i < kSpritesPerRound; ++i) {
        x = x * 214013u + 2531011u;
        // The high half of the state is used because the low bits of such a generator repeat after
        // short periods. The remainder lies in 0 to 735, so a sprite's last column is at most 799
        // and all of its 4096 pixels land on the screen, as the pixel count assumes.
        const int px = static_cast<int>((x >> 16) % (kScreenW - kSprite));
        x = x * 214013u + 2531011u;
        const int py = static_cast<int>((x >> 16) % (kScreenH - kSprite));
        places.emplace_back(px, py);
    }
    return places;
}

// White at full alpha is the neutral tint: the blits show the source's own colours.
const Color kWhite(255, 255, 255, 255);

// The common body of the sprite benchmarks. `pixmanOp` and `drawMode` name the same blend for the
// two libraries and must be changed together: OVER goes with 0, ADD with 1.
void SpriteBlit(benchmark::State& state, bool translucentDestination, pixman_op_t pixmanOp, int drawMode)
{
    const auto sprite = SpritePixels(kSprite);
    // Alpha 0x80 makes the destination half translucent, so the blend has to work out a result
    // alpha too; with 0xFF the result stays opaque.
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenW * kScreenH),
                                      translucentDestination ? 0x80304050u : 0xFF304050u);
    auto source = MakeImage(kSprite, kSprite, sprite);
    auto dest = MakeImage(kScreenW, kScreenH, screen);
    // Pixman's compositing operators expect colours already multiplied by alpha. A rim pixel with
    // alpha 127 and red 200 has to reach it with red near 100.
    PixmanImage pSource(kSprite, kSprite, Premultiplied(sprite));
    PixmanImage pDest(kScreenW, kScreenH, Premultiplied(screen));
    const auto places = SpritePlaces();
    benchsupport::ReportBesidePixman(
        state, static_cast<double>(kSprite * kSprite * kSpritesPerRound),
        [&] {
            for (auto [x, y] : places)
                dest->BlitImage(source.get(), x, y, Rect(0, 0, kSprite, kSprite), kWhite, drawMode);
            benchmark::DoNotOptimize(dest->GetBits());
        },
        [&] {
            for (auto [x, y] : places)
                pixman_image_composite32(pixmanOp, pSource.image, nullptr, pDest.image, 0, 0, 0, 0, x, y, kSprite,
                                         kSprite);
            benchmark::DoNotOptimize(pDest.bits.data());
        });
}

// Untinted alpha blit onto an opaque screen: the alpha run-table path.
void BM_AlphaBlitRunTable(benchmark::State& state) { SpriteBlit(state, false, PIXMAN_OP_OVER, 0); }
// Untinted alpha blit onto a translucent screen: the full blend with its divisions.
void BM_AlphaBlitFullBlend(benchmark::State& state) { SpriteBlit(state, true, PIXMAN_OP_OVER, 0); }
// Additive blit of the translucent sprite (saturating add of colour weighted by alpha).
void BM_AdditiveBlit(benchmark::State& state) { SpriteBlit(state, false, PIXMAN_OP_ADD, 1); }

void Fill(benchmark::State& state, std::uint32_t argb)
{
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenW * kScreenH), 0xFF304050u);
    auto dest = MakeImage(kScreenW, kScreenH, screen);
    PixmanImage pDest(kScreenW, kScreenH, screen);
    const Color color(argb);
    const std::uint32_t a = argb >> 24;
    // A pixman colour has 16 bits a channel and is premultiplied; 257 widens 0..255 to 0..65535.
    // For 0x808040C0 red is 128 * 128 * 257 / 255 = 16512 and alpha 128 * 257 = 32896. Multiplying
    // before dividing keeps the precision, and the largest product, 255 * 255 * 257, still fits 32
    // bits.
    pixman_color_t solid{static_cast<std::uint16_t>(((argb >> 16) & 0xFF) * a * 257 / 255),
                         static_cast<std::uint16_t>(((argb >> 8) & 0xFF) * a * 257 / 255),
                         static_cast<std::uint16_t>((argb & 0xFF) * a * 257 / 255), static_cast<std::uint16_t>(a * 257)};
    pixman_image_t* fill = pixman_image_create_solid_fill(&solid);
    const Rect area(0, 0, kScreenW, kScreenH);
    benchsupport::ReportBesidePixman(
        state, static_cast<double>(kScreenW * kScreenH),
        [&] {
            dest->FillRect(area, color, 0);
            benchmark::DoNotOptimize(dest->GetBits());
        },
        [&] {
            // At alpha 255 OVER would give the same pixels as SRC, so the opaque case asks for the
            // plain store that needs no read of the destination.
            pixman_image_composite32(a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, fill, nullptr, pDest.image, 0, 0, 0, 0,
                                     0, 0, kScreenW, kScreenH);
            benchmark::DoNotOptimize(pDest.bits.data());
        });
    // The fill is created here and released here, after the report has returned, since the pixman
    // lambda composites from it until then.
    pixman_image_unref(fill);
}

void BM_FillOpaque(benchmark::State& state) { Fill(state, 0xFF8040C0u); }
void BM_FillTranslucent(benchmark::State& state) { Fill(state, 0x808040C0u); }

// Pixman's matrices hold 16.16 fixed point: 0.5 becomes 32768.
pixman_fixed_t Fixed(double v) { return pixman_double_to_fixed(v); }

void BM_RotatedBilinear17(benchmark::State& state)
{
    const int size = 128;
    const auto sprite = SpritePixels(size);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenW * kScreenH), 0xFF304050u);
    auto source = MakeImage(size, size, sprite);
    auto dest = MakeImage(kScreenW, kScreenH, screen);
    PixmanImage pSource(size, size, Premultiplied(sprite));
    PixmanImage pDest(kScreenW, kScreenH, screen);
    const double angle = 17.0 * M_PI / 180.0;
    const float x = 300.25f, y = 200.5f, c = size / 2.0f;
    // Pixman maps destination to source: the inverse of the blit's forward mapping.
    const double co = std::cos(angle), si = std::sin(angle);
    // The matrix takes screen coordinates to source coordinates. Its last column is chosen so that
    // the turn's centre (x + c, y + c) = (364.25, 264.5) maps to the source's middle (64, 64); a
    // change of x, y or c has to go through both rows.
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = Fixed(co);
    t.matrix[0][1] = Fixed(-si);
    t.matrix[0][2] = Fixed(c - (x + c) * co + (y + c) * si);
    t.matrix[1][0] = Fixed(si);
    t.matrix[1][1] = Fixed(co);
    t.matrix[1][2] = Fixed(c - (x + c) * si - (y + c) * co);
    pixman_image_set_transform(pSource.image, &t);
    pixman_image_set_filter(pSource.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Side of the upright square around the turned one, with two pixels to spare: 128 * (0.9563 +
    // 0.2924) = 159.8, cut to 159, plus 2 is 161. The sum holds for angles from 0 to 90 degrees,
    // where sine and cosine are not negative.
    const int box = static_cast<int>(size * (co + si)) + 2;
    const int bx = static_cast<int>(x + c - box / 2.0), by = static_cast<int>(y + c - box / 2.0);
    // The turned square on the screen: the source corners through the forward turn about the
    // centre (x + c, y + c), the pixels ours writes.
    std::vector<std::array<double, 2>> corners;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0 * size, 0.0}, {1.0 * size, 1.0 * size}, {0.0, 1.0 * size}})
        corners.push_back({x + c + co * (u - c) + si * (v - c), y + c - si * (u - c) + co * (v - c)});
    const benchsupport::Footprint footprint(corners, kScreenW, kScreenH);
    // The sides get different pixel counts, the turned square's footprint for ours and 161 * 161 =
    // 25921 for pixman, so the rates are compared per pixel and not per call.
    benchsupport::ReportBesidePixmanPerPixel(
        state, footprint.pixels, static_cast<double>(box) * box,
        [&] {
            dest->BlitRotated(source.get(), x, y, Rect(0, 0, size, size), Rect(0, 0, kScreenW, kScreenH), kWhite, 0,
                              angle, c, c);
            benchmark::DoNotOptimize(dest->GetBits());
        },
        [&] {
            // The source origin repeats the destination origin because the matrix starts from
            // whole-screen coordinates; with 0, 0 it would sample as if the box stood in the
            // screen's corner. Samples outside the source read as transparent, so the box's
            // corners leave the screen as it was.
            pixman_image_composite32(PIXMAN_OP_OVER, pSource.image, nullptr, pDest.image, bx, by, 0, 0, bx, by, box, box);
            benchmark::DoNotOptimize(pDest.bits.data());
        });
}

void BM_SmoothStretch256To512(benchmark::State& state)
{
    const int in = 256, out = 512;
    const auto sprite = SpritePixels(in);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenW * kScreenH), 0xFF304050u);
    auto source = MakeImage(in, in, sprite);
    auto dest = MakeImage(kScreenW, kScreenH, screen);
    PixmanImage pSource(in, in, Premultiplied(sprite));
    PixmanImage pDest(kScreenW, kScreenH, screen);
    pixman_transform_t t;
    // The scale is source texels per destination pixel, 256 / 512 = 0.5, the inverse of the
    // enlargement.
    pixman_transform_init_scale(&t, Fixed(0.5), Fixed(0.5));
    pixman_image_set_transform(pSource.image, &t);
    pixman_image_set_filter(pSource.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    benchsupport::ReportBesidePixman(
        state, static_cast<double>(out * out),
        [&] {
            // The last argument is `nearest`; false asks for the smooth filter, to match pixman's
            // bilinear one. The target ends at (612, 552), inside the screen, so nothing is
            // clipped and all 512 x 512 pixels count.
            dest->BlitStretched(source.get(), Rect(100, 40, out, out), Rect(0, 0, in, in), Rect(0, 0, kScreenW, kScreenH),
                                kWhite, 0, false);
            benchmark::DoNotOptimize(dest->GetBits());
        },
        [&] {
            // Here the source origin stays 0, 0, unlike in the rotated case: the matrix only
            // scales, and its coordinates start at the target's own corner.
            pixman_image_composite32(PIXMAN_OP_OVER, pSource.image, nullptr, pDest.image, 0, 0, 0, 0, 100, 40, out, out);
            benchmark::DoNotOptimize(pDest.bits.data());
        });
}

// Initialising this constant at program start is what makes the calls. They are chained with &&,
// so a Note that returned false would keep the ones after it from running.
const bool kNotes = benchsupport::Note("BM_AlphaBlitRunTable",
                                       "our alpha run table is built once in the untimed warm-up call and "
                                       "kept with the image; pixman has no such cache") &&
                    benchsupport::Note("BM_RotatedBilinear17",
                                       "per pixel each side writes (pixman composites the turned "
                                       "square's bounding square)") &&
                    benchsupport::Note("BM_FillTranslucent",
                                       "cheaper arithmetic: ours weighs with >> 8 where pixman divides by "
                                       "255") &&
                    benchsupport::Note("BM_AlphaBlitFullBlend",
                                       "not the same work: ours blends unpremultiplied pixels and divides by "
                                       "each pixel's out alpha; pixman's premultiplied OVER needs no "
                                       "division and copies opaque source pixels") &&
                    benchsupport::Note("BM_SmoothStretch",
                                       "the same filter for this enlargement: each side weighs the two "
                                       "nearest texels each way (bilinear; ours in two passes, a row of "
                                       "cells then the columns, pixman per pixel); not the same blend: "
                                       "ours weighs unpremultiplied texels and composites with >> 8, "
                                       "pixman weighs premultiplied ones and composites OVER dividing "
                                       "by 255");

}  // namespace

// The benchmarks run in the order registered here. The unit changes only how times are printed,
// not the pixel rates.
BENCHMARK(BM_AlphaBlitRunTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlitFullBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdditiveBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillTranslucent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotatedBilinear17)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothStretch256To512)->Unit(benchmark::kMicrosecond);
