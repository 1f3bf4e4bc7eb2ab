// Throughput of the surface blitters and fills in Mpixel/s on 8-8-8 and 5-6-5 surfaces,
// each beside pixman doing the same operation on the same formats in the same run, and the
// frames per second of presenting a full 800 x 600 frame headless.
// Rates: a blit or fill reports its own rate ("px/s"), pixman's ("pixman_px/s") and their
// ratio ("vs_pixman", above 1 when ours is faster); a present reports frames per second as
// "items_per_second".
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/pixman_compare.h"
#include "bench/support/ratios.h"
#include "bench/support/sprite_art.h"
#include "framework/app/LumoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "platform/desktop_depth.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

using namespace Lumo;
using benchsupport::PixmanImage;
using benchsupport::Premultiplied;

// Times blits, fills and presents on a headless display whose pixel layout is chosen by the
// registration at the end. Each benchmark builds a Rig, which starts the video layer, opens a
// window and hands out the screen image to draw on. The blit and fill benchmarks pass two closures
// to ReportBesidePixman, one drawing with our surfaces and one doing the same with pixman on a
// destination of the matching format. The picture and present benchmarks have no pixman side and
// set their own rates. Video state is shared by the whole process, so one Rig must be gone before
// the next is built.
constexpr int kW = 800, kH = 600;
constexpr int kSprite = 64;
// One timed round draws 96 x 64 x 64 = 393,216 pixels.
constexpr int kSpritesPerRound = 96;

std::vector<std::uint32_t> SpritePixels() { return benchsupport::SpritePixels(kSprite); }

// Every pixel translucent: the blend path on each one.
std::vector<std::uint32_t> GlassPixels()
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kSprite * kSprite));
    // Alpha is 1 plus a remainder below 253, so it stays within 1 to 253 and no pixel is fully
    // clear or fully opaque: pixel 0 gets 1, pixel 1 gets 38, pixel 7 gets 7. The colour is the
    // low 24 bits of a multiplicative hash, so neighbours differ.
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = (static_cast<std::uint32_t>(1 + (i * 37) % 253) << 24) | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
    return p;
}

// A started headless display in one layout.
struct Rig {
    // The order matters: any running video is stopped first, the desktop format is set before the
    // window and display exist, and the application's size and 2D choice are in place before Init
    // uses the display.
    explicit Rig(const platform::PixelFormat& format)
    {
        platform::stop_video();
        platform::start_video(platform::Backend::Headless);
        platform::set_desktop_format(format);
        app = std::make_unique<LumoAppBase>();
        app->width = kW;
        app->height = kH;
        app->want3D = false;
        platform::WindowDesc desc;
        desc.client = platform::Size{kW, kH};
        window = platform::create_window(desc);
        auto owned = std::make_unique<DDInterface>(app.get());
        display = owned.get();
        // The application takes ownership here; the plain pointer kept in the Rig is valid only as
        // long as the application is.
        app->display = std::move(owned);
        display->Init(window, true);
    }
    ~Rig()
    {
        // Teardown goes backwards: the application goes first, because it owns the display that
        // was initialised on the window, then the window, then the video layer. The desktop depth
        // is put back last, so the format chosen here does not carry over to the next benchmark.
        app.reset();
        platform::destroy_window(window);
        platform::stop_video();
        platform::reset_desktop_depth();
    }
    std::unique_ptr<LumoAppBase> app;
    platform::WindowId window = 0;
    DDInterface* display = nullptr;
};

// Both positions leave room for a whole sprite, so no blit is clipped: x stays within 0 to 735 and
// y within 0 to 535. Sprite 6 has x = 786 % 736 = 50. The two sides of a comparison use the same
// positions.
int SpriteX(int i) { return (i * 131) % (kW - kSprite); }
int SpriteY(int i) { return (i * 71) % (kH - kSprite); }

