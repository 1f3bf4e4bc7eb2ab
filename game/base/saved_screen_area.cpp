/*
 * Copies a rectangle of an image's surface into a byte buffer and later writes it back to the same
 * place. Both ways go through lock_rows, which locks the surface and works out where the rows lie;
 * after it succeeds the caller must unlock. The buffer holds the rows without gaps, and being
 * empty means nothing is saved.
 */
#include "game/base/saved_screen_area.h"

#include <cstring>

#include "framework/display/DDImage.h"

namespace tovek::harvora {

namespace {

// The rectangle's rows in a locked surface: where each begins and how many bytes it has.
struct LockedRows {
    std::uint8_t* first = nullptr;
    std::int32_t pitch = 0;
    std::size_t row_bytes = 0;
};

bool lock_rows(Lumo::DDImage& image, const Lumo::Rect& rect, std::uint32_t& bytes_per_pixel, LockedRows& rows) {
    if (!image.LockSurface()) return false;
    const Lumo::SurfaceDesc& desc = image.lockedDesc;
    bytes_per_pixel = desc.pixelFormat.bitCount / 8;
    // A format under 8 bits per pixel gives 0 here and is refused. The bounds are tested again
    // because restore may meet a surface smaller than the saved one.
    if (desc.bits == nullptr || bytes_per_pixel == 0 || rect.x + rect.width > desc.width ||
        rect.y + rect.height > desc.height) {
        image.UnlockSurface();
        return false;
    }
    // With a pitch of 400 and 4 bytes per pixel, a rectangle at (10, 2) begins 2 * 400 + 10 * 4 =
    // 840 bytes in.
    rows.first = desc.bits + static_cast<std::ptrdiff_t>(rect.y) * desc.pitch +
                 static_cast<std::ptrdiff_t>(rect.x) * bytes_per_pixel;
    rows.pitch = desc.pitch;
    rows.row_bytes = static_cast<std::size_t>(rect.width) * bytes_per_pixel;
    return true;
}

}  // namespace

bool SavedScreenArea::save(Lumo::DDImage& image, const Lumo::Rect& rect) {
    bytes_.clear();
    const Lumo::Rect clipped = rect.Intersection(Lumo::Rect(0, 0, image.GetWidth(), image.GetHeight()));
    if (clipped.width <= 0 || clipped.height <= 0) return false;
    LockedRows rows;
    if (!lock_rows(image, clipped, bytes_per_pixel_, rows)) return false;
    rect_ = clipped;
    bytes_.resize(rows.row_bytes * static_cast<std::size_t>(clipped.height));
    // Row by row, since the surface's pitch can be larger than the bytes of a row.
    for (int y = 0; y < clipped.height; ++y)
        std::memcpy(bytes_.data() + rows.row_bytes * static_cast<std::size_t>(y), rows.first + static_cast<std::ptrdiff_t>(y) * rows.pitch,
                    rows.row_bytes);
    image.UnlockSurface();
    return true;
}

void SavedScreenArea::restore(Lumo::DDImage& image) {
    if (bytes_.empty()) return;
    std::uint32_t bytes_per_pixel = 0;
    LockedRows rows;
    if (lock_rows(image, rect_, bytes_per_pixel, rows) && bytes_per_pixel == bytes_per_pixel_) {
        for (int y = 0; y < rect_.height; ++y)
            std::memcpy(rows.first + static_cast<std::ptrdiff_t>(y) * rows.pitch,
                        bytes_.data() + rows.row_bytes * static_cast<std::size_t>(y), rows.row_bytes);
        image.UnlockSurface();
    } else if (rows.first != nullptr) {
        // The lock succeeded but the pixel size has changed, so nothing is written. A failed
        // lock_rows has unlocked already and leaves rows.first null.
        image.UnlockSurface();
    }
    bytes_.clear();
}

}  // namespace tovek::harvora
