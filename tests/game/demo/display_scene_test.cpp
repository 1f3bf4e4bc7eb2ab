// The demonstration scene rendered headless through the application's display and compared
// with golden pictures. HARVORA_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/widgets/WidgetManager.h"
#include "game/demo/DisplayDemoScene.h"
#include "platform/presentation.h"
#include "tests/framework/app/app_display_rig.h"

using namespace Lumo;
using apptest::AppDisplayRig;
using tovek::harvora::DisplayDemoScene;

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

bool WritePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t p = picture.argb[static_cast<std::size_t>(y * picture.width + x)];
                row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.argb.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
    const bool ok = png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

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
    manager.RemoveChild(&scene);
    Picture picture;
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
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    for (const auto& [name, format] : layouts) {
        SCOPED_TRACE(name);
        const Picture picture = RenderScene(format, 137);
        ASSERT_EQ(picture.width, 200);
        ASSERT_EQ(picture.height, 150);
        const std::string path = std::string(HARVORA_TEST_FIXTURES) + "/game/" + name;
        if (update != nullptr && std::string(update) == "1") {
            ASSERT_TRUE(WritePng(path, picture)) << path;
            continue;
        }
        Picture golden;
        ASSERT_TRUE(ReadPng(path, golden)) << path << " (HARVORA_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(golden.width, picture.width);
        ASSERT_EQ(golden.height, picture.height);
        int differing = 0;
        for (std::size_t i = 0; i < picture.argb.size(); ++i)
            differing += (picture.argb[i] | 0xFF000000u) != (golden.argb[i] | 0xFF000000u);
        EXPECT_EQ(differing, 0);
    }
}

TEST(DisplayScene, MovesFromUpdateToUpdate)
{
    const Picture a = RenderScene(platform::PixelFormat::xrgb8888(), 10);
    const Picture b = RenderScene(platform::PixelFormat::xrgb8888(), 11);
    ASSERT_EQ(a.argb.size(), b.argb.size());
    EXPECT_NE(a.argb, b.argb);
    const Picture again = RenderScene(platform::PixelFormat::xrgb8888(), 10);
    EXPECT_EQ(a.argb, again.argb) << "the same update gives the same frame";
}

}  // namespace