void SurfaceBlit(benchmark::State& state, const platform::PixelFormat& format, pixman_format_code_t pixmanFormat,
                 bool glass)
{
    Rig rig(format);
    // Declared after the rig, so it is destroyed before the display it was created on.
    DDImage sprite(rig.display);
    const auto pixels = glass ? GlassPixels() : SpritePixels();
    sprite.SetBits(pixels.data(), kSprite, kSprite, true);
    DDImage* screen = rig.display->GetScreenImage();
    const Color white(255, 255, 255);
    // Pixman's OVER expects colours already multiplied by their alpha, while our sprite takes the
    // plain pixels.
    PixmanImage pSource(kSprite, kSprite, Premultiplied(pixels));
    PixmanImage pDest(kW, kH, std::vector<std::uint32_t>(kW * kH, 0x00336699), pixmanFormat);
    // The pixel count given is that of one round, so both closures must draw exactly that much for
    // the rates to hold.
    benchsupport::ReportBesidePixman(
        state, static_cast<double>(kSpritesPerRound * kSprite * kSprite),
        [&] {
            for (int i = 0; i < kSpritesPerRound; ++i)
                screen->BlitImage(&sprite, SpriteX(i), SpriteY(i), Rect(0, 0, kSprite, kSprite), white, kDrawModeNormal);
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < kSpritesPerRound; ++i)
                pixman_image_composite32(PIXMAN_OP_OVER, pSource.image, nullptr, pDest.image, 0, 0, 0, 0, SpriteX(i),
                                         SpriteY(i), kSprite, kSprite);
            benchmark::ClobberMemory();
        });
}

// An opaque fill is pixman's SRC, a translucent one its OVER, an additive one its ADD (the
// colour weighted by its alpha added with saturation, as ours does).
void SurfaceFill(benchmark::State& state, const platform::PixelFormat& format, pixman_format_code_t pixmanFormat,
                 int alpha, DrawMode mode = kDrawModeNormal)
{
    Rig rig(format);
    DDImage* screen = rig.display->GetScreenImage();
    const Color color(40, 120, 200, alpha);
    PixmanImage pDest(kW, kH, std::vector<std::uint32_t>(kW * kH, 0x00336699), pixmanFormat);
    // Pixman colours have 16 bits a channel and are premultiplied. Multiplying by 257 maps 255 to
    // 65535; a channel of 40 at alpha 128 becomes 40 x 257 x 128 / 255 = 5,160, and the alpha
    // itself 32,896.
    auto premul = [&](int c) { return static_cast<std::uint16_t>(c * 257 * alpha / 255); };
    const pixman_color_t pixmanColor{premul(40), premul(120), premul(200), static_cast<std::uint16_t>(alpha * 257)};
    const pixman_rectangle16_t rect{0, 0, kW, kH};
    // The mode is tested before the alpha, so an additive fill maps to ADD at any alpha. For the
    // rest, alpha 255 can overwrite with SRC and anything lower has to blend.
    const pixman_op_t op = mode == kDrawModeAdditive ? PIXMAN_OP_ADD : (alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER);
    benchsupport::ReportBesidePixman(
        state, static_cast<double>(kW * kH),
        [&] {
            screen->FillRect(Rect(0, 0, kW, kH), color, mode);
            benchmark::ClobberMemory();
        },
        [&] {
            pixman_image_fill_rectangles(op, pDest.image, &pixmanColor, 1, &rect);
            benchmark::ClobberMemory();
        });
}

// A screen's snapshot as the push fade draws it: a new 800 x 600 picture (opaque, with a
// translucent panel and a transparent strip) drawn once at half alpha onto the screen. Each
// round starts from pictures whose derived data (alpha classes, run table, display-format
// copy) is gone, as after a new snapshot, so the rate counts making them as well.
void FreshPictureFaded(benchmark::State& state, const platform::PixelFormat& format)
{
    Rig rig(format);
    DDImage* screen = rig.display->GetScreenImage();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Each channel follows its own ramp over x and y, which gives a picture of many
            // colours with no flat areas.
            std::uint32_t p = 0xFF000000u | static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF) << 16 |
                              static_cast<std::uint32_t>((y * 5) & 0xFF) << 8 | static_cast<std::uint32_t>(x & 0xFF);
            // The top 24 rows are fully transparent and a panel of 400 x 200 has alpha 128; the
            // other 380,800 pixels stay opaque. One picture thus holds all three kinds of alpha.
            if (y < 24)
                p = 0;
            else if (x >= 200 && x < 600 && y >= 200 && y < 400)
                p = (p & 0xFFFFFF) | 0x80000000u;
            pixels[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] = p;
        }
    MemoryImage picture;
    // The pixels are handed over once, outside the loop, so that step is not part of the rate.
    picture.SetBits(pixels.data(), kW, kH);
    const Color faded(255, 255, 255, 128);
    for (auto _ : state) {
        // Has to come before every blit: without it the second round would find the derived data
        // of the first, and the rate would show only the drawing.
        picture.MarkBitsChanged();
        screen->BlitImage(&picture, 0, 0, Rect(0, 0, kW, kH), faded, kDrawModeNormal);
        benchmark::ClobberMemory();
    }
    state.counters["px/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH,
                                                benchmark::Counter::kIsRate);
}

