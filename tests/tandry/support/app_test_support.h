#pragma once
// Shared by the tests of the in-house application: a fixture with the headless window system,
// a manual clock, temporary user folders and writable root (the working folder is put back
// afterwards, and the library state is the case's own), the start of an application with a given
// configuration, and its skins; and an application of screens that runs until the test ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/path.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tandry/app/app.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"
#include "tandry/base/writable_copy.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace tandry_test {

// Its screen system is made when first asked for; it never asks to quit.
class ScreensApp : public tovek::tandry::App {
public:
    tovek::tandry::ScreenSystem* screen_system() override {
        if (!screens)
            screens = std::make_unique<tovek::tandry::ScreenSystem>(widgetManager.get(), resource_manager());
        return screens.get();
    }
    bool should_quit() override { return false; }
    std::unique_ptr<tovek::tandry::ScreenSystem> screens;
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture()
        : env_({{"XDG_CONFIG_HOME", temp_.make_folder("config")}, {"XDG_RUNTIME_DIR", temp_.make_folder("run")}}),
          root_(temp_.make_folder("writable")),
          working_folder_(platform::current_directory()) {}
    void SetUp() override {
        platform::stop_video();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
    }
    // After the application is gone.
    void TearDown() override {
        platform::stop_video();
        platform::set_current_directory(working_folder_);
    }

    // Starts the application at the size (320 x 240 unless told), shown unscaled (injected
    // points are drawing points), without 3-D, with the given attributes of "app" in its
    // configuration file.
    void start_app(tovek::tandry::App& app, const char* product, const std::string& app_attributes, int width = 320,
                   int height = 240) {
        app.commandLineParsed = true;
        app.want3D = false;
        app.width = width;
        app.height = height;
        app.productName = product;
        app.changeDirTo = temp_.path();
        const std::string copy = tovek::tandry::writable_copy_path(app.app_config_path());
        tovek::create_file_directories(copy);
        ASSERT_TRUE(platform::write_file_atomic(copy, "<root><app " + app_attributes + "/></root>"));
        app.Initialize();
        ASSERT_TRUE(app.initialized);
    }

    // Writes the main and common skins and the resource list into the application's folder and
    // makes both skins on its resource manager, for screens of the application's size.
    void make_skins(tovek::tandry::App& app, const std::string& skin_xml, const std::string& common_xml,
                    const std::string& manifest_xml) {
        temp_.write("skin.xml", skin_xml);
        temp_.write("common.xml", common_xml);
        temp_.write("resources.xml", manifest_xml);
        tovek::tandry::set_skin_file("skin.xml");
        tovek::tandry::set_common_skin_file("common.xml");
        tovek::tandry::set_resource_list("resources.xml");
        tovek::tandry::set_screen_dimensions(app.width, app.height);
        tovek::tandry::create_skin(app.resource_manager());
        tovek::tandry::create_common_skin(app.resource_manager());
    }
    // Releases both skins; before the application goes when the skins hold images it made.
    void release_skins() {
        tovek::tandry::release_skin();
        tovek::tandry::release_common_skin();
    }

    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_{"tandry-app"};
    test_support::ScopedEnv env_;
    ScopedWritableRoot root_;
    std::string working_folder_;
    platform::ManualClock clock_{7'000'000'000};
    platform::ScopedClock scoped_clock_{clock_};
};

}  // namespace tandry_test
