/*
 * Lays a job's characters out on one image, renders their coverage, and writes the text that tells
 * the game where each glyph lies. Bake() breaks the glyphs into rows and builds a descriptor with
 * a Main layer, its kerning, and shadow and outline layers made from Main; BakeStrip() sets them
 * in a single row with a width file instead. Both take their measures straight from the face, so
 * DamagedMetrics() has to pass first, and the job must hold at least one character.
 */
#include "tools/fontbake/bake.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/font_raster.h"

namespace harvora::tools {

namespace {

constexpr int kMaxImageWidth = 512;
// No real face's line or advance spans more ems than this. Within it a sheet holds at most
// glyphs x (4 ems + margins) x 4 ems pixels: a megabyte or two at 12 pixels, where a damaged
// face asked for half a gigabyte.
constexpr int kMostEms = 4;

// A glyph's place on the image: x and y are its top left corner. In the descriptor form width is
// the advance plus a margin on both sides; in a strip the two are equal.
struct Cell {
    std::uint8_t code;
    int x, y, width, advance;
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// A descriptor list, wrapped so that no line grows long.
std::string List(const std::vector<std::string>& items) {
    std::string out = "(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += items[i];
        // A line breaks after 16 items, and no separator follows the last one. An empty list gives
        // "()".
        if (i + 1 < items.size()) out += (i + 1) % 16 == 0 ? "\n  " : " ";
    }
    return out + ")";
}

// One colour channel as a share of 1, picked by its shift: 0x80 is 128 / 255, written "0.502".
std::string Fraction(std::uint32_t color, int shift) { return Number(((color >> shift) & 0xFF) / 255.0); }

// Points around the origin that the outline copies sit on: every offset within the width
// but the origin itself.
std::vector<std::pair<int, int>> OutlineOffsets(int width) {
    std::vector<std::pair<int, int>> offsets;
    for (int dy = -width; dy <= width; ++dy)
        for (int dx = -width; dx <= width; ++dx)
            if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= width * width + width) offsets.emplace_back(dx, dy);
    return offsets;
}

BakedFont BakeStrip(const FontJob& job, platform::RasterFont& font) {
    const int ascent = font.metrics().ascent;
    BakedFont baked;
    baked.height = ascent + font.metrics().descent;
    std::vector<Cell> cells;
    for (const std::uint8_t code : job.chars) {
        const int advance = font.advance(code);
        // Cells touch, with no margin: advances of 5 and 7 put the glyphs at 0 and 5 in a strip 12
        // wide. The widths written below are therefore enough to find each glyph again.
        cells.push_back({code, baked.width, 0, advance, advance});
        baked.width += advance;
    }
    // The cast comes before the product, so it is worked out in size_t and not in int.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(baked.width) * baked.height, 0);
    for (const Cell& cell : cells)
        font.render(cell.code, coverage.data(), baked.width, cell.x, ascent, cell.x, 0, cell.width, baked.height);
    baked.pixels.resize(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i)
        baked.pixels[i] = (static_cast<std::uint32_t>(coverage[i]) << 24) | job.color;
    // The first line holds the space's advance and the ascent. The space is measured here because
    // a strip's characters, as ReadFontJob() takes them, never include it.
    baked.widthFile = std::to_string(font.advance(' ')) + " " + std::to_string(ascent) + "\n";
    for (const Cell& cell : cells)
        baked.widthFile += std::string(1, static_cast<char>(cell.code)) + " " + std::to_string(cell.width) + "\n";
    return baked;
}

}  // namespace

std::string DescriptorString(std::string_view text) {
    const bool hasSingle = text.find('\'') != std::string_view::npos;
    const bool hasDouble = text.find('"') != std::string_view::npos;
    // With both quotes in a two-character text the first character is one of them: '" becomes
    // '\'"'. A longer text holding both could start with something else and be quoted by that, so
    // longer texts passed here, such as the image name and the shadow tag, must not hold both.
    const char quote = !hasSingle ? '\'' : !hasDouble ? '"' : text.front();
    std::string out(1, quote);
    for (const char c : text) {
        if (c == '\\' || c == quote) out += '\\';
        out += c;
    }
    return out + quote;
}

