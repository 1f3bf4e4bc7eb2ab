// Text throughput: glyphs per second of a 100-character line drawn into an 800 x 600 image
// with a one-layer and a three-layer bitmap font, beside cairo drawing the same line with a
// FreeType face of the same pixel size and beside a plain blit of cached FreeType glyph
// bitmaps; measuring, word wrapping of a 2 KB paragraph, the rescale of a font's layers and
// the glyph strip of a system font.
// Rates: a line reports "glyphs/s", cairo's ("cairo_glyphs/s"), the cached-bitmap blit's
// ("ftblit_glyphs/s") and the ratios "vs_cairo" and "vs_ftblit" (above 1 when ours is faster).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/cairo_line.h"
#include "bench/support/ratios.h"
#include "bench/support/turns.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/SysFont.h"
#include "platform/font_raster.h"

namespace {

using namespace Lumo;

constexpr int kW = 800, kH = 600;
constexpr int kPixelSize = 16;
constexpr int kPoints = 12;  // 16 pixels at 96 dpi
const char* const kFaceFile = benchsupport::kLineFaceFile;
const char kFamily[] = "DejaVu Sans";
const char* const kLine = benchsupport::kTextLine;

// Each byte becomes one wide character, which is right only for plain ASCII text. So the length of
// the result is also the number of characters drawn.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The system font every bitmap font of the benchmark is made from.
struct Fonts {
    Fonts()
    {
        // The face file is registered first because the system font below is asked for by family
        // name, not by path.
        platform::register_font_file(kFaceFile);
        system = std::make_unique<SysFont>(nullptr, kFamily, kPoints, 0, false, false, false);
        // A plain pointer to the font that the system font hands out. Nothing here deletes it, and
        // `system` stays alive as long as this struct does.
        one = system->GetRenderFont();
        // Three layers over the same glyphs: a shadow beneath, the glyphs, a glow above.
        three = ImageFont::ImageFontFromImage(nullptr, false);
        FontData& data = *three->GetFontData();
        // The map and the list are emptied together, so the three layers appended below are the
        // whole font.
        data.layerMap.clear();
        data.layers.clear();
        // `base` lies in the other font's data, so appending layers here cannot move it. Each
        // appended layer is set up before the next append, so no reference into the growing list
        // is used after it.
        const FontLayer& base = one->GetFontData()->layers.front();
        FontLayer& shadow = data.AppendLayer(L"SHADOW", &base);
        shadow.offset = Point{1, 1};
        shadow.baseOrder = -1;
        shadow.colorMult = Color(0, 0, 0, 160);
        data.AppendLayer(L"MAIN", &base);
        FontLayer& glow = data.AppendLayer(L"GLOW", &base);
        glow.baseOrder = 1;
        glow.drawMode = 1;
        glow.colorMult = Color(255, 200, 100, 60);
        // Comes after all three layers have their order, mode and colour; the layers are marked
        // valid only once the active ones are built.
        three->BuildActiveLayers();
        three->SetLayersValid(true);
    }
    std::unique_ptr<SysFont> system;
    ImageFont* one = nullptr;
    std::unique_ptr<ImageFont> three;
};

Fonts& TheFonts()
{
    // Built on the first call and shared by the benchmarks after that, so a benchmark that changes
    // a font has to work on a clone, as RescaleLayers does.
    static Fonts fonts;
    return fonts;
}

// The glyphs rendered once by FreeType and blended from their cached coverage.
struct CachedGlyphs {
    struct Glyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        int advance = 0;
        std::vector<std::uint8_t> coverage;
    };
    CachedGlyphs() : pixels(static_cast<std::size_t>(kW) * kH, 0xFF204060)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFaceFile, 0, &face);
        FT_Set_Pixel_Sizes(face, 0, kPixelSize);
        // Printable ASCII only. A character that fails to load keeps its zeroed entry, and so do
        // the codes below 32: no rows and no advance, so Draw puts nothing there and the pen
        // stays.
        for (int c = 32; c < 128; ++c) {
            Glyph& g = glyphs[static_cast<std::size_t>(c)];
            if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0)
                continue;
            // FreeType reuses this one glyph slot for each load, so the coverage is copied out
            // before the next character.
            const FT_Bitmap& b = face->glyph->bitmap;
            g.left = face->glyph->bitmap_left;
            g.top = face->glyph->bitmap_top;
            g.width = static_cast<int>(b.width);
            g.rows = static_cast<int>(b.rows);
            // The advance is in 64ths of a pixel: 640 becomes 10 pixels, and a fraction is
            // dropped.
            g.advance = static_cast<int>(face->glyph->advance.x >> 6);
            // Rows in FreeType's bitmap are `pitch` bytes apart, which can be more than the width.
            // They are stored without the padding, so row r starts at r * width in Draw.
            for (unsigned r = 0; r < b.rows; ++r)
                g.coverage.insert(g.coverage.end(), b.buffer + r * b.pitch, b.buffer + r * b.pitch + b.width);
        }
    }
    ~CachedGlyphs()
    {
        // The face goes before the library, since closing the library destroys the faces it still
        // has.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    void Draw(int y)
    {
        int pen = 10;
        for (const char* p = kLine; *p != '\0'; ++p) {
            // The mask keeps the index within the 128 entries whatever the byte is.
            const Glyph& g = glyphs[static_cast<unsigned char>(*p) & 0x7F];
            for (int r = 0; r < g.rows; ++r) {
                // `y` is the baseline and `top` the glyph's height above it: with y = 30 and top =
                // 12 the first row is 18. Nothing is clipped, so the caller has to choose a
                // baseline and a line that fit in the image.
                std::uint32_t* row = &pixels[static_cast<std::size_t>(y - g.top + r) * kW + pen + g.left];
                const std::uint8_t* cov = &g.coverage[static_cast<std::size_t>(r * g.width)];
                for (int x = 0; x < g.width; ++x) {
                    const std::uint32_t a = cov[x];
                    const std::uint32_t d = row[x];
                    // Blends white over the pixel as d + (255 - d) * a / 256, with red and blue in
                    // one multiplication. The largest product, 0xFF00FF * 255, still fits in 32
                    // bits, and the mask drops the fraction bits between the channels. For the
                    // starting colour's blue of 96 and a = 128 this adds 79 and gives 175.
                    const std::uint32_t rb = ((0xFF00FF - (d & 0xFF00FF)) * a >> 8 & 0xFF00FF) + (d & 0xFF00FF);
                    const std::uint32_t gg = (((0xFF00 - (d & 0xFF00)) * a >> 8) & 0xFF00) + (d & 0xFF00);
                    row[x] = 0xFF000000 | (rb & 0xFF00FF) | (gg & 0xFF00);
                }
            }
            pen += g.advance;
        }
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Glyph glyphs[128];
    std::vector<std::uint32_t> pixels;
};

// Spreads the baselines over the image, from 30 to 569. Steps of 37 wrap at 540: i = 14 gives 548
// and i = 15 gives 45. As 37 and 540 share no factor, every row comes up once before a repeat.
int LineY(int i) { return 30 + (i * 37) % (kH - 60); }

void DrawLine(benchmark::State& state, bool threeLayers)
{
    Fonts& fonts = TheFonts();
    ImageFont& font = threeLayers ? *fonts.three : *fonts.one;
    MemoryImage target;
    target.CreateEmpty(kW, kH);
    Graphics g(&target);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    const std::wstring line = Wide(kLine);
    benchsupport::CairoLine cairo(kW, kH, kPixelSize);  // the same pixel size
    CachedGlyphs cached;
    const double glyphs = static_cast<double>(line.size());
    int i = 0;
    // The three drawing lambdas share `i`, so each call, whoever makes it, moves on to the next
    // baseline.
    auto ours = [&] { g.DrawString(line, 10, LineY(i++)); };
    // The references draw as many passes as the font has layers.
    const auto cairoLine = [&] {
        if (threeLayers)
            cairo.DrawThreeLayers(LineY(i++));
        else
            cairo.Draw(LineY(i++));
    };
    // A three-layer line is blitted three times, each pass one pixel lower, on one baseline taken
    // before the loop.
    const auto blitLine = [&] {
        const int y = LineY(i++);
        for (int pass = 0; pass < (threeLayers ? 3 : 1); ++pass)
            cached.Draw(y + pass);
    };
    // The comparisons run before the timed loop, so their time is not part of the benchmark's own.
    // Each reference gets its own turns against ours.
    const benchsupport::Rates vsCairo = benchsupport::BestOfTurns(ours, cairoLine, glyphs);
    const benchsupport::Rates vsBlit = benchsupport::BestOfTurns(ours, blitLine, glyphs);
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
    // The library divides the total by the measured time: 100 glyphs over 10,000 iterations in
    // half a second give 2,000,000. The counters below are finished values and are stored as they
    // are.
    state.counters["glyphs/s"] = benchmark::Counter(glyphs * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["cairo_glyphs/s"] = vsCairo.reference;
    state.counters["ftblit_glyphs/s"] = vsBlit.reference;
    state.counters["vs_cairo"] = vsCairo.ratio;
    state.counters["vs_ftblit"] = vsBlit.ratio;
}

void MeasureString(benchmark::State& state)
{
    ImageFont& font = *TheFonts().three;
    const std::wstring line = Wide(kLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(font.MeasureString(line));
    state.SetItemsProcessed(state.iterations());
}

void WordWrapped(benchmark::State& state)
{
    ImageFont& font = *TheFonts().one;
    MemoryImage target;
    target.CreateEmpty(kW, kH);
    Graphics g(&target);
    g.SetFont(&font);
    g.SetColor(Color(230, 230, 200));
    std::wstring paragraph;
    // Whole copies are added until the text is long enough, then the tail is cut, so the paragraph
    // has exactly 2048 characters. The throughput below counts each character as one byte,
    // whatever the size of wchar_t.
    while (paragraph.size() < 2048)
        paragraph += Wide(kLine) + L" ^FFC040^gold^oldclr^ ";
    paragraph.resize(2048);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.DrawWordWrapped(Rect(10, 10, 780, 580), paragraph, -1, -1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
}

void RescaleLayers(benchmark::State& state)
{
    // Works on a clone, since a new scale on the shared font would carry over into the other
    // benchmarks.
    std::unique_ptr<Font> copy(TheFonts().three->Clone());
    auto& font = static_cast<ImageFont&>(*copy);
    double scale = 1.25;
    for (auto _ : state) {
        font.SetScale(scale);
        font.Prepare();
        // Alternates 1.25 and 1.5 so that each pass sets a scale different from the last. Both are
        // exact in binary, so the comparison holds.
        scale = scale == 1.25 ? 1.5 : 1.25;
    }
    state.SetItemsProcessed(state.iterations());
}

void SystemFontStrip(benchmark::State& state)
{
    for (auto _ : state) {
        // A new font in each pass, so none starts with the render font of an earlier one; its
        // destruction is timed too.
        SysFont font(nullptr, kFamily, kPoints, 0, false, false, false);
        benchmark::DoNotOptimize(font.GetRenderFont());
    }
    state.SetItemsProcessed(state.iterations());
}

const bool kLineNote =
    benchsupport::Note("DrawLine",
                       "glyphs of a 100-character line into an 800 x 600 image; cairo shapes nothing (show_text, "
                       "one face, no kerning) and the FreeType blit is a bare coverage blend, both at 16 pixels; the "
                       "three-layer line is three passes on each side (shadow, glyphs, added glow); the image has "
                       "alpha, so ours divides by each pixel's out alpha where cairo's premultiplied OVER does not");

BENCHMARK_CAPTURE(DrawLine, OneLayer, false);
BENCHMARK_CAPTURE(DrawLine, ThreeLayers, true);
BENCHMARK(MeasureString);
BENCHMARK(WordWrapped);
BENCHMARK(RescaleLayers);
BENCHMARK(SystemFontStrip);

}  // namespace
