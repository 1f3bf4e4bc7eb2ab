// The front-end content as the game meets it: the in-house application starts in a copy of
// the built game folder from the shipped configuration, reads the resource lists, skins and
// texts, and loads every front-end group; every font draws its Latin-1 line, the button
// sounds, cursors and window icon load, and the game folder is unchanged afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/AppMediaServices.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/PakInterface.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/SoundManager.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tandry/app/app.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/base/writable_copy.h"
#include "foundation/path.h"
#include "tests/support/package_versions.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/content/shipped_game.h"
#include "tests/tandry/support/app_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tovek::tandry;

using content_test::FileBytes;

// Every file below the folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = FileBytes(entry.path());
    return files;
}

// The Latin-1 line every front-end font must draw.
std::wstring Latin1Line() {
    std::wstring line;
    for (wchar_t c = 0x20; c <= 0x7E; ++c) line += c;
    for (wchar_t c = 0xA0; c <= 0xFF; ++c) line += c;
    return line;
}

// How many pixels of the picture the drawing changed.
int InkedPixels(Lumo::MemoryImage& picture) {
    int inked = 0;
    const std::uint32_t* bits = picture.GetBits();
    for (int i = 0; i < picture.GetWidth() * picture.GetHeight(); ++i) inked += bits[i] != 0xFF000000u;
    return inked;
}

// A line of the font in black on a white picture of its own.
std::unique_ptr<Lumo::MemoryImage> DrawnLine(Lumo::Font* font, const std::wstring& text) {
    auto picture = std::make_unique<Lumo::MemoryImage>();
    picture->CreateEmpty(font->MeasureString(text) + 16, font->GetHeight() + 16);
    std::fill(picture->GetBits(), picture->GetBits() + picture->GetWidth() * picture->GetHeight(), 0xFFFFFFFFu);
    picture->MarkBitsChanged();
    Lumo::Graphics g(picture.get());
    g.SetFont(font);
    g.SetColor(Lumo::Color(0, 0, 0));
    g.DrawString(text, 8, 8 + font->GetAscent());
    return picture;
}

// The shipped look in one picture: each font (the system font aside: its face is whatever the
// machine's font configuration picks), the frames, the dialog roll and the eight check looks.
void DrawSpecimen(Lumo::MemoryImage& picture) {
    Skin& main = *skin();
    Lumo::Graphics g(&picture);
    int y = 8;
    for (const char* id : {"FONT_SANS12", "FONT_SANS14", "FONT_BOLD16", "FONT_BOLD16_SHADOW", "FONT_BOLD20", "FONT_SERIF28",
                           "root/loading/font", "root/credits/font"}) {
        Lumo::Font* font = main.font(id);
        g.SetFont(font);
        g.SetColor(Lumo::Color(244, 228, 193));
        g.DrawString(L"Meadowbrook Valley: Caf\u00E9 cr\u00E8me \u00C0\u00C9\u00D5\u00DC\u00DF\u00F1\u00BF 0123", 8, y + font->GetAscent());
        y += font->GetHeight() + 2;
    }
    g.SetFont(main.font("FONT_DIGITS"));
    g.DrawString(L"+120% x3 -45", 8, y + main.font("FONT_DIGITS")->GetAscent());
    int x = 8;
    for (const char* frame : {"root/tooltip", "root/tutorial/baloon", "root/buy_shop_item_screen/rubber_back",
                              "root/buy_shop_item_screen/buy_veg_baloon"}) {
        Lumo::Image* image = main.image(frame);
        g.DrawImage(image, x, 300);
        x += image->GetWidth() + 8;
    }
    x = 8;
    for (const char* look : {"normal", "active", "selected", "disabled", "checked-normal", "checked-active", "checked-selected",
                             "checked-disabled"}) {
        g.DrawImage(main.image(std::string("root/options/fullscreen/") + look), x, 400);
        x += 40;
    }
    const std::shared_ptr<Lumo::Image> roll = main.shared_image("data/main_menu/dialog_roll");
    ASSERT_NE(roll, nullptr);
    g.DrawImage(roll.get(), 372, 232);
}

class frontend : public content_test::ShippedGame {
protected:
    frontend() : ShippedGame("content-frontend") {}
    void SetUp() override {
        ShippedGame::SetUp();
        before_ = FolderBytes(game_);
    }

    std::map<std::string, std::string> before_;
};

