/*
 * Opens a rasteriser for a typeface at a pixel size and, on the first draw, turns it into one
 * picture of glyphs that an ImageFont draws from. Measuring asks the rasteriser for advances
 * directly and needs no picture. Drawing goes through GetRenderFont, which runs the build once and
 * hands out the same ImageFont afterwards. Copies share both the rasteriser and the built font.
 * Without a rasteriser, widths are 0 and drawing does nothing.
 */
#include "framework/media/SysFont.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "framework/media/MediaHost.h"
#include "framework/display/ImageLimits.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "platform/debug.h"
#include "platform/font_raster.h"

namespace Lumo {

namespace {

// points * dpi / 72, rounded half away from zero.
int PointsToPixels(int points, int dpi)
{
    // The product is formed in 64 bits so a large point size cannot overflow it. At 96 dpi, 11
    // points give (1056 + 36) / 72 = 15 pixels, and -11 points give -15, because the sign is taken
    // off before the truncating division.
    const long long product = static_cast<long long>(points) * dpi;
    const long long half = 36;
    return static_cast<int>(product >= 0 ? (product + half) / 72 : -((-product + half) / 72));
}

// The smallest rectangle of `area` holding every pixel with coverage; empty (at the area's
// corner) when there is none.
Rect InkBox(const std::vector<std::uint8_t>& coverage, int stride, const Rect& area)
{
    // The box starts inside out, its left at the far right edge and its right at the near one. The
    // first covered pixel turns it the right way round, so right <= left afterwards means nothing
    // was covered.
    int left = area.x + area.width, right = area.x, top = area.y + area.height, bottom = area.y;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint8_t* row = &coverage[static_cast<std::size_t>(y) * stride];
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (row[x] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (right <= left)
        return Rect(area.x, area.y, 0, 0);
    return Rect(left, top, right - left, bottom - top);
}

}  // namespace

// Holds the built font together with the flag that guards its building, so that all clones agree
// on whether the build has run.
struct SysFont::RenderFont {
    std::once_flag built;
    std::unique_ptr<ImageFont> font;
};

// When no face can be opened the constructor returns before ascent and height are taken from the
// metrics, and raster_ stays null; the other methods test for that.
SysFont::SysFont(MediaHost* application, const std::string& faceName, int pointSize, int charSet, bool bold,
                 bool italic, bool underline)
    : app_(application), faceName_(faceName), pointSize_(pointSize), charSet_(charSet), bold_(bold),
      italic_(italic), underline_(underline), pixelSize_(PointsToPixels(pointSize, kDotsPerInch)),
      renderFont_(std::make_shared<RenderFont>())
{
    platform::RasterFontRequest request;
    request.family = faceName;
    request.pixel_size = pixelSize_;
    request.bold = bold;
    request.italic = italic;
    raster_ = platform::RasterFont::open(request);
    if (!raster_) {
        // One flag for the whole process: the message appears for the first font that fails, from
        // whichever thread, and not again.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            platform::debug_output("SysFont: no system font file found; system fonts draw nothing\n");
        return;
    }
    ascent = raster_->metrics().ascent;
    height = ascent + raster_->metrics().descent;
}

std::unique_ptr<SysFont> SysFont::SysFontFixedDpi(const std::string& faceName, int pointSize, bool bold, bool italic,
                                                  bool underline)
{
    return std::make_unique<SysFont>(GetMediaHost(), faceName, pointSize, 0, bold, italic, underline);
}

// Sharing renderFont_ rather than the ImageFont inside it lets a copy made before the first draw
// use the glyph picture whichever of them builds it.
SysFont::SysFont(const SysFont& other)
    : Font(other), app_(other.app_), faceName_(other.faceName_), pointSize_(other.pointSize_),
      charSet_(other.charSet_), bold_(other.bold_), italic_(other.italic_), underline_(other.underline_),
      pixelSize_(other.pixelSize_), raster_(other.raster_), renderFont_(other.renderFont_)
{
}

SysFont::~SysFont() = default;

Font* SysFont::Clone() { return new SysFont(*this); }

int SysFont::CharAdvance(wchar_t c)
{
    // Only the low byte counts, so U+0141 measures like 0x41, 'A'.
    const std::uint32_t code = static_cast<std::uint32_t>(c) & 0xFF;
    if (!raster_ || code < 32)
        return 0;
    return raster_->advance(code);
}

int SysFont::MeasureString(const std::wstring& text)
{
    // Summed in 64 bits and capped at the largest int, so a very long text cannot wrap to a
    // negative width.
    long long total = 0;
    for (wchar_t c : text)
        total += CharAdvance(c);
    return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color, const Rect& clip)
{
    if (ImageFont* font = GetRenderFont())
        font->DrawString(g, x, y, text, color, clip);
}

ImageFont* SysFont::GetRenderFont()
{
    if (!raster_)
        return nullptr;
    // The flag is also set when BuildRenderFont returns early, so a failed build is not tried
    // again and this keeps returning null. Threads drawing with clones at the same moment wait for
    // the one build.
    std::call_once(renderFont_->built, [this] { BuildRenderFont(); });
    return renderFont_->font.get();
}

void SysFont::BuildRenderFont()
{
    // Cells twice as wide as a W, the glyph's pen a quarter cell in and half a line down,
    // so overhangs to either side stay inside their cell. Cells go side by side, in rows
    // when one row would pass the image cap.
    const int cell = std::max(2, 2 * CharAdvance(L'W'));
    // With a W advance of 15 and a height of 19, a cell is 30 by 38 pixels, the pen stands 7 in
    // and the line starts 9 down.
    const int margin = cell / 4;
    const int top = height / 2;
    const int cellHeight = std::max(1, 2 * height);
    // At least one column, even if a single cell is wider than the cap. The rows are rounded up:
    // 100 columns need (257 + 99) / 100 = 3 rows.
    const int columns = std::clamp(kMaxImageSide / cell, 1, 257);
    const int rows = (257 + columns - 1) / columns;
    const int imageWidth = columns * cell;
    const int imageHeight = rows * cellHeight;
    if (!IsImageSizeAllowed(imageWidth, imageHeight))
        return;

    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(imageWidth) * imageHeight, 0);
    const platform::RasterFontMetrics& metrics = raster_->metrics();
    auto cellOf = [&](int b) { return Rect((b % columns) * cell, (b / columns) * cellHeight, cell, cellHeight); };
    for (int b = 32; b < 256; ++b) {
        const Rect r = cellOf(b);
        const int penX = r.x + margin;
        // The line's top lies `top` pixels into the cell and the baseline one ascent below it; the
        // offsets computed further down rely on the same two values.
        const int baseline = r.y + top + ascent;
        raster_->render(static_cast<std::uint32_t>(b), coverage.data(), imageWidth, penX, baseline, r.x, r.y, r.width,
                        r.height);
        if (underline_) {
            const int advance = CharAdvance(static_cast<wchar_t>(b));
            // The underline is drawn into the glyph's own cell, as wide as its advance, so
            // neighbouring characters join into one line. Rows and columns outside the cell are
            // skipped, or they would show up in another glyph.
            for (int t = 0; t < metrics.underline_thickness; ++t) {
                const int y = baseline + metrics.underline_offset + t;
                if (y < r.y || y >= r.y + r.height)
                    continue;
                for (int x = penX; x < std::min(penX + advance, r.x + r.width); ++x)
                    coverage[static_cast<std::size_t>(y) * imageWidth + x] = 255;
            }
        }
    }

