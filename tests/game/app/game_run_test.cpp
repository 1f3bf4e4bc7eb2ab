// A whole headless run of the game, recorded as a demo: every start-up step, the custom cursor
// drawn at the mouse, the menu music heard, the shutdown, and files written only under the
// run's own per-user folders while the game folder stays as it was. The run needs a process of
// its own: the per-user folders are found once per process.
#include "game/app/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "foundation/path.h"
#include "framework/media/AppMediaServices.h"
#include "game/app/registry.h"
#include "game/demo/DemoScreen.h"
#include "game/shell/app.h"
#include "game/world/game_starter.h"
#include "platform/audio_output.h"
#include "platform/video.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::harvora;

TEST(GameRun, AHeadlessRunFromStartToCloseWritesOnlyUnderItsOwnFolders) {
    game_app_test::GameFolder game;
    // The configuration beside the program, as the game folder ships it.
    game.write("config/config.cfg.xml", "<root><app dt=\"0.01\" use_visual_property_holders=\"false\"/>"
                                        "<debug show_load_progress=\"true\" cheats_enabled=\"false\"/></root>");
    game.write("config/config_user.cfg.xml", "<root><options acceleration=\"false\" custom_cursor=\"true\" "
                                             "full_screen=\"false\" music_volume=\"50\" sound_volume=\"80\"/></root>");
    const auto game_before = game.snapshot();
    tovek::set_module_path(game.path() + "/harvora");
    test_support::TempFolder demo_folder("harvora-game-run");

    Lumo::MediaServices media;
    Lumo::SetAppMedia(&media);
    platform::headless::set_audio_device_available(true);

    std::vector<std::string> steps;
    EntrySettings entry_settings;
    entry_settings.program_folder = game.path();
    entry_settings.first_screen = [](App& app) -> std::unique_ptr<tovek::tandry::BasicScreen> {
        return std::make_unique<DemoScreen>(app);
    };
    entry_settings.on_step = [&](std::string_view step) { steps.emplace_back(step); };
    GameEntry entry(std::move(entry_settings));

    test_support::DemoRunSettings run_settings;
    run_settings.start = [&](Lumo::LumoAppBase& app) {
        game_app_test::prepare_app(static_cast<App&>(app));
        entry.start(static_cast<App&>(app));
    };
    bool adventure_starter = false;
    run_settings.finish = [&](Lumo::LumoAppBase& app) {
        adventure_starter = create_game_starter("adventure") != nullptr;
        entry.shut_down(static_cast<App&>(app));
    };
    std::vector<std::int16_t> heard;
    bool music_playing = false;
    test_support::DemoScript script;
    script.endUpdate = 160;
    script.input = [&](Lumo::LumoAppBase& app, int update) {
        if (update == 20) test_support::MoveMouse(app, 400, 300);
        if (update == 40) platform::headless::take_captured_audio();
        if (update == 140) {
            heard = platform::headless::take_captured_audio();
            music_playing = static_cast<App&>(app).music_player().is_playing();
        }
    };
    const test_support::DemoOutcome outcome = test_support::RecordDemoRun(
        [&](test_support::DemoRunObserver& observer) -> std::unique_ptr<Lumo::LumoAppBase> {
            auto app = std::make_unique<test_support::DemoRunApp<App>>(game.path());
            app->observer = &observer;
            return app;
        },
        script, run_settings, demo_folder.file("run.dmo"));
    Lumo::SetAppMedia(nullptr);
    tovek::set_module_path("");

    EXPECT_FALSE(entry.failed());
    EXPECT_EQ(steps, (std::vector<std::string>{"initialize", "icon", "data_folder", "path_postfix",
                                               "stale_temporaries", "properties", "skins", "options", "title",
                                               "session", "first_screen", "menu_music",
                                               "skin_caches", "screens", "full_screen",
                                               "high_scores", "play_url", "session_end"}));
    EXPECT_GE(outcome.updates, 160);
    EXPECT_TRUE(adventure_starter) << "the entry registered the game's starters";
    for (const SavedClass& saved : saved_classes()) {
        const std::string key = saved.key;
        if (key == "class tovek::harvora::Vegetation" || key == "class tovek::harvora::Product") continue;
        EXPECT_NE(tovek::find_factory(key), nullptr) << key << " is linked into the program";
    }

    // The custom cursor's "normal" picture (red, hot spot 0; 0) lies at the mouse, over the scene.
    ASSERT_EQ(outcome.lastFrameWidth, 800);
    ASSERT_EQ(outcome.lastFrame.size(), 800u * 600u);
    EXPECT_EQ(outcome.lastFrame[300 * 800 + 400], 0xFF0000u);
    EXPECT_EQ(outcome.lastFrame[307 * 800 + 407], 0xFF0000u);
    EXPECT_NE(outcome.lastFrame[300 * 800 + 409], 0xFF0000u);

    EXPECT_TRUE(music_playing);
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](std::int16_t sample) { return sample != 0; }))
        << "the menu music was heard (" << heard.size() << " samples)";

    // Only the run's own folders were written: its configuration and data folders, nothing in
    // the game folder.
    EXPECT_EQ(game.snapshot(), game_before);
    bool user_configuration = false;
    for (const auto& [path, bytes] : outcome.files) {
        EXPECT_TRUE(path.rfind("config/", 0) == 0 || path.rfind("data/", 0) == 0) << path;
        if (path == "data/Tovek/Harvora/test_pub/config/config_user.cfg.xml") {
            user_configuration = true;
            EXPECT_NE(bytes.find("full_screen=\"0\""), std::string::npos) << "windowed at exit: " << bytes;
        }
    }
    EXPECT_TRUE(user_configuration) << "the options are kept in the user's configuration";
}

}  // namespace
