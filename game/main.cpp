// The program's entry until the framework's application takes over: one 800 x 600 window
// showing a moving test pattern drawn into a display surface and presented every frame. It
// ends with code 0 when the window is closed (or, headless, on SIGINT / SIGTERM).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/desktop_depth.h"
#include "platform/message_pump.h"
#include "platform/presentation.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

constexpr int width = 800;
constexpr int height = 600;
constexpr std::uint32_t frame_ms = 16;

// Colour bars, a grey ramp, and a square that crosses the screen once every four seconds.
void draw_pattern(platform::Surface& surface, std::uint32_t now) {
    const platform::PixelFormat& format = surface.format();
    constexpr std::uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (int i = 0; i < 8; ++i) {
        const platform::Rect bar{i * width / 8, 0, width / 8, height * 2 / 3};
        surface.fill_rect(&bar, platform::pack_pixel(format, bars[i]));
    }
    for (int x = 0; x < width; x += 4) {
        const auto level = static_cast<std::uint32_t>(x * 255 / (width - 1));
        const platform::Rect step{x, height * 2 / 3, 4, height / 3};
        surface.fill_rect(&step, platform::pack_pixel(format, level << 16 | level << 8 | level));
    }
    const int size = 64;
    const int x = static_cast<int>(now % 4000) * (width - size) / 4000;
    const platform::Rect square{x, height * 2 / 3 + (height / 3 - size) / 2, size, size};
    surface.fill_rect(&square, platform::pack_pixel(format, 0xFF8000));
}

}  // namespace

int main() {
    if (!platform::start_video()) {
        std::fprintf(stderr, "Harvora: the window system could not be started\n");
        return 1;
    }
    if (platform::running_headless()) {
        const char* forced = std::getenv("HARVORA_HEADLESS");
        std::printf(forced && std::strcmp(forced, "1") == 0 ? "Harvora: running headless (HARVORA_HEADLESS=1)\n"
                                                            : "Harvora: no display found, running headless\n");
        std::fflush(stdout);
    }

    bool running = true;
    platform::WindowDesc desc;
    desc.title = "Harvora";
    desc.client = {width, height};
    desc.visible = true;
    desc.proc = [&running](platform::WindowId window, std::uint32_t code, platform::WParam wparam,
                           platform::LParam lparam) -> platform::LResult {
        if (code == platform::msg::Close) {
            running = false;
            return 0;
        }
        return platform::default_window_proc(window, code, wparam, lparam);
    };
    const platform::WindowId window = platform::create_window(desc);
    auto surface = platform::Surface::create(width, height, platform::desktop_format());
    if (window == 0 || !surface) {
        std::fprintf(stderr, "Harvora: the window could not be created\n");
        platform::stop_video();
        return 1;
    }

    while (running) {
        platform::pump_messages();
        if (!running) break;
        draw_pattern(*surface, platform::tick_count());
        platform::present(window, *surface);
        platform::wait_message(frame_ms);
    }
    platform::stop_video();
    return 0;
}
