#include "game/world/mirrored_image.h"

#include <algorithm>
#include <cstdint>

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/world/picture_copy.h"

namespace tovek::harvora {

std::shared_ptr<Lumo::MemoryImage> make_mirrored_image(Lumo::Image* image, int columns, int rows) {
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return nullptr;
    std::shared_ptr<Lumo::MemoryImage> copy = copy_picture(image);
    if (!copy) return nullptr;
    const int width = copy->GetWidth();
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // A width that the columns do not divide keeps its last pixels in the last cell.
    const int cell = std::max(width / columns, 1);
    std::uint32_t* bits = copy->GetBits();
    for (int y = 0; y < copy->GetHeight(); ++y) {
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * width;
        for (int start = 0; start < width; start += cell) {
            const int end = (start / cell >= columns - 1) ? width : std::min(start + cell, width);
            std::reverse(row + start, row + end);
            if (end == width) break;
        }
    }
    copy->MarkBitsChanged();
    copy->SetCols(columns);
    copy->SetRows(rows);
    return copy;
}

}  // namespace tovek::harvora
