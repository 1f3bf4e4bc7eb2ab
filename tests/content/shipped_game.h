#pragma once
// The content as the game meets it: the built game folder copied into a temporary folder (the
// build's own files and the program left out), and the in-house application started in the
// copy, headless, from the shipped configuration, with the skins made from the shipped lists
// and texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "foundation/path.h"
#include "framework/media/AppMediaServices.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tandry/base/startup_settings.h"
#include "tandry/base/writable_copy.h"
#include "tandry/skin/skin.h"
#include "tests/game/screens/built_game_folder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/app_test_support.h"

namespace content_test {

namespace fs = std::filesystem;

inline std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file of the folder (relative path) with its bytes.
inline std::map<std::string, std::string> FolderFiles(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = FileBytes(entry.path());
    return files;
}

class ShippedGame : public ::testing::Test {
protected:
    explicit ShippedGame(const char* name)
        : temp_(name),
          env_({{"XDG_CONFIG_HOME", temp_.make_folder("config")},
                {"XDG_DATA_HOME", temp_.make_folder("data")},
                {"XDG_RUNTIME_DIR", temp_.make_folder("run")}}),
          working_folder_(platform::current_directory()) {}
    void SetUp() override {
        platform::stop_video();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
        tovek::tandry::set_writable_root(temp_.make_folder("writable"));
        // The game's files only: the game folder is also the game library's build folder,
        // whose objects and program are hundreds of megabytes.
        fs::create_directories(game_);
        game_screens_test::copy_built_game_folder(game_.string());
    }
    // After the application is gone.
    void TearDown() override {
        platform::stop_video();
        platform::set_current_directory(working_folder_);
    }

    // Starts the application in the copy at 800 x 600 without 3-D, as the game does: the XML
    // archive mapped first (the property managers opened at the start read their files), the
    // shipped configuration beside the program; then the main and common skins of "en".
    void StartApp(Lumo::MediaServices& media, tandry_test::ScreensApp& app, const char* product) {
        app.commandLineParsed = true;
        app.want3D = false;
        app.width = 800;
        app.height = 600;
        app.productName = product;
        app.changeDirTo = game_.string();
        app.set_language_properties_path("xml/properties_en.xml");
        ASSERT_TRUE(media.AddArchive((game_ / "xml.pak").string()));
        const std::string copy = tovek::tandry::writable_copy_path(app.app_config_path());
        tovek::create_file_directories(copy);
        ASSERT_TRUE(platform::write_file_atomic(copy, FileBytes(game_ / "config/config.cfg.xml")));
        app.Initialize();
        ASSERT_TRUE(app.initialized);
        tovek::tandry::set_language("en");
        tovek::tandry::set_resource_list("xml/resource.xml");
        tovek::tandry::set_skin_file("xml/en/skin_en.xml");
        tovek::tandry::set_common_skin_file("xml/common_skin.xml");
        tovek::tandry::set_text_file("xml/en/en.xml");
        tovek::tandry::create_skin(app.resource_manager());
        tovek::tandry::create_common_skin(app.resource_manager());
    }

    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_;
    test_support::ScopedEnv env_;
    std::string working_folder_;
    fs::path game_ = fs::path(temp_.path()) / "game";
};

}  // namespace content_test
