/*
 * Holds one process-wide pixel format behind a mutex: the first read fills it from the environment
 * unless a setter got there before, and a reset empties it so that the next read consults the
 * environment again.
 */
#include "platform/desktop_depth.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {

namespace {

std::mutex depth_mutex;
std::optional<PixelFormat> chosen_format;

std::optional<PixelFormat> format_for_depth(int depth) {
    switch (depth) {
        case 15: return PixelFormat::rgb555();
        case 16: return PixelFormat::rgb565();
        case 32: return PixelFormat::xrgb8888();
        default: return std::nullopt;
    }
}

PixelFormat format_from_environment() {
    const char* text = std::getenv("HARVORA_DESKTOP_DEPTH");
    if (text && *text) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number: "16" gives 5-6-5, while "16bpp" stops at 'b' and falls
        // through to the 32-bit default.
        if (end && *end == '\0') {
            if (const auto format = format_for_depth(static_cast<int>(value))) return *format;
        }
    }
    return PixelFormat::xrgb8888();
}

PixelFormat current_format() {
    // Held across the environment lookup too, so threads racing on the first read settle on one
    // format.
    std::lock_guard lock(depth_mutex);
    if (!chosen_format) chosen_format = format_from_environment();
    return *chosen_format;
}

}  // namespace

int desktop_depth() { return current_format().bits_per_pixel; }

PixelFormat desktop_format() { return current_format(); }

// Depths do not round-trip: after 15, desktop_depth() gives 16, and passing that back here would
// switch 5-5-5 to 5-6-5.
bool set_desktop_depth(int depth) {
    const auto format = format_for_depth(depth);
    if (!format) return false;
    std::lock_guard lock(depth_mutex);
    chosen_format = *format;
    return true;
}

bool set_desktop_format(const PixelFormat& format) {
    if (!format.valid()) return false;
    std::lock_guard lock(depth_mutex);
    chosen_format = format;
    return true;
}

void reset_desktop_depth() {
    std::lock_guard lock(depth_mutex);
    chosen_format.reset();
}

}  // namespace platform
