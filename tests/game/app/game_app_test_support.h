#pragma once
// Shared by the tests of the game application: a sandbox for the per-user folders of the whole
// test program (the in-house path manager and the framework keep the first per-user root they
// find for the process), a small game folder written by the test, and a fixture that starts
// the game's application on it, headless, with the media services installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/path.h"
#include "foundation/stream_operators.h"
#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/media/AppMediaServices.h"
#include "game/shell/app.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tandry/base/path_manager.h"
#include "tandry/base/writable_copy.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/root_control.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"

namespace game_app_test {

// The per-user folders of the test program: a temporary folder for the whole run.
class SandboxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<test_support::TempFolder>("harvora-game-app");
        ::setenv("XDG_DATA_HOME", folder_->make_folder("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder_->make_folder("config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder_->make_folder("run").c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

    // Empties the per-user folders (what an earlier test left).
    static void wipe() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* folder = std::getenv(name);
            if (folder == nullptr) continue;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                std::filesystem::remove_all(entry.path(), error);
        }
        platform::forget_resolved_paths();
    }

private:
    std::unique_ptr<test_support::TempFolder> folder_;
};

inline std::string int32(std::int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}
inline std::string text(const std::string& value) { return int32(static_cast<std::int32_t>(value.size())) + value; }
// The object-stream header every save file starts with.
inline std::string stream_header() { return std::string("tovek::io::Stream") + int32(2); }

// A picture of one colour.
inline displaytest::Picture solid(int width, int height, std::uint32_t argb) {
    displaytest::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.argb.assign(static_cast<std::size_t>(width) * height, argb);
    return picture;
}

// The cursor kinds' names with the colour of each one's picture.
struct CursorPicture {
    const char* name;
    std::uint32_t argb;
};
inline const std::vector<CursorPicture>& cursor_pictures() {
    static const std::vector<CursorPicture> pictures = {
        {"normal", 0xFFFF0000u},        {"gather_product", 0xFF00FF00u}, {"select", 0xFF0000FFu},
        {"select_helper", 0xFFFFFF00u}, {"pour", 0xFF00FFFFu},           {"attack", 0xFFFF00FFu},
        {"buy", 0xFF808080u},           {"sell", 0xFF804000u},           {"talk", 0xFF008040u},
        {"hoe", 0xFF102030u},
    };
    return pictures;
}

// A small game folder: the installation file, the selection files, a skin with its texts, the
// resource list, the property files (with the cursors' hot spots), the default scores, the
// cursor pictures (8 x 8, one colour each), the window icon and a menu play list of one tune.
class GameFolder {
public:
    explicit GameFolder(const char* publisher = "test_pub") {
        temp_.write("play.url", "[InternetShortcut]\r\nURL=\r\n");
        temp_.write("xml/language_id.xml", "<language lang=\"en\"/>");
        temp_.write("xml/publisher.xml", std::string("<path folder=\"") + publisher + "\"/>");
        temp_.write("xml/en/skin_en.xml", "<root><menu place=\"1; 2\"/></root>");
        temp_.write("xml/en/en.xml", "<root><app title=\"Harvora test\"/><delimiter text=\", \"/></root>");
        temp_.write("xml/resource.xml",
                    "<ResourceManifest><Resources id=\"Common\"><SetDefaults path=\"data\" idprefix=\"\"/>"
                    "</Resources></ResourceManifest>");
        temp_.write("xml/common_skin.xml", "<root/>");
        temp_.write("xml/properties.xml", "<root/>");
        temp_.write("xml/properties_en.xml",
                    "<root><cursors><pour offset=\"-2; -3\"/><normal offset=\"0; 0\"/></cursors>"
                    "<common gold_at_start=\"150\" vegetations_at_start=\"rose; tulip\" water_at_start=\"7\"/>"
                    "</root>");
        temp_.write("xml/en/default_scores_en.xml",
                    "<root><scores><adventure><e name=\"Bo\" days=\"9\" money=\"100\"/>"
                    "<e name=\"Al\" days=\"7\" money=\"50\"/></adventure></scores></root>");
        for (const CursorPicture& cursor : cursor_pictures())
            write_png(std::string("data/cursors/") + cursor.name + ".png", solid(8, 8, cursor.argb));
        write_png("data/images/app_icon.png", solid(4, 2, 0xFF336699u));
        temp_.write("data/music/tune.mod", testaudio::TinyMod());
        temp_.write("data/music/menu_list.txt", "data/music/tune.mod\r\n");
    }

