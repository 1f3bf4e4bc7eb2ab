#pragma once
// The fixture of the GL device tests: SDL's video on the test display (skipped without one),
// software GL allowed, and the frame drawn straight into the window or, for the parameter
// true, kept off-screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/video.h"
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

    test_support::ScopedEnv env_{{"HARVORA_ALLOW_SOFTWARE_GL", "1"},
                                 {"HARVORA_GL_FRAME_OFFSCREEN", GetParam() ? std::optional<std::string>("1") : std::nullopt}};
};

}  // namespace platform_test
