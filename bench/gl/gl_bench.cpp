// Frames per second of a typical frame (300 blended 64 x 64 sprites, 50 turned bilinear
// ones, a textured mesh of 800 triangles) at 800 x 600, drawn three ways in one run: through
// the 3-D renderer on the OpenGL device, through SDL_RenderGeometry on SDL's OpenGL renderer,
// and through the 2-D software path. Then texture uploads in MB/s per format beside memcpy
// of the same bytes, and the ARGB one beside SDL_UpdateTexture. Runs on the X display in
// HARVORA_SMOKE_DISPLAY or DISPLAY, else on an Xvfb of its own; software GL is allowed here
// so that the figures can be taken on any machine. Rates: "items_per_second" is
// frames (or uploads) per second; uploads also report "MB/s" and "memcpy_MB/s".
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/app_window.h"
#include "bench/support/ratios.h"
#include "bench/support/virtual_display.h"
#include "bench/support/sprite_art.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/Graphics.h"
#include "framework/display/TexturePieces.h"
#include "framework/raster/TriVertex.h"
#include "platform/video.h"

namespace {

using namespace Lumo;

constexpr int kW = 800, kH = 600;
constexpr int kSprite = 64;
constexpr int kSprites = 300;
constexpr int kTurned = 50;
constexpr int kMeshCells = 20;  // 20 x 20 cells, two triangles each
constexpr int kMeshTexture = 256;

std::vector<std::uint32_t> SpritePixels() { return benchsupport::SpritePixels(kSprite); }

std::vector<std::uint32_t> MeshPixels()
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kMeshTexture * kMeshTexture));
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    return p;
}

