#pragma once
// The fixture of the GL device tests: SDL's video on the test display (skipped without one),
// software GL allowed, and the frame drawn straight into the window or, for the parameter
// true, kept off-screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <memory>
#include <string>

#include "platform/render_device.h"
#include "platform/video.h"
#include "platform/window.h"
#include "tests/support/scoped_env.h"
#include "video_test_support.h"

namespace platform_test {

class GlDeviceOnDisplay : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("HARVORA_SMOKE_DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
        ASSERT_TRUE(start_sdl_on_display(display)) << SDL_GetError();
    }
    void TearDown() override { platform::stop_video(); }

    // A device whose back buffer is the frame's size, on the window given.
    static void create_device(platform::WindowId window, int width, int height,
                              std::unique_ptr<platform::RenderDevice>& device)
    {
        platform::RenderDeviceDesc wanted;
        wanted.window = window;
        wanted.back_buffer_width = width;
        wanted.back_buffer_height = height;
        ASSERT_EQ(platform::create_render_device(wanted, device), platform::kDeviceOk);
    }

    test_support::ScopedEnv env_{{"HARVORA_ALLOW_SOFTWARE_GL", "1"},
                                 {"HARVORA_GL_FRAME_OFFSCREEN", GetParam() ? std::optional<std::string>("1") : std::nullopt}};
};

}  // namespace platform_test