void Present(benchmark::State& state, const platform::PixelFormat& format)
{
    Rig rig(format);
    Graphics g(rig.display->GetScreenImage());
    g.SetColor(Color(20, 80, 140));
    // The frame is drawn once; the loop times presenting it and no drawing. A present that returns
    // false marks the run as failed instead of reporting a rate.
    g.FillRect(0, 0, kW, kH);
    for (auto _ : state) {
        if (!rig.display->Redraw(nullptr))
            state.SkipWithError("present failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// The captures below must pair each layout with the pixman code of the same layout, k888 with
// x8r8g8b8 and k565 with r5g6b5; a mixed pair would compare different work.
const platform::PixelFormat k888 = platform::PixelFormat::xrgb8888();
const platform::PixelFormat k565 = platform::PixelFormat::rgb565();

// The second argument becomes the part of the name after the slash, as in SurfaceBlit/Sprite_888,
// and the rest are passed on to the function.
BENCHMARK_CAPTURE(SurfaceBlit, Sprite_888, k888, PIXMAN_x8r8g8b8, false);
BENCHMARK_CAPTURE(SurfaceBlit, Sprite_565, k565, PIXMAN_r5g6b5, false);
BENCHMARK_CAPTURE(SurfaceBlit, Glass_888, k888, PIXMAN_x8r8g8b8, true);
BENCHMARK_CAPTURE(SurfaceBlit, Glass_565, k565, PIXMAN_r5g6b5, true);
BENCHMARK_CAPTURE(SurfaceFill, Opaque_888, k888, PIXMAN_x8r8g8b8, 255);
BENCHMARK_CAPTURE(SurfaceFill, Opaque_565, k565, PIXMAN_r5g6b5, 255);
BENCHMARK_CAPTURE(SurfaceFill, Translucent_888, k888, PIXMAN_x8r8g8b8, 128);
BENCHMARK_CAPTURE(SurfaceFill, Translucent_565, k565, PIXMAN_r5g6b5, 128);
// The one fill that names a mode; the others take the default, kDrawModeNormal.
BENCHMARK_CAPTURE(SurfaceFill, Additive_888, k888, PIXMAN_x8r8g8b8, 128, kDrawModeAdditive);
BENCHMARK_CAPTURE(FreshPictureFaded, Picture800x600_888, k888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FreshPictureFaded, Picture800x600_565, k565)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Present, Frame800x600_888, k888);
BENCHMARK_CAPTURE(Present, Frame800x600_565, k565);

// The notes are registered during static initialisation and find their benchmark by its full name,
// function and capture, so renaming a capture above means changing its string here.
const bool kNotes = benchsupport::Note("SurfaceBlit/Glass_888",
                                       "cheaper arithmetic: ours weighs the surface with 256 - alpha and "
                                       ">> 8 where pixman multiplies by 255 - alpha and divides by 255") &&
                    benchsupport::Note("SurfaceBlit/Sprite_565",
                                       "ours blends with 5-bit alpha onto a sprite converted to 16 bits "
                                       "once; pixman converts an 8-bit source and blends at 8 bits on "
                                       "every call") &&
                    benchsupport::Note("SurfaceBlit/Glass_565",
                                       "ours blends with 5-bit alpha onto a sprite converted to 16 bits "
                                       "once; pixman converts an 8-bit source and blends at 8 bits on "
                                       "every call") &&
                    benchsupport::Note("SurfaceFill/Translucent_888",
                                       "cheaper arithmetic: ours weighs with >> 8 where pixman "
                                       "divides by 255") &&
                    benchsupport::Note("SurfaceFill/Translucent_565",
                                       "cheaper arithmetic: ours blends with 5-bit alpha and >> 8 "
                                       "where pixman blends at 8 bits and divides by 255");

}  // namespace