int ClampKerning(int pixels) { return std::clamp(pixels, -128, 127); }

std::string DamagedMetrics(const FontJob& job, platform::RasterFont& font) {
    const long most = static_cast<long>(kMostEms) * job.pixels;
    const std::string bound =
        " (at most " + std::to_string(most) + " pixels, " + std::to_string(kMostEms) + " ems, is sane)";
    const long ascent = font.metrics().ascent;
    const long descent = font.metrics().descent;
    // Ascent and descent are bounded singly and then as a sum. At 12 pixels the bound is 48, so 40
    // and 12 pass singly but fail together. A negative descent passes while the line height stays
    // above zero.
    if (std::labs(ascent) > most || std::labs(descent) > most || ascent + descent <= 0 || ascent + descent > most)
        return "a line of ascent " + std::to_string(ascent) + " and descent " + std::to_string(descent) + bound;
    for (const std::uint8_t code : job.chars) {
        // An advance of 0 passes; Bake() still gives such a glyph a cell as wide as its two
        // margins.
        if (const long advance = font.advance(code); advance < 0 || advance > most)
            return "an advance of " + std::to_string(advance) + " pixels for character " + std::to_string(code) + bound;
    }
    return std::string();
}

BakedFont Bake(const FontJob& job, platform::RasterFont& font) {
    if (job.strip) return BakeStrip(job, font);

    const int ascent = font.metrics().ascent;
    const int lineHeight = ascent + font.metrics().descent;
    // Each glyph gets room beside its advance, so strokes reaching past it are kept.
    const int pad = job.pixels / 8 + 1;

    std::vector<std::vector<Cell>> rows(1);
    int x = 0;
    BakedFont baked;
    for (const std::uint8_t code : job.chars) {
        const int advance = font.advance(code);
        const int width = advance + 2 * pad;
        // The test for x > 0 keeps a glyph wider than the limit in a row of its own and never
        // leaves an empty row behind, which the front() call below relies on. At 96 pixels and
        // four ems a cell is 384 + 2 * 13 = 410 wide, still within 512.
        if (x > 0 && x + width > kMaxImageWidth) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back({code, x, static_cast<int>(rows.size() - 1) * lineHeight, width, advance});
        x += width;
        baked.width = std::max(baked.width, x);
    }
    baked.height = static_cast<int>(rows.size()) * lineHeight;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(baked.width) * baked.height, 0);
    for (const auto& row : rows)
        for (const Cell& cell : row)
            font.render(cell.code, coverage.data(), baked.width, cell.x + pad, cell.y + ascent, cell.x, cell.y, cell.width,
                        lineHeight);
    baked.pixels.resize(coverage.size());
    // Coverage becomes the alpha, and the colour is the same for every pixel, even where alpha is
    // 0. This needs a job colour with an empty top byte: coverage 0x80 on white gives 0x80FFFFFF.
    for (std::size_t i = 0; i < coverage.size(); ++i)
        baked.pixels[i] = (static_cast<std::uint32_t>(coverage[i]) << 24) | job.color;

    std::string& d = baked.descriptor;
    d += "# " + job.name + ": " + job.face + " at " + std::to_string(job.pixels) + " pixels, baked by fontbake\n";
    // Pixels at 96 to the inch turned into points at 72, rounded down: 12 pixels give 9, and so do
    // 13.
    d += "SetDefaultPointSize " + std::to_string(job.pixels * 72 / 96) + ";\n";
    d += "CreateLayer Main;\nLayerSetImage Main " + DescriptorString(job.name + ".png") + ";\n";
    d += "LayerSetAscent Main " + std::to_string(ascent) + ";\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string n = std::to_string(r + 1);
        std::vector<std::string> chars, widths, cells, offsets;
        for (const Cell& cell : rows[r]) {
            chars.push_back(DescriptorString(std::string(1, static_cast<char>(cell.code))));
            // The advance, not the cell width, moves the pen on, so the margins do not widen the
            // spacing of a text.
            widths.push_back(std::to_string(cell.advance));
            cells.push_back(std::to_string(cell.width));
            std::string offset(1, '(');
            offset += std::to_string(-pad);
            offset += " 0)";
            offsets.push_back(offset);
        }
        d += "# Row " + n + " of the image.\n";
        d += "Define Chars" + n + " " + List(chars) + ";\n";
        d += "Define Widths" + n + " " + List(widths) + ";\n";
        d += "Define Cells" + n + " " + List(cells) + ";\n";
        d += "Define Offsets" + n + " " + List(offsets) + ";\n";
        // Only the row's top and height are given; the horizontal places come from the Cells
        // widths. That works because the cells were laid from x = 0 without gaps and are listed in
        // the same order.
        d += "CreateHorzSpanRectList Rects" + n + " (0 " + std::to_string(rows[r].front().y) + " 0 " +
             std::to_string(lineHeight) + ") Cells" + n + ";\n";
        d += "LayerSetImageMap Main Chars" + n + " Rects" + n + ";\n";
        d += "LayerSetCharWidths Main Chars" + n + " Widths" + n + ";\n";
        d += "LayerSetCharOffsets Main Chars" + n + " Offsets" + n + ";\n";
    }
    std::vector<std::string> pairs, values;
    for (const std::uint8_t left : job.chars)
        for (const std::uint8_t right : job.chars)
            if (const int kerning = font.kerning(left, right); kerning != 0) {
                pairs.push_back(DescriptorString(std::string{static_cast<char>(left), static_cast<char>(right)}));
                values.push_back(std::to_string(ClampKerning(kerning)));
            }
    if (!pairs.empty()) d += "LayerSetKerningPairs Main " + List(pairs) + "\n  " + List(values) + ";\n";
    // Shadow and outline layers start from Main, so they are written after Main's own lines,
    // kerning included. Base order -2 sets the shadow beneath the outline copies at -1.
    if (job.shadow) {
        d += "# A shadow beneath the glyphs, drawn only for the tag " + job.shadowTag + ".\n";
        d += "CreateLayerFrom Shadow Main;\nLayerRequireTags Shadow (" + DescriptorString(job.shadowTag) + ");\n";
        d += "LayerSetOffset Shadow (" + std::to_string(job.shadowX) + " " + std::to_string(job.shadowY) + ");\n";
        d += "LayerSetColorMult Shadow (0 0 0 " + Number(job.shadowAlpha) + ");\nLayerSetBaseOrder Shadow -2;\n";
    }
    if (job.outline > 0) {
        std::string mult(1, '(');
        // The multiplier yields the outline colour itself only when the glyphs are white, which is
        // why ReadFontJob() refuses another colour together with an outline.
        mult += Fraction(job.outlineColor, 16) + " " + Fraction(job.outlineColor, 8) + " " + Fraction(job.outlineColor, 0);
        mult += " 1)";
        int n = 0;
        d += "# The outline: copies of the glyphs around them, beneath.\n";
        for (const auto& [dx, dy] : OutlineOffsets(job.outline)) {
            const std::string layer = "Outline" + std::to_string(++n);
            d += "CreateLayerFrom " + layer + " Main;\nLayerSetOffset " + layer + " (" + std::to_string(dx) + " " +
                 std::to_string(dy) + ");\n";
            d += "LayerSetColorMult " + layer + " " + mult + ";\nLayerSetBaseOrder " + layer + " -1;\n";
        }
    }
    return baked;
}

}  // namespace harvora::tools
