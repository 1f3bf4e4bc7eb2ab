// The emulated desktop colour depth: environment, API and the primary surface's format.
#include "platform/desktop_depth.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/surface.h"

namespace {

using namespace platform;

// Checks the emulated desktop depth, which comes from HARVORA_DESKTOP_DEPTH or from the program's
// own choice. A reset drops the program's choice and lets the variable count again, so the tests
// reset after each change of the variable and before reading the depth. TearDown clears the
// variable first and resets second, which leaves the default for the next test.
class DesktopDepth : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("HARVORA_DESKTOP_DEPTH");
        reset_desktop_depth();
    }
};

TEST_F(DesktopDepth, EnvironmentTable) {
    struct Case {
        const char* value;  // nullptr: unset
        int depth;
        PixelFormat format;
    };
    // 15 reports a depth of 16, since its pixels fill 16 bits; only the format tells the two
    // apart. 24 and texts with trailing letters fall back to 32.
    const Case cases[] = {
        {nullptr, 32, PixelFormat::xrgb8888()}, {"32", 32, PixelFormat::xrgb8888()},
        {"16", 16, PixelFormat::rgb565()},     {"15", 16, PixelFormat::rgb555()},
        {"24", 32, PixelFormat::xrgb8888()},   {"16bit", 32, PixelFormat::xrgb8888()},
        {"", 32, PixelFormat::xrgb8888()},
    };
    for (const Case& c : cases) {
        if (c.value) {
            setenv("HARVORA_DESKTOP_DEPTH", c.value, 1);
        } else {
            unsetenv("HARVORA_DESKTOP_DEPTH");
        }
        reset_desktop_depth();
        EXPECT_EQ(desktop_depth(), c.depth) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(desktop_format(), c.format) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(DesktopDepth, AnyValidLayoutCanBeChosen) {
    ASSERT_TRUE(set_desktop_format(PixelFormat::xbgr8888()));
    EXPECT_EQ(desktop_depth(), 32);
    EXPECT_EQ(desktop_format(), PixelFormat::xbgr8888());
    // Red and green share bits 16 to 23 here. The layout after it has separate masks and is
    // refused for its 24 bits alone.
    const PixelFormat overlapping{32, 0x00FF0000, 0x00FFFF00, 0x000000FF};
    EXPECT_FALSE(set_desktop_format(overlapping));
    EXPECT_FALSE(set_desktop_format(PixelFormat{24, 0xFF0000, 0xFF00, 0xFF}));
    EXPECT_EQ(desktop_format(), PixelFormat::xbgr8888());
    reset_desktop_depth();
    EXPECT_EQ(desktop_format(), PixelFormat::xrgb8888());
}

TEST_F(DesktopDepth, ProgramChoiceOverridesTheEnvironment) {
    setenv("HARVORA_DESKTOP_DEPTH", "16", 1);
    reset_desktop_depth();
    ASSERT_EQ(desktop_depth(), 16);
    EXPECT_TRUE(set_desktop_depth(32));
    EXPECT_EQ(desktop_format(), PixelFormat::xrgb8888());
    EXPECT_FALSE(set_desktop_depth(24));
    EXPECT_FALSE(set_desktop_depth(8));
    EXPECT_EQ(desktop_depth(), 32) << "a refused value changes nothing";
    EXPECT_TRUE(set_desktop_depth(15));
    auto primary = Surface::create(800, 600, desktop_format());
    ASSERT_TRUE(primary);
    // Five green bits above five blue ones: 0x1F << 5 = 0x3E0. With 565 it would be 0x7E0.
    EXPECT_EQ(primary->format().green_mask, 0x03E0u);
}

}  // namespace