// The mesh: a wavy grid over the screen, texture positions 0 to 1.
std::vector<std::array<TriVertex, 3>> Mesh()
{
    std::vector<std::array<TriVertex, 3>> triangles;
    auto at = [](int i, int j) {
        const float u = static_cast<float>(i) / kMeshCells;
        const float v = static_cast<float>(j) / kMeshCells;
        return TriVertex{100 + 600 * u + 10 * std::sin(v * 6.0f), 50 + 500 * v + 10 * std::cos(u * 6.0f), u, v, 0};
    };
    for (int j = 0; j < kMeshCells; ++j)
        for (int i = 0; i < kMeshCells; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return triangles;
}

double ProcessSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the frames of a benchmark after a few untimed ones, in which the driver compiles the
// programs the frame's states need. Besides the rate: "cpu_ms/frame" and its inverse
// "frames/cpu_s", processor time of the whole process (the software rasteriser's threads
// included, the X server not). Each frame is one call of OneTimedFrame, so that an
// instruction count can take exactly the timed frames (callgrind --toggle-collect).
template <class Frame>
[[gnu::noinline]] void OneTimedFrame(Frame& frame)
{
    frame();
}

template <class Frame>
void TimeFrames(benchmark::State& state, Frame& frame)
{
    for (int i = 0; i < 3; ++i)
        frame();
    const double start = ProcessSeconds();
    for (auto _ : state)
        OneTimedFrame(frame);
    const double seconds = ProcessSeconds() - start;
    state.counters["cpu_ms/frame"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["frames/cpu_s"] = static_cast<double>(state.iterations()) / seconds;
    state.SetItemsProcessed(state.iterations());
}

int SpriteX(int i) { return (i * 131) % (kW - kSprite); }
int SpriteY(int i) { return (i * 71) % (kH - kSprite); }

bool UseXDisplay()
{
    const char* smoke = std::getenv("HARVORA_SMOKE_DISPLAY");
    if (smoke != nullptr && *smoke != '\0')
        setenv("DISPLAY", smoke, 1);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        // None given: one of the program's own, for all its benchmarks.
        static benchsupport::VirtualDisplay server;
        if (server.started())
            setenv("DISPLAY", server.name().c_str(), 1);
        display = std::getenv("DISPLAY");
    }
    setenv("HARVORA_ALLOW_SOFTWARE_GL", "1", 1);
    unsetenv("HARVORA_HEADLESS");
    return display != nullptr && *display != '\0';
}

void DisplayFrame(benchmark::State& state, bool threeD)
{
    if (!UseXDisplay()) {
        benchsupport::SkipUnavailable(state, "no X display");
        return;
    }
    benchsupport::AppWindow rig(kW, kH, threeD, std::make_unique<D3DInterface>());
    if (!rig.ready() || rig.display->Is3D() != threeD) {
        benchsupport::SkipUnavailable(state, threeD ? "no 3-D device" : "no display");
        return;
    }
    DDImage sprite(rig.display);
    const auto spritePixels = SpritePixels();
    sprite.SetBits(spritePixels.data(), kSprite, kSprite, true);
    DDImage meshImage(rig.display);
    const auto meshPixels = MeshPixels();
    meshImage.SetBits(meshPixels.data(), kMeshTexture, kMeshTexture, true);
    const auto mesh = Mesh();
    const auto* triangles = reinterpret_cast<const TriVertex(*)[3]>(mesh.data());
    int frame = 0;
    auto drawFrame = [&] {
        Graphics g(rig.display->GetScreenImage());
        g.SetColor(Color(20, 30, 50));
        g.FillRect(0, 0, kW, kH);
        g.DrawTrianglesTex(&meshImage, triangles, static_cast<int>(mesh.size()));
        for (int i = 0; i < kSprites; ++i)
            g.DrawImage(&sprite, SpriteX(i + frame), SpriteY(i));
        for (int i = 0; i < kTurned; ++i)
            g.DrawImageRotatedF(&sprite, static_cast<float>(SpriteX(i * 7)), static_cast<float>(SpriteY(i * 3)),
                                0.01 * (i + frame), 32, 32);
        rig.display->Redraw(nullptr);
        ++frame;
    };
    TimeFrames(state, drawFrame);
}

void FrameThroughGlDevice(benchmark::State& state) { DisplayFrame(state, true); }
void FrameThrough2DPath(benchmark::State& state) { DisplayFrame(state, false); }

// SDL's OpenGL renderer on a window of its own, with its draws batched (as the device batches
// its own): the reference of the frame and of the upload.
struct SdlGlRenderer {
    SdlGlRenderer()
    {
        platform::stop_video();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        video = true;
        window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    }
    ~SdlGlRenderer()
    {
        for (SDL_Texture* t : textures)
            SDL_DestroyTexture(t);
        if (renderer != nullptr)
            SDL_DestroyRenderer(renderer);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        if (video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlGlRenderer(const SdlGlRenderer&) = delete;
    SdlGlRenderer& operator=(const SdlGlRenderer&) = delete;

    // A blended ARGB texture of size x size holding `pixels`.
    SDL_Texture* Texture(const std::vector<std::uint32_t>& pixels, int size, SDL_ScaleMode mode)
    {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
        if (t == nullptr)
            return nullptr;
        textures.push_back(t);
        SDL_UpdateTexture(t, nullptr, pixels.data(), size * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, mode);
        return t;
    }

    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
};

// The same frame through SDL_RenderGeometry on SDL's OpenGL renderer.
void FrameThroughSdlRenderGeometry(benchmark::State& state)
{
    if (!UseXDisplay()) {
        benchsupport::SkipUnavailable(state, "no X display");
        return;
    }
    SdlGlRenderer sdl;
    SDL_Renderer* renderer = sdl.renderer;
    if (renderer == nullptr) {
        benchsupport::SkipUnavailable(state, "no SDL OpenGL renderer");
        return;
    }
    SDL_Texture* sprite = sdl.Texture(SpritePixels(), kSprite, SDL_ScaleModeNearest);
    SDL_Texture* turned = sdl.Texture(SpritePixels(), kSprite, SDL_ScaleModeLinear);
    SDL_Texture* meshTexture = sdl.Texture(MeshPixels(), kMeshTexture, SDL_ScaleModeNearest);
    std::vector<SDL_Vertex> meshVertices;
    for (const auto& t : Mesh())
        for (const TriVertex& v : t)
            meshVertices.push_back({{v.x, v.y}, {255, 255, 255, 255}, {v.u, v.v}});
    const int quad[6] = {0, 1, 2, 1, 3, 2};
    int frame = 0;
    auto drawFrame = [&] {
        SDL_SetRenderDrawColor(renderer, 20, 30, 50, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, meshTexture, meshVertices.data(), static_cast<int>(meshVertices.size()), nullptr, 0);
        for (int i = 0; i < kSprites; ++i) {
            const float x = static_cast<float>(SpriteX(i + frame)), y = static_cast<float>(SpriteY(i));
            const SDL_Vertex v[4] = {{{x, y}, {255, 255, 255, 255}, {0, 0}},
                                     {{x + kSprite, y}, {255, 255, 255, 255}, {1, 0}},
                                     {{x, y + kSprite}, {255, 255, 255, 255}, {0, 1}},
                                     {{x + kSprite, y + kSprite}, {255, 255, 255, 255}, {1, 1}}};
            SDL_RenderGeometry(renderer, sprite, v, 4, quad, 6);
        }
        for (int i = 0; i < kTurned; ++i) {
            const float cx = static_cast<float>(SpriteX(i * 7)) + 32, cy = static_cast<float>(SpriteY(i * 3)) + 32;
            const float a = static_cast<float>(0.01 * (i + frame));
            const float c = std::cos(a) * 32, s = std::sin(a) * 32;
            const SDL_Vertex v[4] = {{{cx - c + s, cy - s - c}, {255, 255, 255, 255}, {0, 0}},
                                     {{cx + c + s, cy + s - c}, {255, 255, 255, 255}, {1, 0}},
                                     {{cx - c - s, cy - s + c}, {255, 255, 255, 255}, {0, 1}},
                                     {{cx + c - s, cy + s + c}, {255, 255, 255, 255}, {1, 1}}};
            SDL_RenderGeometry(renderer, turned, v, 4, quad, 6);
        }
        SDL_RenderPresent(renderer);
        ++frame;
    };
    TimeFrames(state, drawFrame);
}

constexpr int kUploadSize = 512;

// The upload's pixels: the changed image of every upload, alpha `alpha`.
std::vector<std::uint32_t> UploadPixels(std::uint32_t alpha)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kUploadSize * kUploadSize));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = alpha << 24 | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    return pixels;
}

