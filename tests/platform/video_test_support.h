#pragma once
// Shared pieces of the window, message and presentation tests: readable message output, and a
// fixture that runs the headless backend on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/video.h"
#include "platform/window.h"
#include "platform/window_messages.h"

namespace platform {

inline void PrintTo(const Message& m, std::ostream* os) {
    *os << "{window " << m.window << ", code 0x" << std::hex << m.code << ", wParam 0x" << m.wparam << ", lParam 0x"
        << static_cast<std::uintptr_t>(m.lparam) << std::dec << "}";
}

}  // namespace platform

namespace platform_test {

// Every message waiting now, in order.
inline std::vector<platform::Message> drain() {
    std::vector<platform::Message> out;
    platform::Message m;
    while (platform::peek_message(m)) out.push_back(m);
    return out;
}

// Messages waiting now, without timer messages (whose presence depends on the clock).
inline std::vector<platform::Message> drain_without_timers() {
    std::vector<platform::Message> out;
    for (const auto& m : drain())
        if (m.code != platform::msg::Timer) out.push_back(m);
    return out;
}

// Starts the SDL backend on the virtual display named, as the only window system the test sees.
// On a busy machine a connection to the virtual display is now and then refused ("x11 not
// available"); a later attempt gets through.
inline bool start_sdl_on_display(const char* display) {
    platform::stop_video();
    setenv("DISPLAY", display, 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The leak check at exit must still see the window system's libraries as the owners of
    // what they keep.
    platform::pin_libraries_at_video_stop(true);
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (platform::start_video(platform::Backend::Sdl)) return true;
    }
    return false;
}

class HeadlessVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::stop_video();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
    }
    void TearDown() override { platform::stop_video(); }

    // A visible window with its activation messages already taken.
    platform::WindowId make_window(platform::Size client = {320, 240}, platform::WindowProc proc = {}) {
        platform::WindowDesc desc;
        desc.title = "test";
        desc.client = client;
        desc.position = platform::Point{100, 50};
        desc.visible = true;
        desc.proc = std::move(proc);
        const platform::WindowId id = platform::create_window(desc);
        drain();
        return id;
    }

    platform::ManualClock clock_{1'000'000'000};
    platform::ScopedClock scoped_clock_{clock_};
};

// The largest difference of one colour channel (red, green or blue) between two ARGB pixels.
inline int channel_gap(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

}  // namespace platform_test
