// The statistics overlay's text: each overlay image is sized from its own system font and
// shows its text in white from x 2.
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "framework/media/AppMedia.h"
#include "framework/display/Font.h"
#include "framework/media/AppMediaServices.h"
#include "platform/font_raster.h"

namespace {

using apptest::AppFixture;
using apptest::TestApp;

class OverlayTextTest : public AppFixture {
protected:
    TestApp& MakeOverlayApp()
    {
        TestApp& app = MakeApp(false);
        app.display = std::move(app.pendingDisplay);
        EXPECT_EQ(app.display->Init(0, true), Lumo::kDisplayOk);
        app.widgetManager->screenImage = app.display->GetScreenImage();
        app.showFps = true;
        return app;
    }

    // Columns of the image with a light pixel, leftmost first.
    static std::vector<int> InkColumns(Lumo::MemoryImage& image)
    {
        std::vector<int> columns;
        for (int x = 0; x < image.GetWidth(); ++x) {
            for (int y = 0; y < image.GetHeight(); ++y) {
                if (image.GetPixel(x, y).red > 128) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    // Destroyed after the application, which TearDown deletes.
    Lumo::MediaServices media_;
};

TEST_F(OverlayTextTest, OverlaysAreSizedFromTheirFontAndShowTheirText)
{
    ASSERT_TRUE(platform::register_font_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // The application keeps the media library from its construction to its end.
    Lumo::SetAppMedia(&media_);
    TestApp& app = MakeOverlayApp();
    Lumo::SetAppMedia(nullptr);
    app.playingDemo = true;
    app.demoLength = 372600;
    app.updateCount = 100;
    app.DrawFrame();

    ASSERT_NE(app.fpsOverlayFont, nullptr);
    ASSERT_NE(app.demoTimeOverlayFont, nullptr);
    EXPECT_NE(app.fpsOverlayFont, app.demoTimeOverlayFont) << "one font per overlay";
    for (auto [image, font] : {std::pair{app.fpsOverlayImage.get(), app.fpsOverlayFont.get()},
                               std::pair{app.demoTimeOverlayImage.get(), app.demoTimeOverlayFont.get()}}) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 50);
        EXPECT_EQ(image->GetHeight(), font->GetHeight() + 4);
        const std::vector<int> ink = InkColumns(*image);
        ASSERT_FALSE(ink.empty()) << "the text is drawn";
        EXPECT_GE(ink.front(), 2);
        EXPECT_LE(ink.front(), 4);
    }
    EXPECT_EQ(app.fpsOverlayText, "FPS: 0");
    EXPECT_EQ(app.demoTimeOverlayText, "01:02:05");
    // "FPS: 0" is wider than "12,3": the coordinates redraw the same image.
    const std::size_t fpsInk = InkColumns(*app.fpsOverlayImage).size();
    app.fpsMode = 1;
    app.widgetManager->mouseX = 12;
    app.widgetManager->mouseY = 3;
    app.DrawFrame();
    EXPECT_LT(InkColumns(*app.fpsOverlayImage).size(), fpsInk);
}

TEST_F(OverlayTextTest, WithoutMediaLibraryTheOverlayIsABlackBox)
{
    TestApp& app = MakeOverlayApp();
    app.DrawFrame();
    EXPECT_EQ(app.fpsOverlayFont, nullptr);
    ASSERT_NE(app.fpsOverlayImage, nullptr);
    EXPECT_EQ(app.fpsOverlayImage->GetHeight(), 13 + 4);
    EXPECT_TRUE(InkColumns(*app.fpsOverlayImage).empty());
}

}  // namespace
