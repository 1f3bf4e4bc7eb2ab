// What the application does with its images around a display restart: a lost primary makes
// the frame fail, the application drops every image's display data, restarts the display and
// applies the images' options again, and the pictures come back.
#include <gtest/gtest.h>

#include "app_display_rig.h"
#include "framework/display/Graphics.h"
#include "platform/presentation.h"

using namespace Lumo;
using apptest::AppDisplayRig;

namespace {

// The colour the window shows for ARGB `argb` drawn on a surface of `f`.
std::uint32_t Shown(const platform::PixelFormat& f, std::uint32_t argb)
{
    return platform::unpack_pixel(f, platform::pack_pixel(f, argb));
}

// Fills the screen image with a pattern through the drawing context.
void DrawPattern(DDInterface& d)
{
    Graphics g(d.GetScreenImage());
    g.SetColor(Color(0x20, 0x40, 0x60));
    g.FillRect(0, 0, d.width, d.height);
    g.SetColor(Color(0xF0, 0x10, 0x80));
    g.FillRect(3, 2, 5, 4);
}

TEST(DisplayRedraw, LostPrimaryFailsAndARestartRecovers)
{
    AppDisplayRig rig(platform::PixelFormat::rgb565(), 16, 12);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    // An opaque image that lives on a surface of its own.
    DDImage* sprite = rig.MakeFilled(4, 4, 0xFF00FF00);
    sprite->wantsSurface = true;
    sprite->DiscardBits();
    ASSERT_NE(sprite->surface, nullptr);
    EXPECT_FALSE(sprite->HasBits());

    // One whose display-format copy outlives its surface, which is lost with the primary.
    DDImage* kept = rig.MakeFilled(4, 4, 0xFFFF0000);
    kept->wantsSurface = true;
    ASSERT_NE(kept->GetDisplayFormatBits(*rig.display), nullptr);
    kept->DiscardBits();
    ASSERT_NE(kept->surface, nullptr);
    ASSERT_FALSE(kept->HasBits());

    DrawPattern(*rig.display);
    ASSERT_TRUE(rig.display->Redraw(nullptr));
    rig.display->primarySurface->MarkLost();
    kept->surface->MarkLost();
    EXPECT_FALSE(rig.display->Redraw(nullptr));
    EXPECT_EQ(rig.display->errorString, "Redraw Windowed: DDERR_SURFACELOST");

    // What the application does: drop the display data of every image, restart, reapply.
    rig.app->DeleteImagesDisplayData();
    EXPECT_EQ(sprite->surface, nullptr);
    EXPECT_TRUE(sprite->HasBits());
    EXPECT_EQ(kept->surface, nullptr);
    ASSERT_TRUE(kept->HasBits()) << "the picture comes back from the display-format copy";
    EXPECT_EQ(kept->GetBits()[0], 0xFFF80000u);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    rig.app->ReapplyImageOptions();
    EXPECT_NE(sprite->surface, nullptr);
    Graphics(rig.display->GetScreenImage()).DrawImage(sprite, 2, 2);
    Graphics(rig.display->GetScreenImage()).DrawImage(kept, 8, 2);
    ASSERT_TRUE(rig.display->Redraw(nullptr));
    const auto frame = platform::last_presented_frame(rig.window);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->at(2, 2), Shown(platform::PixelFormat::rgb565(), 0x00FF00));
    EXPECT_EQ(frame->at(5, 5), Shown(platform::PixelFormat::rgb565(), 0x00FF00));
    EXPECT_EQ(frame->at(9, 3), Shown(platform::PixelFormat::rgb565(), 0xFF0000));
}

}  // namespace
