// Measuring and drawing of ImageFont: character map, advances with spacing and kerning,
// glyph placement, colour per layer and the draw order by layer and character order.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

#include "framework/base/NumberUtils.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"

namespace Lumo {

namespace {

// The data of a character in a layer: its own page, else the same index of page 0, else
// none (a layer without page 0 has no data for characters it lacks a page for).
const CharData* LayerChar(const FontLayer& layer, wchar_t c)
{
    if (const CharData* data = layer.FindChar(c))
        return data;
    return layer.FindChar(static_cast<wchar_t>(static_cast<std::uint32_t>(c) & 0xFF));
}

int Kerning(const CharData* data, wchar_t next)
{
    if (data == nullptr)
        return 0;
    const auto found = data->kerningOffsets.find(next);
    return found != data->kerningOffsets.end() ? found->second : 0;
}

int ModulatedChannel(int colour, int multiplier, int addition)
{
    return std::clamp(colour * multiplier / 255 + addition, 0, 255);
}

// One queued glyph. Commands of one draw sit in `commands`; each bucket chains its own in
// queue order through `next`.
struct GlyphDrawCommand {
    MemoryImage* image = nullptr;
    int x = 0;
    int y = 0;
    Rect src;
    int drawMode = -1;
    Color color;
    int next = -1;
};

constexpr int kBucketCount = 256;

// The queue shared by every image font, used only under its lock. Its storage grows to the
// longest draw and is kept for the next.
struct GlyphQueue {
    std::mutex lock;
    std::vector<GlyphDrawCommand> commands;
    // The colour and size factor of each active layer for the draw under way.
    std::vector<Color> layerColors;
    std::vector<double> layerFactors;
    // The glyphs of one image, mode and colour that follow each other in draw order.
    std::vector<BlitPiece> run;
    int heads[kBucketCount];
    int tails[kBucketCount];