TEST_F(frontend, TheShippedFrontEndLoadsDrawsAndLeavesTheGameFolderAlone) {
    Lumo::MediaServices media;
    Lumo::SetAppMedia(&media);
    {
        tandry_test::ScreensApp app;
        StartApp(media, app, "HarvoraContentTest");
        EXPECT_EQ(app.update_step_ms(), 10);
        EXPECT_FALSE(app.resource_manager()->HasError()) << app.resource_manager()->GetLastErrorText();
        EXPECT_EQ(skin()->text("root/app/@title"), L"Harvora - Meadowbrook Valley");
        EXPECT_EQ(skin()->text("root/credits/@t9"), L"%end%");
        EXPECT_EQ(skin()->text("root/credits/@t7").find(L"Caf\u00E9"), 0u);
        // The credits name the content, the fonts with their licence files, and every library
        // the program links.
        std::wstring credits;
        for (int i = 0; i < 9; ++i) credits += skin()->text("root/credits/@t" + std::to_string(i)) + L"\n";
        for (const wchar_t* name : {L"Harvora project", L"licenses/content.txt", L"DejaVu Sans", L"DejaVu Serif",
                                    L"licenses/fonts-dejavu.txt", L"SDL2", L"Xlib", L"zlib", L"libpng", L"libjpeg", L"OpenJPEG",
                                    L"FreeType", L"Fontconfig", L"Tremor", L"libopenmpt", L"mpg123", L"libunwind", L"libdw",
                                    L"Boost"})
            EXPECT_NE(credits.find(name), std::wstring::npos) << std::string(name, name + std::wcslen(name));
        // The logo screen opens the path as written.
        EXPECT_EQ(skin()->string_value("root/logo/publisher_large", "path"), "data/images/logo/publisher_large.png");

        for (const char* group : {"Loading", "Common", "root/main_menu", "root/options", "root/select_user", "root/new_user", "credits"}) {
            EXPECT_NO_THROW(skin()->load_resources(group)) << group;
            EXPECT_GT(app.resource_manager()->CountGroupResources(group), 0) << group;
        }
        EXPECT_EQ(skin()->image("root/loading/progress")->GetHeight(), 560);
        EXPECT_EQ(skin()->image("root/options/background")->GetWidth(), 440);
        EXPECT_NE(skin()->image("root/tutorial/baloon"), nullptr);

        const std::wstring line = Latin1Line();
        for (const char* id : {"root/loading/font", "FONT_SANS12", "FONT_SANS14", "FONT_BOLD16", "FONT_BOLD16_SHADOW",
                               "FONT_BOLD20", "FONT_SERIF28", "FONT_SYS14", "root/font/default", "root/button/normal/font",
                               "root/button/normal/active_font", "root/select_user/list_box/font", "root/highscores/font",
                               "root/tutorial/text_font", "root/credits/font"}) {
            Lumo::Font* font = skin()->font(id);
            ASSERT_NE(font, nullptr) << id;
            const int width = font->MeasureString(line);
            EXPECT_GT(width, static_cast<int>(line.size()) * 3) << id;
            Lumo::MemoryImage picture;
            picture.CreateEmpty(width + 8, font->GetHeight() + 8);
            std::fill(picture.GetBits(), picture.GetBits() + picture.GetWidth() * picture.GetHeight(), 0xFF000000u);
            picture.MarkBitsChanged();
            Lumo::Graphics g(&picture);
            g.SetFont(font);
            g.SetColor(Lumo::Color(255, 255, 255));
            g.DrawString(line, 4, 4 + font->GetAscent());
            EXPECT_GT(InkedPixels(picture), static_cast<int>(line.size()) * 4) << id;
        }
        // The shadow font is the bold font with its shadow layer drawn: dark pixels where the
        // plain line leaves the background, each one right of and below a pixel the plain
        // line inks (the layer's offset 1,1). Black glyphs mark every pixel they touch at
        // least as strongly as the layer's black at 0.6 does.
        {
            const std::wstring text = L"Meadowbrook Valley";
            const std::uint32_t white = 0xFFFFFFFFu;
            const auto plain = DrawnLine(skin()->font("FONT_BOLD16"), text);
            const auto shadowed = DrawnLine(skin()->font("FONT_BOLD16_SHADOW"), text);
            ASSERT_EQ(shadowed->GetWidth(), plain->GetWidth());
            const int width = plain->GetWidth();
            int shadowOnly = 0;
            int offsetByOne = 0;
            for (int y = 1; y < plain->GetHeight(); ++y)
                for (int x = 1; x < width; ++x) {
                    const int at = y * width + x;
                    if (plain->GetBits()[at] != white || shadowed->GetBits()[at] == white) continue;
                    ++shadowOnly;
                    offsetByOne += plain->GetBits()[at - width - 1] != white;
                }
            EXPECT_GT(shadowOnly, static_cast<int>(text.size()) * 4) << "the shadow layer draws nothing";
            EXPECT_EQ(offsetByOne, shadowOnly) << "shadow pixels away from the layer's offset 1,1";
        }
        // The digit strip holds only its own characters.
        EXPECT_GT(skin()->font("FONT_DIGITS")->MeasureString(L"+120%"), 20);

        EXPECT_GE(app.resource_manager()->GetSoundOrThrow("SOUND_CLICK"), 0);
        for (const char* state : {"activated", "deactivated", "selected", "deselected"})
            EXPECT_GE(app.GetSoundManager()->LoadSoundByName(std::string("data/sounds/buttons/simple_button_") + state), 0)
                << state;
        EXPECT_GE(app.GetSoundManager()->LoadSoundByName(skin()->get_path("root/sounds/slider")), 0);
        EXPECT_LT(app.GetSoundManager()->LoadSoundByName("data/sounds/buttons/no_such_sound"), 0);

        for (const char* cursor : {"normal", "gather_product", "select", "select_helper", "pour", "attack", "buy", "sell",
                                   "attack_hoe", "talk"}) {
            const auto picture = Lumo::LoadImageByName(std::string("data/cursors/") + cursor, false);
            ASSERT_NE(picture, nullptr) << cursor;
            EXPECT_EQ(picture->GetWidth(), 32) << cursor;
            EXPECT_EQ(picture->GetHeight(), 32) << cursor;
            // The hot spot, read as the cursor manager reads it (an offset added to the mouse
            // position), lies on the drawing: a pixel of it, or one next to it, is not clear.
            TandryPropertyHolder spot(std::string("root/cursors/") + cursor, false);
            const tovek::math::Vector2I offset = spot.get_vector("offset", {1, 1});
            ASSERT_TRUE(offset.x <= 0 && offset.x > -32 && offset.y <= 0 && offset.y > -32) << cursor;
            int drawn = 0;
            for (int y = std::max(-offset.y - 1, 0); y <= std::min(-offset.y + 1, 31); ++y)
                for (int x = std::max(-offset.x - 1, 0); x <= std::min(-offset.x + 1, 31); ++x)
                    drawn += (picture->GetBits()[y * 32 + x] >> 24) != 0;
            EXPECT_GT(drawn, 0) << cursor << ": the hot spot lies off the drawing";
        }
        const auto icon = Lumo::LoadImageByName("data/images/app_icon.png", false);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetWidth(), 64);

        // The specimen against its golden picture, made with the package versions beside it.
        Lumo::MemoryImage specimen;
        specimen.CreateEmpty(800, 600);
        std::fill(specimen.GetBits(), specimen.GetBits() + 800 * 600, 0xFF4A3728u);
        specimen.MarkBitsChanged();
        DrawSpecimen(specimen);
        const std::string golden = std::string(HARVORA_TEST_FIXTURES) + "/content/frontend_specimen.png";
        const std::string versions_file = std::string(HARVORA_TEST_FIXTURES) + "/content/frontend_specimen_versions.txt";
        const std::string versions = test_support::content_version_lines(temp_);
        const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") {
            tovek::create_file_directories(golden);
            ASSERT_TRUE(Lumo::WritePngImage(golden, 800, 600, specimen.GetBits()));
            ASSERT_TRUE(platform::write_file_atomic(versions_file, versions));
        }
        const std::string mismatch = test_support::missing_version_lines(versions_file, versions);
        if (mismatch.empty()) {
            const auto expected = Lumo::LoadPngImage(golden);
            ASSERT_NE(expected, nullptr) << golden;
            ASSERT_EQ(expected->GetWidth(), 800);
            ASSERT_EQ(expected->GetHeight(), 600);
            int differing = 0;
            for (int i = 0; i < 800 * 600; ++i) differing += expected->GetBits()[i] != specimen.GetBits()[i];
            EXPECT_EQ(differing, 0) << "pixels differ from " << golden;
        } else {
            std::cout << "The specimen comparison is skipped: other versions than recorded in " << versions_file
                      << ":\n" << mismatch << std::endl;
        }

        release_skin();
        release_common_skin();
    }
    Lumo::SetAppMedia(nullptr);
    platform::set_current_directory(working_folder_);
    EXPECT_TRUE(FolderBytes(game_) == before_) << "the game folder changed";
}

}  // namespace
