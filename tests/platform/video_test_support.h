#pragma once
// Shared pieces of the window, message and presentation tests: readable message output, and a
// fixture that runs the headless backend on a manual clock.
#include <gtest/gtest.h>

#include <ostream>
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

}  // namespace platform_test
