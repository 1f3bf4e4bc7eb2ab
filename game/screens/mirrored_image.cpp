/*
 * Copies an image with the pixels of each line reversed inside every cell column, so the cells
 * keep their places while their contents are mirrored. Lines are not reordered, so the row count
 * is only recorded on the copy.
 */
#include "game/screens/mirrored_image.h"

#include <algorithm>
#include <cstdint>

#include "framework/display/Color.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"

namespace tovek::harvora {

std::shared_ptr<Lumo::MemoryImage> make_mirrored_image(Lumo::Image* image, int columns, int rows) {
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return nullptr;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    auto copy = std::make_shared<Lumo::MemoryImage>();
    copy->CreateEmpty(width, height);
    std::uint32_t* to = copy->GetBits();
    auto* memory = dynamic_cast<Lumo::MemoryImage*>(image);
    // GetPixel is the slower way, kept for images that are not in memory or give no bits.
    const std::uint32_t* from = memory ? memory->GetBits() : nullptr;
    // A width that the columns do not divide keeps its last pixels in the last cell.
    const int cell = std::max(width / columns, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int start = std::min(x / cell, columns - 1) * cell;
            const int end = (x / cell >= columns - 1) ? width : start + cell;
            // With width 10 and 3 columns, cell is 3 and the last cell spans 6 to 9: x 6 reads 9
            // and x 9 reads 6.
            const int source_x = start + (end - 1 - x);
            to[y * width + x] = from ? from[y * width + source_x] : image->GetPixel(source_x, y).ToInt();
        }
    }
    copy->MarkBitsChanged();
    copy->SetCols(columns);
    copy->SetRows(rows);
    return copy;
}

}  // namespace tovek::harvora
