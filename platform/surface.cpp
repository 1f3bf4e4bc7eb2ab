#include "platform/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/pixel_convert.h"
#include "platform/video_backend.h"

namespace platform {

int surface_pitch(int width, const PixelFormat& format) {
    const int bytes = width * format.bytes_per_pixel();
    return (bytes + 15) / 16 * 16 + 16;
}

Surface::Surface(int width, int height, int pitch, const PixelFormat& format, std::shared_ptr<std::uint8_t> pixels)
    : width_(width), height_(height), pitch_(pitch), format_(format), pixels_(std::move(pixels)) {}

namespace {

bool valid_size(int width, int height, const PixelFormat& format) {
    return width >= 1 && height >= 1 && width <= Surface::max_dimension && height <= Surface::max_dimension &&
           format.valid();
}

}  // namespace

std::unique_ptr<Surface> Surface::create(int width, int height, const PixelFormat& format) {
    if (!valid_size(width, height, format)) return nullptr;
    const int pitch = surface_pitch(width, format);
    // calloc rather than a fill: memory fresh from the system is zero already and calloc
    // leaves it so, which spares a window-sized surface the touching of every page before
    // anything is drawn into it.
    std::shared_ptr<std::uint8_t> pixels(
        static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(pitch) * height, 1)),
        [](std::uint8_t* p) { std::free(p); });
    if (!pixels) return nullptr;
    return std::unique_ptr<Surface>(new Surface(width, height, pitch, format, std::move(pixels)));
}

std::unique_ptr<Surface> Surface::create_for_window(WindowId window, int width, int height, const PixelFormat& format) {
    if (!valid_size(width, height, format)) return nullptr;
    const int pitch = surface_pitch(width, format);
    detail::VideoBackend* backend = detail::backend();
    if (std::shared_ptr<std::uint8_t> shared =
            backend ? backend->shared_frame_memory(window, width, height, pitch, format) : nullptr)
        return std::unique_ptr<Surface>(new Surface(width, height, pitch, format, std::move(shared)));
    return create(width, height, format);
}

bool Surface::lock(LockedPixels& out) {
    if (lost_) return false;
    ++lock_count_;
    out = LockedPixels{pixels_.get(), pitch_, width_, height_, format_};
    return true;
}

bool Surface::unlock() {
    if (lock_count_ == 0) return false;
    --lock_count_;
    return true;
}

bool Surface::fill_rect(const Rect* rect, std::uint32_t pixel) {
    if (lost_ || locked()) return false;
    const Rect area = intersect(rect ? *rect : Rect{0, 0, width_, height_}, Rect{0, 0, width_, height_});
    if (area.empty()) return true;
    const int bytes = format_.bytes_per_pixel();
    for (int y = area.y; y < area.bottom(); ++y) {
        std::uint8_t* p = row(y) + area.x * bytes;
        for (int x = 0; x < area.width; ++x, p += bytes) write_pixel(p, bytes, pixel);
    }
    return true;
}

bool Surface::copy_rect(int x, int y, const Surface& source, const Rect& source_rect,
                        std::optional<std::uint32_t> color_key) {
    if (lost_ || locked() || source.lost_ || source.locked()) return false;
    if (source.format_ != format_) return false;

    // Clip the source rectangle to the source, then the destination to this surface, moving
    // the other side along. (In 64 bits: the caller's rectangle and place may lie anywhere.)
    Rect from = intersect(source_rect, Rect{0, 0, source.width_, source.height_});
    if (from.empty()) return true;
    const long long wanted_x = static_cast<long long>(x) + (static_cast<long long>(from.x) - source_rect.x);
    const long long wanted_y = static_cast<long long>(y) + (static_cast<long long>(from.y) - source_rect.y);
    // Only a place that can meet this surface is worth clipping; others copy nothing.
    if (wanted_x >= width_ || wanted_y >= height_ || wanted_x + from.width <= 0 || wanted_y + from.height <= 0)
        return true;
    int dx = static_cast<int>(wanted_x);
    int dy = static_cast<int>(wanted_y);
    const Rect to = intersect(Rect{dx, dy, from.width, from.height}, Rect{0, 0, width_, height_});
    if (to.empty()) return true;
    from.x += to.x - dx;
    from.y += to.y - dy;
    dx = to.x;
    dy = to.y;

    const int bytes = format_.bytes_per_pixel();
    const std::size_t row_bytes = static_cast<std::size_t>(to.width) * bytes;
    // Walk rows bottom-up when copying downwards within one surface, so no row is overwritten
    // before it is read.
    const bool upwards = (&source == this) && dy > from.y;
    for (int i = 0; i < to.height; ++i) {
        const int r = upwards ? to.height - 1 - i : i;
        const std::uint8_t* src = source.row(from.y + r) + from.x * bytes;
        std::uint8_t* dst = row(dy + r) + dx * bytes;
        if (!color_key) {
            std::memmove(dst, src, row_bytes);
            continue;
        }
        const std::uint32_t mask = format_.color_mask();
        const std::uint32_t key = *color_key & mask;
        if (&source == this && dy == from.y && dx > from.x) {
            // Same row moving right: go right to left.
            for (int c = to.width - 1; c >= 0; --c) {
                const std::uint32_t v = read_pixel(src + c * bytes, bytes);
                if ((v & mask) != key) write_pixel(dst + c * bytes, bytes, v);
            }
        } else {
            for (int c = 0; c < to.width; ++c) {
                const std::uint32_t v = read_pixel(src + c * bytes, bytes);
                if ((v & mask) != key) write_pixel(dst + c * bytes, bytes, v);
            }
        }
    }
    return true;
}

void Surface::mark_lost() {
    // The memory stays allocated so that a pointer from an earlier lock never dangles; the
    // pixels count as gone all the same.
    lost_ = true;
}

bool Surface::restore() {
    if (!lost_) return true;
    std::memset(pixels_.get(), 0, static_cast<std::size_t>(pitch_) * height_);
    lost_ = false;
    return true;
}

std::uint32_t Surface::pixel(int x, int y) const {
    if (lost_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return read_pixel(row(y) + x * format_.bytes_per_pixel(), format_.bytes_per_pixel());
}

std::vector<std::uint32_t> Surface::to_argb() const {
    std::vector<std::uint32_t> out;
    if (lost_) return out;
    out.resize(static_cast<std::size_t>(width_) * height_);
    PixelConverter(format_).to_argb(pixels_.get(), pitch_, width_, height_, out.data(), width_ * 4);
    return out;
}

}  // namespace platform
