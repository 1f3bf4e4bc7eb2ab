#pragma once
// The game's screens on the sample content: the built game folder is copied into a temporary
// folder, and the game's application is started on the copy as the program starts it (the
// entry's start-up: property files, skins, options, session), headless, on a manual clock,
// with the resource group "Common" loaded and jobs run on the main thread. The test then
// pushes its screens on the application's screen system and steps it update by update.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/game_random.h"
#include "foundation/path.h"
#include "framework/base/AppDataFolders.h"
#include "framework/media/AppMediaServices.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/app.h"
#include "game/app/entry.h"
#include "game/app/resource_cache.h"
#include "game/app/session.h"
#include "game/app/user_list.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/presentation.h"
#include "platform/video.h"
#include "platform/window_messages.h"
#include "tandry/app/process_state.h"
#include "tandry/base/writable_copy.h"
#include "tandry/screens/screen_system.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"

namespace screens_test {

namespace fs = std::filesystem;

// The per-user folders of the whole test program.
inline ::testing::Environment* const sandbox = ::testing::AddGlobalTestEnvironment(new game_app_test::SandboxEnvironment);

class ShippedGameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        game_app_test::SandboxEnvironment::wipe();
        platform::stop_video();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
        Lumo::SetAppMedia(&media_);
        fs::copy(HARVORA_GAME_FOLDER, game_, fs::copy_options::recursive);
        fs::remove(game_ / "harvora");
        tovek::game_random().seed(7);
        tovek::harvora::ResourceManager::set_instance(std::make_shared<tovek::harvora::ResourceManager>());
        start();
    }
    void TearDown() override {
        stop();
        tovek::tandry::reset_process_state_for_tests();
        tovek::harvora::ResourceManager::set_instance(nullptr);
        Lumo::SetAppMedia(nullptr);
        platform::stop_video();
        platform::set_current_directory(working_folder_);
    }

    // The configuration of the run: the update step of 10 ms, no logo and loading screens.
    void write_configuration() {
        const std::string app_copy = tovek::tandry::writable_copy_path(app_->app_config_path());
        tovek::create_file_directories(app_copy);
        platform::write_file_atomic(app_copy, "<root><app dt=\"0.01\" use_visual_property_holders=\"false\"/>"
                                              "<debug show_load_progress=\"false\"/></root>");
        const std::string user = app_->user_config_path();
        tovek::create_file_directories(user);
        platform::write_file_atomic(user, "<root><options custom_cursor=\"false\" full_screen=\"false\" "
                                          "acceleration=\"false\" music_volume=\"40\" sound_volume=\"70\" "
                                          "game_warnings=\"true\"/></root>");
    }
    void start() {
        tovek::harvora::EntrySettings settings;
        settings.program_folder = game_.string();
        entry_ = std::make_unique<tovek::harvora::GameEntry>(std::move(settings));
        app_ = std::make_unique<tovek::harvora::App>(game_.string());
        game_app_test::prepare_app(*app_);
        app_->set_jobs_on_main_thread(true);
        write_configuration();
        entry_->start(*app_);
        ASSERT_NE(entry_->session(), nullptr);
    }
    void stop() {
        if (!app_) return;
        entry_->shut_down(*app_);
        entry_.reset();
        app_.reset();
    }
    // A second start on the same per-user folders, as the next run of the program.
    void restart() {
        stop();
        start();
    }

    tovek::harvora::App& app() { return *app_; }
    tovek::harvora::GameSession& session() { return *entry_->session(); }
    tovek::tandry::ScreenSystem& screens() { return app_->zeda_screen_system(); }
    tovek::harvora::UserList& users() { return session().users(); }

    // One update of the screens, the clock moved on by the step.
    void update(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock_.advance_ms(10);
            screens().calculate();
        }
    }
    void key(int virtual_key) {
        screens().process_message(platform::msg::KeyDown, virtual_key, 0);
        screens().process_message(platform::msg::KeyUp, virtual_key, 0);
    }
    // The whole widget tree drawn anew into the window, as presented.
    displaytest::Picture frame() {
        app_->widgetManager->MarkTreeDirty();
        app_->widgetManager->DrawWidgetTree();
        app_->RedrawScreen(nullptr);
        const std::optional<platform::Frame> shown = platform::last_presented_frame(app_->mainWindow);
        displaytest::Picture picture;
        if (!shown) return picture;
        picture.width = shown->width;
        picture.height = shown->height;
        picture.argb = shown->argb;
        return picture;
    }
    // The frame against tests/fixtures/game/screens/<name>.png.
    std::string golden(const std::string& name) {
        return displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/game/screens/" + name + ".png",
                                              frame());
    }

    Lumo::MediaServices media_;
    std::string working_folder_ = platform::current_directory();
    test_support::TempFolder temp_{"harvora-screens"};
    fs::path game_ = fs::path(temp_.path()) / "game";
    platform::ManualClock clock_{9'000'000'000};
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<tovek::harvora::GameEntry> entry_;
    std::unique_ptr<tovek::harvora::App> app_;
};

}  // namespace screens_test