    const std::string& path() const { return temp_.path(); }
    std::string file(const std::string& relative) const { return temp_.file(relative); }
    std::string write(const std::string& relative, const std::string& bytes) const { return temp_.write(relative, bytes); }
    bool exists(const std::string& relative) const { return temp_.exists(relative); }
    // Writes a PNG picture, making its folders.
    void write_png(const std::string& relative, const displaytest::Picture& picture) const {
        std::filesystem::create_directories(std::filesystem::path(temp_.file(relative)).parent_path());
        displaytest::WritePng(temp_.file(relative), picture);
        platform::forget_resolved_paths();
    }
    void remove(const std::string& relative) const { std::filesystem::remove(temp_.file(relative)); }

    // Every file of the folder with its bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.path())) {
            if (entry.is_regular_file()) files[entry.path().string()] = temp_.read(entry.path().string());
        }
        return files;
    }

private:
    test_support::TempFolder temp_{"harvora-game-folder"};
};

// The application's configuration for the tests: the in-house step of 10 ms, the logo screens
// off, and the user's options (windowed, custom cursor on unless told).
inline void write_configuration(tovek::harvora::App& app, bool custom_cursor = true, bool full_screen = false) {
    const std::string app_copy = tovek::tandry::writable_copy_path(app.app_config_path());
    tovek::create_file_directories(app_copy);
    platform::write_file_atomic(app_copy, "<root><app dt=\"0.01\"/><debug show_load_progress=\"true\"/></root>");
    const std::string user = app.user_config_path();
    tovek::create_file_directories(user);
    platform::write_file_atomic(user, std::string("<root><options custom_cursor=\"") + (custom_cursor ? "true" : "false") +
                                          "\" full_screen=\"" + (full_screen ? "true" : "false") +
                                          "\" acceleration=\"false\" music_volume=\"40\" sound_volume=\"70\"/></root>");
}

// Prepares a made application for a headless test run: no command line, no 3-D, shown unscaled.
inline void prepare_app(tovek::harvora::App& app) {
    app.commandLineParsed = true;
    app.want3D = false;
}

// A screen over the whole drawing area in one colour; it pops itself after `updates`
// calculations when asked to.
class FillScreen : public tovek::tandry::BasicScreen {
public:
    FillScreen(tovek::harvora::App& app, std::uint32_t argb, int updates = -1)
        : BasicScreen(&app.zeda_screen_system(), std::string()), argb_(argb), updates_left_(updates) {
        control()->set_position(tovek::math::Point2I(0, 0));
        control()->set_dimensions(tovek::math::Dimensions2I(app.width, app.height));
    }
    void on_draw(Lumo::Graphics& graphics) override {
        graphics.SetColor(Lumo::Color(argb_));
        graphics.FillRect(0, 0, control()->dimensions().width, control()->dimensions().height);
    }
    void on_calculate() override {
        BasicScreen::on_calculate();
        ++calculations;
        if (updates_left_ > 0 && --updates_left_ == 0) screen_system()->pop_screen();
    }
    int calculations = 0;

private:
    std::uint32_t argb_;
    int updates_left_;
};

// Runs a test with the headless window system, the media services, a manual clock and empty
// per-user folders; the working folder is put back afterwards.
class GameAppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SandboxEnvironment::wipe();
        platform::stop_video();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
        Lumo::SetAppMedia(&media_);
    }
    void TearDown() override {
        app_.reset();
        Lumo::SetAppMedia(nullptr);
        platform::stop_video();
        platform::set_current_directory(working_folder_);
    }

    // Makes and starts the game's application on the game folder (its Initialize only).
    tovek::harvora::App& start_app(bool custom_cursor = true) {
        app_ = std::make_unique<tovek::harvora::App>(game_.path());
        prepare_app(*app_);
        write_configuration(*app_, custom_cursor);
        app_->Initialize();
        return *app_;
    }

    GameFolder game_;
    Lumo::MediaServices media_;
    std::string working_folder_ = platform::current_directory();
    platform::ManualClock clock_{9'000'000'000};
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<tovek::harvora::App> app_;
};

}  // namespace game_app_test
