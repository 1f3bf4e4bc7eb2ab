/*
 * Copies a picture and reverses the copy's pixel rows in place, leaving the source as it was.
 */
#include "game/world/mirrored_image.h"

#include <algorithm>
#include <cstdint>

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/world/picture_copy.h"

namespace tovek::harvora {

std::shared_ptr<Lumo::MemoryImage> make_mirrored_image(Lumo::Image* source) {
    std::shared_ptr<Lumo::MemoryImage> mirrored = copy_picture(source);
    if (!mirrored)
        return nullptr;
    const int width = mirrored->GetWidth();
    if (std::uint32_t* bits = mirrored->GetBits()) {
        for (int y = 0; y < mirrored->GetHeight(); ++y) {
            // Widened before multiplying, so the offset is not computed in int.
            std::uint32_t* row = bits + static_cast<std::size_t>(y) * width;
            // A row of pixels 1 2 3 4 becomes 4 3 2 1.
            std::reverse(row, row + width);
        }
        mirrored->MarkBitsChanged();
    }
    // copy_picture transfers pixels and size only, so the frame grid is set here.
    mirrored->SetRows(source->GetRows());
    mirrored->SetCols(source->GetCols());
    return mirrored;
}

}  // namespace tovek::harvora