    void Reset()
    {
        commands.clear();
        std::fill(std::begin(heads), std::end(heads), -1);
        std::fill(std::begin(tails), std::end(tails), -1);
    }
    void Append(int bucket, const GlyphDrawCommand& command)
    {
        const int index = static_cast<int>(commands.size());
        commands.push_back(command);
        if (tails[bucket] < 0)
            heads[bucket] = index;
        else
            commands[static_cast<std::size_t>(tails[bucket])].next = index;
        tails[bucket] = index;
    }
};

GlyphQueue& Queue()
{
    static GlyphQueue queue;
    return queue;
}

std::wstring Widened(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

}  // namespace

wchar_t ImageFont::MapChar(wchar_t c) const
{
    const auto code = static_cast<std::uint32_t>(c);
    return code < 256 ? static_cast<wchar_t>(fontData->charMap[code]) : c;
}

double ImageFont::LayerFactor(const FontLayer& layer) const
{
    return layer.pointSize != 0 ? scale * pointSize / layer.pointSize : scale;
}

namespace {

// The pen's advance over a character of a layer drawn at factor f, kerning towards `next`
// included (none at the end of the text).
long long AdvanceAt(double f, const FontLayer& layer, const CharData* data, wchar_t next)
{
    const int width = data != nullptr ? data->width : 0;
    if (f != 1.0) {
        long long advance = TruncateToInt(f * width);
        if (next != 0)
            advance += TruncateToInt((Kerning(data, next) + static_cast<double>(layer.spacing)) * f);
        return advance;
    }
    long long advance = width;
    if (next != 0)
        advance += static_cast<long long>(Kerning(data, next)) + layer.spacing;
    return advance;
}

}  // namespace

long long ImageFont::LayerAdvance(const FontLayer& layer, const CharData* data, wchar_t next) const
{
    return AdvanceAt(LayerFactor(layer), layer, data, next);
}

// --- Measuring --------------------------------------------------------------------------------

int ImageFont::MeasureCharAfter(wchar_t ch, wchar_t previous)
{
    Prepare();
    const wchar_t c = MapChar(ch);
    const wchar_t prev = previous != 0 ? MapChar(previous) : 0;
    int widest = 0;
    bool any = false;
    for (const std::unique_ptr<ActiveFontLayer>& active : activeLayers) {
        const FontLayer& layer = *active->baseLayer;
        const double f = LayerFactor(layer);
        const CharData* data = LayerChar(layer, c);
        const int width = TruncateToInt((data != nullptr ? data->width : 0) * f);
        int spacing = 0;
        if (prev != 0)
            spacing = TruncateToInt((Kerning(LayerChar(layer, prev), c) + static_cast<double>(layer.spacing)) * f);
        const int advance = ClampToInt(static_cast<long long>(width) + spacing);
        widest = any ? std::max(widest, advance) : advance;
        any = true;
    }
    return widest;
}

int ImageFont::MeasureChar(wchar_t ch) { return MeasureCharAfter(ch, 0); }

// Walks the pen the way drawing does, so a string measures exactly as wide as it draws:
// each character moves it by its widest layer advance (kerning towards the next character
// included), never backwards.
int ImageFont::MeasureString(const std::wstring& text)
{
    Prepare();
    long long pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = MapChar(text[i]);
        const wchar_t next = i + 1 < text.size() ? MapChar(text[i + 1]) : 0;
        long long furthest = pen;
        for (const std::unique_ptr<ActiveFontLayer>& active : activeLayers)
            furthest = std::max(furthest, pen + LayerAdvance(*active->baseLayer, LayerChar(*active->baseLayer, c), next));
        pen = furthest;
    }
    return ClampToInt(pen);
}

int ImageFont::MeasureNarrowCharAfter(char ch, char previous)
{
    return MeasureCharAfter(static_cast<wchar_t>(static_cast<unsigned char>(ch)),
                            static_cast<wchar_t>(static_cast<unsigned char>(previous)));
}

int ImageFont::MeasureNarrowChar(char ch) { return MeasureNarrowCharAfter(ch, 0); }

int ImageFont::MeasureNarrowString(const std::string& text) { return MeasureString(Widened(text)); }

// --- Drawing ----------------------------------------------------------------------------------

void ImageFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color, const Rect& clip)
{
    DrawStringExtended(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawStringNarrow(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                 const Rect& clip)
{
    DrawNarrowStringExtended(g, x, y, text, color, clip, nullptr, nullptr);
}

void ImageFont::DrawNarrowStringExtended(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                         const Rect& clip, std::vector<Rect>* glyphRects, int* drawnWidth)
{
    DrawStringExtended(g, x, y, Widened(text), color, clip, glyphRects, drawnWidth);
}

void ImageFont::DrawStringExtended(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                                   const Rect& clip, std::vector<Rect>* glyphRects, int* drawnWidth)
{
    (void)clip;  // the drawing context clips
    GlyphQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.Reset();
    if (glyphRects != nullptr)
        glyphRects->clear();
    if (!fontData->loaded || g == nullptr) {
        if (drawnWidth != nullptr)
            *drawnWidth = 0;
        return;
    }
    Prepare();
    DrawMapped(g, x, y, text, color, glyphRects, drawnWidth);
}

void ImageFont::DrawMapped(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                           std::vector<Rect>* glyphRects, int* drawnWidth)
{
    GlyphQueue& queue = Queue();
    const bool oldTint = g->GetTintImages();
    g->SetTintImages(true);

    queue.layerColors.clear();
    queue.layerFactors.clear();
    for (const std::unique_ptr<ActiveFontLayer>& active : activeLayers) {
        const FontLayer& layer = *active->baseLayer;
        queue.layerFactors.push_back(LayerFactor(layer));
        queue.layerColors.emplace_back(ModulatedChannel(color.red, layer.colorMult.red, layer.colorAdd.red),
                                       ModulatedChannel(color.green, layer.colorMult.green, layer.colorAdd.green),
                                       ModulatedChannel(color.blue, layer.colorMult.blue, layer.colorAdd.blue),
                                       ModulatedChannel(color.alpha, layer.colorMult.alpha, layer.colorAdd.alpha));
    }
    long long pen = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = MapChar(text[i]);
        const wchar_t next = i + 1 < text.size() ? MapChar(text[i + 1]) : 0;
        long long furthest = pen;
        for (std::size_t l = 0; l < activeLayers.size(); ++l) {
            const ActiveFontLayer* active = activeLayers[l].get();
            const FontLayer& layer = *active->baseLayer;
            const CharData* data = LayerChar(layer, c);
            static const CharData kNoData;
            const CharData& D = data != nullptr ? *data : kNoData;
            const double f = queue.layerFactors[l];
            long long glyphX = 0;
            long long glyphY = 0;
            if (f != 1.0) {
                glyphX = pen + TruncateToInt(f * (static_cast<double>(layer.offset.x) + D.offset.x));
                glyphY = y - static_cast<long long>(TruncateToInt(
                                 f * (static_cast<double>(layer.ascent) - layer.offset.y - D.offset.y)));
            } else {
                glyphX = pen + static_cast<long long>(layer.offset.x) + D.offset.x;
                glyphY = static_cast<long long>(y) + layer.offset.y + D.offset.y - layer.ascent;
            }
            const long long advance = AdvanceAt(f, layer, data, next);
            GlyphDrawCommand command;
            command.image = active->image;
            command.x = ClampToInt(glyphX);
            command.y = ClampToInt(glyphY);
            command.src = data != nullptr ? active->SourceRect(c) : Rect();
            command.drawMode = layer.drawMode;
            command.color = queue.layerColors[l];
            // A glyph without pixels (a space) is placed but has nothing to copy.
            if (command.image != nullptr && command.src.width > 0 && command.src.height > 0) {
                const long long order = static_cast<long long>(layer.baseOrder) + D.order;
                queue.Append(static_cast<int>(std::clamp<long long>(order + 128, 0, kBucketCount - 1)), command);
            }
            if (glyphRects != nullptr)
                glyphRects->emplace_back(command.x, command.y, command.src.width, command.src.height);
            furthest = std::max(furthest, pen + advance);
        }
        pen = furthest;
    }
    if (drawnWidth != nullptr)
        *drawnWidth = ClampToInt(pen - x);

    // Glyphs that follow each other in draw order with the same image, mode and colour are
    // drawn as one run.
    const Color oldColor = g->GetColor();
    const int oldMode = g->GetDrawMode();
    const GlyphDrawCommand* runStart = nullptr;
    const auto drawRun = [&] {
        if (runStart == nullptr || queue.run.empty())
            return;
        g->SetDrawMode(runStart->drawMode != -1 ? runStart->drawMode : oldMode);
        g->SetColor(runStart->color);
        g->DrawImageRun(runStart->image, queue.run.data(), static_cast<int>(queue.run.size()));
        queue.run.clear();
    };
    queue.run.clear();
    for (int bucket = 0; bucket < kBucketCount; ++bucket) {
        for (int index = queue.heads[bucket]; index >= 0;) {
            const GlyphDrawCommand& command = queue.commands[static_cast<std::size_t>(index)];
            if (runStart == nullptr || command.image != runStart->image || command.drawMode != runStart->drawMode ||
                command.color != runStart->color) {
                drawRun();
                runStart = &command;
            }
            queue.run.push_back(BlitPiece{command.x, command.y, command.src});
            index = command.next;
        }
    }
    drawRun();
    g->SetDrawMode(oldMode);
    g->SetColor(oldColor);
    g->SetTintImages(oldTint);
}

}  // namespace Lumo
