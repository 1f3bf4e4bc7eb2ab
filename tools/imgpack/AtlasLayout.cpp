/*
 * Packs pictures into rows on one texture and writes the text that tells where a piece landed.
 * LayOutAtlas sorts indices rather than the pieces, which keep their given order, then runs
 * PackRows at doubling widths until the result is no taller than wide. PackRows writes positions
 * straight into the pieces, so a later trial overwrites those of an earlier one.
 */
#include "tools/imgpack/AtlasLayout.h"

#include <algorithm>
#include <numeric>

namespace imgpack {

namespace {

constexpr int kGap = 2;
constexpr int kMaxSide = 1024;

// Shelf packing at the given width; the height used, or nothing when a piece is wider.
std::optional<int> PackRows(std::vector<AtlasPiece>& pieces, const std::vector<std::size_t>& order, int width) {
    int x = 0, y = 0, rowHeight = 0;
    for (std::size_t index : order) {
        AtlasPiece& piece = pieces[index];
        if (piece.width > width) return std::nullopt;
        // The gap counts only between neighbours: at width 64 a piece of 30 puts x at 32, so a
        // piece of 32 still fits the row and one of 33 starts the next.
        if (x > 0 && x + piece.width > width) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        piece.x = x;
        piece.y = y;
        x += piece.width + kGap;
        rowHeight = std::max(rowHeight, piece.height);
    }
    return y + rowHeight;
}

}  // namespace

std::optional<AtlasLayout> LayOutAtlas(std::vector<AtlasPiece> pieces) {
    if (pieces.empty()) return std::nullopt;
    std::vector<std::size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The name settles ties of size, since std::sort does not keep the order of equal elements.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const AtlasPiece& p = pieces[a];
        const AtlasPiece& q = pieces[b];
        if (p.height != q.height) return p.height > q.height;
        if (p.width != q.width) return p.width > q.width;
        return p.name < q.name;
    });
    for (int width = 64; width <= kMaxSide; width *= 2) {
        const std::optional<int> height = PackRows(pieces, order, width);
        if (height && (*height <= width || (width == kMaxSide && *height <= kMaxSide))) {
            // The texture is as wide as its widest row needs.
            int used = 0;
            for (const AtlasPiece& piece : pieces) used = std::max(used, piece.x + piece.width);
            return AtlasLayout{used, *height, std::move(pieces)};
        }
    }
    return std::nullopt;
}

std::string LinkFileText(const std::string& textureFileName, const AtlasPiece& piece) {
    return "texture=" + textureFileName + "\r\nrect=" + std::to_string(piece.x) + "," + std::to_string(piece.y) + "," +
           std::to_string(piece.width) + "," + std::to_string(piece.height) + "\r\n";
}

}  // namespace imgpack
