#pragma once
// Software display surfaces: pixels in memory in one of the display formats, rows a padded
// pitch apart (always more than width * bytes per pixel, so callers must step by the pitch).
// Like the display surfaces they stand in for, a surface can be "lost" (its memory given up)
// and restored, and rectangle operations refuse a locked or lost surface. A surface is not
// safe for use from two threads at once; its owner serialises access.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/pixel_format.h"
#include "platform/window_messages.h"

namespace platform {

struct LockedPixels {
    std::uint8_t* bits = nullptr;  // first pixel of the top row
    int pitch = 0;                 // bytes from one row to the next
    int width = 0;
    int height = 0;
    PixelFormat format;
};

class Surface {
public:
    // Largest width and height accepted.
    static constexpr int max_dimension = 16384;

    // nullptr for a size outside 1 .. max_dimension, an invalid format or no memory. New
    // pixels are 0.
    static std::unique_ptr<Surface> create(int width, int height, const PixelFormat& format);
    // The same, for the frames of a window: where the window system can show the pixels where
    // they lie (memory it shares with the program, in the window's own layout), presenting the
    // surface in that window copies nothing. Elsewhere (headless, another layout, a remote
    // display) an ordinary surface. Either way the pitch is create()'s.
    static std::unique_ptr<Surface> create_for_window(WindowId window, int width, int height,
                                                      const PixelFormat& format);

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    const PixelFormat& format() const { return format_; }

    // Locks nest: each successful lock() needs one unlock(). A lost surface cannot be locked.
    bool lock(LockedPixels& out);
    bool unlock();  // false when not locked
    int lock_count() const { return lock_count_; }
    bool locked() const { return lock_count_ > 0; }

    // Writes `pixel` (masked to the pixel size) into the rectangle clipped to the surface;
    // nullptr fills everything. false when the surface is locked or lost.
    bool fill_rect(const Rect* rect, std::uint32_t pixel);

    // Copies source_rect of source to (x, y) of this surface; both surfaces must have the same
    // format. With a colour key, source pixels whose colour bits equal the key's are not
    // copied (the bits outside the format's colour masks are ignored in the comparison). The
    // rectangle is clipped to both surfaces; a copy within one surface may overlap. false when
    // the formats differ or either surface is locked or lost.
    bool copy_rect(int x, int y, const Surface& source, const Rect& source_rect,
                   std::optional<std::uint32_t> color_key = std::nullopt);

    // The lost state: the pixels are gone until restore(), which gives the surface zeroed
    // pixels back (the owner redraws them). restore() of a surface that is not lost does nothing.
    void mark_lost();
    bool lost() const { return lost_; }
    bool restore();

    // The pixel at (x, y), or 0 outside or while lost; and whole-surface read-back as
    // opaque ARGB (the presentation and the tests use it).
    std::uint32_t pixel(int x, int y) const;
    std::vector<std::uint32_t> to_argb() const;

    // The first pixel of the top row for reading (rows `pitch()` bytes apart), or nullptr while
    // lost. The presenter reads the pixels through it without taking a lock.
    const std::uint8_t* bits() const { return lost_ ? nullptr : pixels_.get(); }

private:
    Surface(int width, int height, int pitch, const PixelFormat& format, std::shared_ptr<std::uint8_t> pixels);
    std::uint8_t* row(int y) { return pixels_.get() + static_cast<std::size_t>(y) * pitch_; }
    const std::uint8_t* row(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * pitch_; }

    int width_;
    int height_;
    int pitch_;
    PixelFormat format_;
    // pitch * height bytes: the surface's own, or memory shared with the window system, which
    // lets go of it once the surface does.
    std::shared_ptr<std::uint8_t> pixels_;
    int lock_count_ = 0;
    bool lost_ = false;
};

// Row length in bytes of a surface: the pixel bytes rounded up to 16, plus 16 more.
int surface_pitch(int width, const PixelFormat& format);

}  // namespace platform