void UploadRates(benchmark::State& state, double bytes)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["MB/s"] = benchmark::Counter(bytes * static_cast<double>(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// The reference of the ARGB upload: the same 512 x 512 pixels into a texture of SDL's OpenGL
// renderer with SDL_UpdateTexture, then the same one-pixel draw from it, so that each upload
// reaches the driver before the next.
void TextureUploadSdlUpdateTexture(benchmark::State& state)
{
    if (!UseXDisplay()) {
        benchsupport::SkipUnavailable(state, "no X display");
        return;
    }
    SdlGlRenderer sdl;
    const std::vector<std::uint32_t> pixels = UploadPixels(200);
    SDL_Texture* texture = sdl.renderer != nullptr ? sdl.Texture(pixels, kUploadSize, SDL_ScaleModeNearest) : nullptr;
    if (texture == nullptr) {
        benchsupport::SkipUnavailable(state, "no SDL OpenGL renderer");
        return;
    }
    const SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kUploadSize * 4);
        SDL_RenderCopy(sdl.renderer, texture, &one, &one);
    }
    SDL_RenderPresent(sdl.renderer);
    UploadRates(state, static_cast<double>(pixels.size()) * 4);
}

// Re-uploads of a 512 x 512 image whose pixels changed, through the renderer into the GL
// device (the image's pixels into the texture's memory, then the transfer to GL at the next
// draw), each followed by a one-pixel draw from it.
void TextureUpload(benchmark::State& state, std::uint32_t flags, std::uint32_t alpha, int bytesPerTexel)
{
    if (!UseXDisplay()) {
        benchsupport::SkipUnavailable(state, "no X display");
        return;
    }
    benchsupport::AppWindow rig(kW, kH, true, std::make_unique<D3DInterface>());
    if (!rig.ready() || !rig.display->Is3D()) {
        benchsupport::SkipUnavailable(state, "no 3-D device");
        return;
    }
    const std::vector<std::uint32_t> pixels = UploadPixels(alpha);
    DDImage image(rig.display);
    image.SetBits(pixels.data(), kUploadSize, kUploadSize, true);
    image.Set3DFlags(flags);
    D3DInterface* renderer = rig.display->d3d.get();
    const Rect one(0, 0, 1, 1);
    for (auto _ : state) {
        image.MarkBitsChanged();
        renderer->BlitPlain(&image, 0, 0, one, Color(), 0, false);
    }
    rig.display->Redraw(nullptr);
    const double bytes = static_cast<double>(pixels.size()) * bytesPerTexel;
    UploadRates(state, bytes);
    // memcpy of the same bytes, timed apart.
    std::vector<std::uint8_t> from(static_cast<std::size_t>(bytes)), to(static_cast<std::size_t>(bytes));
    const auto start = std::chrono::steady_clock::now();
    int copies = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        ++copies;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["memcpy_MB/s"] = bytes * copies / seconds / 1e6;
}

}  // namespace

BENCHMARK(FrameThroughGlDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameThroughSdlRenderGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameThrough2DPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(TextureUpload, A8R8G8B8, 8, 200, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(TextureUpload, A4R4G4B4, 4 | 8, 200, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(TextureUpload, R5G6B5, 0, 255, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TextureUploadSdlUpdateTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

const bool kRatios =
    benchsupport::Compare("frame through the GL device vs SDL_RenderGeometry", "FrameThroughGlDevice",
                          "FrameThroughSdlRenderGeometry", "items_per_second") &&
    benchsupport::Compare("frame through the GL device vs SDL_RenderGeometry, processor time",
                          "FrameThroughGlDevice", "FrameThroughSdlRenderGeometry", "frames/cpu_s") &&
    benchsupport::Compare("ARGB texture upload vs SDL_UpdateTexture", "TextureUpload/A8R8G8B8",
                          "TextureUploadSdlUpdateTexture", "items_per_second") &&
    benchsupport::Note("FrameThroughGlDevice",
                       "the same geometry, textures (ARGB, nearest and linear) and blends on both sides; SDL "
                       "batches its draws; ours fills the frame where SDL clears it (the device makes the fill a "
                       "clear); the driver multiplies SDL's texels by the white vertex colour and blends its opaque "
                       "mesh texture, ours skips both for the same pixels; both draw into the window's back buffer, which ours shows with a copy "
                       "(GLX_MESA_copy_sub_buffer) where SDL swaps, and with HARVORA_GL_FRAME_OFFSCREEN=1 or "
                       "without that extension ours draws off-screen and copies the frame into the window") &&
    benchsupport::Note("TextureUpload/A8R8G8B8",
                       "512x512 ARGB changed and drawn one pixel each time on both sides; ours also scans the "
                       "image's alpha and copies it into the texture's memory before the transfer");

}  // namespace
