// The demonstration scene rendered headless through the application's display and compared
// with golden pictures. HARVORA_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/widgets/WidgetManager.h"
#include "game/demo/DisplayDemoScene.h"
#include "platform/presentation.h"
#include "tests/support/picture_files.h"
#include "tests/framework/app/app_display_rig.h"

using namespace Lumo;
using apptest::AppDisplayRig;
using displaytest::Picture;
using tovek::harvora::DisplayDemoScene;

namespace {

// Draws the demo scene without a visible window and returns the frame last presented, which the
// tests compare with stored pictures or with each other. Each call starts a new display and scene
// and advances it by a fixed number of updates, so the frame depends on the pixel format and that
// count. Checks here are EXPECT, as ASSERT cannot be used in a function that returns a value.
Picture RenderScene(const platform::PixelFormat& format, int updates)
{
    AppDisplayRig rig(format, 200, 150);
    EXPECT_EQ(rig.Start(), kDisplayOk);
    DisplayDemoScene scene(200, 150);
    WidgetManager& manager = *rig.app->widgetManager;
    manager.AddChild(&scene);
    manager.screenImage = rig.display->GetScreenImage();
    for (int i = 0; i < updates; ++i)
        manager.UpdateAllWidgets();
    EXPECT_EQ(scene.GetStep(), updates);
    EXPECT_TRUE(manager.DrawWidgetTree());
    EXPECT_TRUE(rig.display->Redraw(nullptr));
    // The scene is a local object, so it must leave the manager before it is destroyed.
    manager.RemoveChild(&scene);
    Picture picture;
    // If nothing was presented the picture stays empty, and the callers' size checks catch it.
    if (auto frame = platform::last_presented_frame(rig.window)) {
        picture.width = frame->width;
        picture.height = frame->height;
        picture.argb = frame->argb;
    }
    return picture;
}

TEST(DisplayScene, MatchesTheGoldenPictures)
{
    const std::pair<const char*, platform::PixelFormat> layouts[] = {
        {"scene_888.png", platform::PixelFormat::xrgb8888()},
        {"scene_565.png", platform::PixelFormat::rgb565()},
    };
    for (const auto& [name, format] : layouts) {
        SCOPED_TRACE(name);
        // The OpenGL scene test also draws 137 updates and compares with scene_888.png, so the
        // count and that picture must change together.
        const Picture picture = RenderScene(format, 137);
        ASSERT_EQ(picture.width, 200);
        ASSERT_EQ(picture.height, 150);
        EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/game/" + name, picture), "");
    }
}

TEST(DisplayScene, MovesFromUpdateToUpdate)
{
    const Picture a = RenderScene(platform::PixelFormat::xrgb8888(), 10);
    const Picture b = RenderScene(platform::PixelFormat::xrgb8888(), 11);
    // Equal sizes are required first, so the frames can differ only in their pixels.
    ASSERT_EQ(a.argb.size(), b.argb.size());
    EXPECT_NE(a.argb, b.argb);
    const Picture again = RenderScene(platform::PixelFormat::xrgb8888(), 10);
    EXPECT_EQ(a.argb, again.argb) << "the same update gives the same frame";
}

}  // namespace