    auto image = std::make_unique<MemoryImage>();
    if (!image->CreateEmpty(imageWidth, imageHeight))
        return;
    std::uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return;
    // White with the coverage as alpha: a coverage of 0x80 becomes 0x80FFFFFF.
    for (std::size_t i = 0; i < coverage.size(); ++i)
        bits[i] = (static_cast<std::uint32_t>(coverage[i]) << 24) | 0x00FFFFFF;
    image->MarkBitsChanged();

    auto& renderFont = renderFont_->font;
    renderFont = ImageFont::ImageFontFromImage(image.release(), true);
    FontLayer& layer = renderFont->GetFontData()->layers.front();
    layer.ascent = ascent;
    layer.explicitHeight = height;
    for (int b = 0; b < 256; ++b) {
        CharData& data = layer.CharAt(static_cast<wchar_t>(b));
        data.width = CharAdvance(static_cast<wchar_t>(b));
        // Control characters keep their advance of 0 and get no picture.
        if (b < 32)
            continue;
        // Only the inked part of the cell is copied when drawing; the offset keeps it where
        // the whole cell would have put it.
        const Rect cellRect = cellOf(b);
        const Rect ink = InkBox(coverage, imageWidth, cellRect);
        data.imageRect = ink;
        // Relative to the pen, not the cell. In a cell starting at x = 60 with a margin of 7, ink
        // from x = 66 gives 66 - 60 - 7 = -1: the glyph reaches one pixel left of the pen.
        data.offset = Point{ink.x - cellRect.x - margin, ink.y - cellRect.y - top};
    }
    // Comes after the loop because the layer's character data is filled in by hand and must be
    // complete before the layers are built and marked valid.
    renderFont->BuildActiveLayers();
    renderFont->SetLayersValid(true);
}

}  // namespace Lumo
