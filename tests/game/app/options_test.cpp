// The player's options: their defaults in a user configuration without them, and what
// apply_options changes (volumes, the screen mode with its 3-D choice, the custom cursor).
#include "game/base/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tandry/config/config_store.h"
#include "tests/game/app/game_app_test_support.h"

namespace {

using namespace tovek::harvora;

// Filled by position in the override below, so the fields must keep the parameter order of
// ChangeScreenMode. Three bools in another order would still compile and record the wrong values.
struct ModeChange {
    bool windowed;
    bool use_3d;
    bool force;
};

// Notes each request and then passes it on, so a test can check both the arguments it was called
// with and the state App ends up in.
class ModeRecordingApp : public App {
public:
    using App::App;
    void ChangeScreenMode(bool to_windowed, bool use_3d, bool force) override {
        changes.push_back({to_windowed, use_3d, force});
        App::ChangeScreenMode(to_windowed, use_3d, force);
    }
    std::vector<ModeChange> changes;
};

class OptionsTest : public game_app_test::GameAppFixture {};

TEST_F(OptionsTest, OptionsMissingFromTheUserConfigurationComeWithTheirDefaults) {
    App& app = start_app();
    // The load has to come before load_values, so that the values are taken from a configuration
    // without the options and not from what start_app left behind.
    tovek::tandry::user_config().load(app.user_config_path() + ".none");
    tovek::tandry::user_config().load_values();
    EXPECT_EQ(music_volume_option(), 50);
    EXPECT_EQ(sound_volume_option(), 100);
    EXPECT_TRUE(full_screen_option());
    EXPECT_TRUE(acceleration_option());
    EXPECT_TRUE(custom_cursor_option());
    EXPECT_TRUE(game_warnings_enabled());
    EXPECT_FALSE(cheats_enabled());
    // The getters could answer with a default that is stored nowhere. Searching the text shows
    // that the six keys also reach what would be written out.
    const std::string text = tovek::tandry::user_config().to_text();
    for (const char* key : {"music_volume", "sound_volume", "full_screen", "acceleration", "custom_cursor", "game_warnings"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " is written into the configuration";
}

// A new player's options come from the game folder's first-run file, also when the program
// stands elsewhere (an installed one in <prefix>/bin, its game folder in <prefix>/share): the
// installed program and the build's start alike.
TEST_F(OptionsTest, ANewPlayerTakesTheGameFoldersFirstRunOptions) {
    // Full screen is on by default, so the pass with false is the one that proves the first-run
    // file was read.
    for (const bool full_screen : {false, true}) {
        SCOPED_TRACE(full_screen);
        // Without the wipe, options left by the first pass could count as the player's own in the
        // second, and the first-run file would not decide.
        game_app_test::SandboxEnvironment::wipe();
        game_.write("config/config.cfg.xml", "<root><app dt=\"0.01\"/><debug show_load_progress=\"true\"/></root>");
        game_.write("config/config_user.cfg.xml", std::string("<root><options full_screen=\"") +
                                                       (full_screen ? "true" : "false") +
                                                       "\" acceleration=\"false\"/></root>");
        auto app = std::make_unique<App>(game_.path());
        game_app_test::prepare_app(*app);
        // rfind with start position 0 can only match at the beginning, so a result of 0 means that
        // the path starts with the game folder.
        EXPECT_EQ(app->second_user_config_path().rfind(game_.path(), 0), 0u) << app->second_user_config_path();
        EXPECT_EQ(app->app_config_path().rfind(game_.path(), 0), 0u) << app->app_config_path();
        ASSERT_FALSE(platform::exists(app->user_config_path())) << "a new player has no options of his own";
        app->Initialize();
        EXPECT_EQ(full_screen_option(), full_screen);
        // The app goes before the working folder is set back, so nothing it does to the current
        // directory, even while closing, carries over into the next pass.
        app.reset();
        platform::set_current_directory(working_folder_);
    }
}

TEST_F(OptionsTest, SettersStoreTheOptions) {
    start_app();
    // 12 and 34 differ from each other and from the defaults 50 and 100, so neither swapped
    // volumes nor an ignored setter could pass.
    set_music_volume_option(12);
    set_sound_volume_option(34);
    set_full_screen_option(true);
    set_acceleration_option(false);
    set_custom_cursor_option(false);
    set_game_warnings_option(false);
    EXPECT_EQ(music_volume_option(), 12);
    EXPECT_EQ(sound_volume_option(), 34);
    EXPECT_TRUE(full_screen_option());
    EXPECT_FALSE(acceleration_option());
    EXPECT_FALSE(custom_cursor_option());
    EXPECT_FALSE(game_warnings_enabled());
}

TEST_F(OptionsTest, ApplyingSetsTheVolumesTheScreenModeAndTheCursor) {
    // The third row is the one that holds full_screen and acceleration apart. With the two
    // swapped, the first two rows would still pass, but the third would give windowed false where
    // true is expected.
    const struct {
        bool full_screen;
        bool acceleration;
        bool custom_cursor;
    } cases[] = {{false, false, true}, {true, true, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.full_screen << c.acceleration << c.custom_cursor);
        auto app = std::make_unique<ModeRecordingApp>(game_.path());
        game_app_test::prepare_app(*app);
        game_app_test::write_configuration(*app);
        app->Initialize();
        set_music_volume_option(30);
        set_sound_volume_option(60);
        set_full_screen_option(c.full_screen);
        set_acceleration_option(c.acceleration);
        set_custom_cursor_option(c.custom_cursor);
        // Drops whatever Initialize requested, so that the count below covers apply_options alone.
        app->changes.clear();

        apply_options(*app);
        // The options are whole percentages while the app works with fractions: 30 becomes 0.30
        // and 60 becomes 0.60.
        EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.30);
        EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.60);
        // Must stop the test on failure, because the next lines index the first element.
        ASSERT_EQ(app->changes.size(), 1u);
        EXPECT_EQ(app->changes[0].windowed, !c.full_screen);
        EXPECT_EQ(app->changes[0].use_3d, c.acceleration);
        EXPECT_FALSE(app->changes[0].force);
        // Checks App's own state, which changes only because the recorder forwards the call.
        EXPECT_EQ(app->windowed, !c.full_screen);
        EXPECT_EQ(app->cursor_manager().enabled(), c.custom_cursor);
        app.reset();
        platform::set_current_directory(working_folder_);
    }
}

}  // namespace
