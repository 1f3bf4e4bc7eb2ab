// A demo the program recorded, kept in tests/fixtures/game/demos: the first steps of the
// adventure from the first start (logos and loading skipped, a first profile, the comics,
// Meadowbrook's farmer, a camomile bought, a while of the first farm day worked by the farm
// day's moves) and the way out through the game menu and the main menu, which saves the game.
// Played back by the program (-play) in whatever build runs the tests, the sanitizers' or
// Release, it leaves the files and the last frame its recording left, as written beside it; and
// the same moves recorded here (-record) make the same demo, byte for byte, so a demo this
// build records plays back alike in the other builds too.
//
// HARVORA_UPDATE_GOLDEN=1 records the demo and its outcome anew (a change of what the moves
// meet, of the demo's records or of the program's version calls for it; say why).
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "framework/media/AppMediaServices.h"
#include "game/app/entry.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/main_menu_screen.h"
#include "platform/files.h"
#include "platform/virtual_keys.h"
#include "tests/game/screens/built_game_folder.h"
#include "tests/game/screens/scripted_player.h"
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/fresh_library_state.h"

namespace {

using namespace tovek::harvora;
using namespace scripted_play;

// Updates of the farm day the moves work before they leave it.
constexpr int farm_updates = 1200;

std::string fixture(const std::string& extension, const std::string& name = "first_steps") {
    return std::string(HARVORA_TEST_FIXTURES) + "/game/demos/" + name + extension;
}

// The outcome as text: the updates, the last frame's checksum and every file the run left
// with its size and CRC-32, but those that differ between a recording and its playback by
// design and the sound cache's, which hold the modification times of the game folder's copy.
std::string outcome_text(const test_support::DemoOutcome& outcome) {
    std::ostringstream text;
    text << "updates " << outcome.updates << "\n";
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", test_support::FrameChecksum(outcome.lastFrame));
    text << "last frame " << outcome.lastFrameWidth << "x" << outcome.lastFrameHeight << " " << checksum << "\n";
    for (const auto& [path, bytes] : outcome.files) {
        if (differs_by_design(path) || path.find("/cached/") != std::string::npos)
            continue;
        const auto crc = static_cast<unsigned>(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        std::snprintf(checksum, sizeof checksum, "%08x", crc);
        text << "file " << path << " " << bytes.size() << " " << checksum << "\n";
    }
    return text.str();
}

class demo_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        game_screens_test::copy_built_game_folder(game_folder_.path());
        Lumo::SetAppMedia(&media_);
    }
    void TearDown() override {
        Lumo::SetAppMedia(nullptr);
        tovek::set_module_path("");
    }

    RunSettings run_settings() const {
        RunSettings settings;
        settings.game_folder = game_folder_.path();
        settings.user_folders = user_folders_;
        return settings;
    }
    EntrySettings entry_settings() const {
        EntrySettings settings;
        settings.program_folder = game_folder_.path();
        return settings;
    }
    // The user folders as a first start finds them: empty.
    void fresh_user_folders() {
        for (const auto& entry : std::filesystem::directory_iterator(user_folders_))
            std::filesystem::remove_all(entry.path());
    }

    // The moves of the kept demo, recorded into `demo`.
    test_support::DemoOutcome record(const std::string& demo) {
        // The run's own state, as a new process finds it.
        const tandry_test::FreshLibraryState run_state;
        GameEntry entry(entry_settings());
        Player player(entry);
        FirstRunNotes notes;
        FarmDay day(player, notes);
        skip_logos_and_loading(player);
        player.when(
            "new profile", [&] { return player.settled<NewUserScreen>() != nullptr; },
            [&] {
                for (const char c : std::string("ANN"))
                    player.press(static_cast<std::uint8_t>(c), c);
                player.press(platform::vk::Return);
            });
        start_adventure(player, notes.greeted);
        player.when(
            "comics", [&] { return player.settled<ComicsScreen>() != nullptr; },
            [&] { player.click_centre(player.settled<ComicsScreen>()->ok_button()); });
        player.when(
            "town 1", [&] { return player.settled<GlobalMapScreen>() != nullptr; },
            [&] { player.click_centre(*player.settled<GlobalMapScreen>()->town_buttons()[0]->button); });
        player.when(
            "the farmer",
            [&] {
                auto* town = player.settled<TownScreen>();
                return town && town->large_holder() && town->large_holder()->is_fully_shown();
            },
            [&] { player.click_centre(*player.settled<TownScreen>()->large_holder()); });
        answer_the_dialogue(player, "Gladly!");
        player.when(
            "the farm button", [&] { return player.settled<TownScreen>() != nullptr; },
            [&] { player.click_centre(player.settled<TownScreen>()->to_zeda()); });
        buy_a_camomile(player);
        start_the_day(player, "start the day");
        int day_began = -1;
        player.add("a while of the day", [&] {
            if (day_began < 0 && player.on_top<GameScreen>())
                day_began = player.update();
            day.step();
            return day_began >= 0 && player.update() - day_began >= farm_updates;
        });
        player.when(
            "game menu", [&] { return player.settled<GameScreen>() != nullptr; },
            [&] { player.press(platform::vk::Escape); });
        player.when(
            "exit to the main menu", [&] { return player.settled<GameMenuScreen>() != nullptr; },
            [&] { player.click_centre(player.settled<GameMenuScreen>()->exit_button()); });
        player.when(
            "exit the program",
            [&] {
                return player.settled<MainMenuScreen>() != nullptr &&
                       player.app().zeda_screen_system().stack().size() == 1;
            },
            [&] { player.click_centre(player.settled<MainMenuScreen>()->exit_button()); });

        test_support::DemoOutcome recorded = run_scripted(player, entry, run_settings(), demo);
        EXPECT_EQ(player.stuck(), "") << "moves done: " << ::testing::PrintToString(player.done());
        EXPECT_TRUE(player.finished());
        EXPECT_FALSE(entry.failed());
        return recorded;
    }

    // The kept demo played back on fresh folders, for at most `max_updates` updates, the frame
    // drawn every `frame_every` updates (and once more at the end).
    test_support::DemoOutcome play(const std::string& demo, int max_updates = RunSettings().max_updates,
                                   int frame_every = RunSettings().frame_every) {
        fresh_user_folders();
        test_support::DemoOutcome played;
        {
            const tandry_test::FreshLibraryState run_state;
            GameEntry entry(entry_settings());
            RunSettings settings = run_settings();
            settings.max_updates = max_updates;
            settings.frame_every = frame_every;
            played = replay_scripted(entry, settings, demo);
            EXPECT_FALSE(entry.failed());
        }
        return played;
    }

    test_support::TempFolder game_folder_{"harvora-demo-fixture-game"};
    test_support::TempFolder work_{"harvora-demo-fixture"};
    std::string user_folders_ = work_.make_folder("user");
    Lumo::MediaServices media_;
};

TEST_F(demo_fixture, TheKeptDemoPlaysBackToItsOutcomeAndTheSameMovesRecordItAgain) {
    const test_support::DemoOutcome recorded = record(work_.file("first_steps.dmo"));
    ASSERT_FALSE(recorded.stalled);
    ASSERT_FALSE(recorded.lastFrame.empty());
    const std::string recorded_demo = work_.read("first_steps.dmo");
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(platform::write_file_atomic(fixture(".dmo"), recorded_demo));
        ASSERT_TRUE(platform::write_file_atomic(fixture(".txt"), outcome_text(recorded)));
        std::filesystem::remove(fixture(".dmo.bak"));
        std::filesystem::remove(fixture(".txt.bak"));
    }
    const std::string kept_demo = work_.read(fixture(".dmo"));
    const std::string kept_outcome = work_.read(fixture(".txt"));
    ASSERT_FALSE(kept_demo.empty()) << fixture(".dmo") << " (HARVORA_UPDATE_GOLDEN=1 records it)";
    EXPECT_EQ(outcome_text(recorded), kept_outcome) << "the moves met another game than the kept demo's";
    EXPECT_TRUE(recorded_demo == kept_demo) << "the moves recorded another demo: " << recorded_demo.size()
                                            << " bytes, kept " << kept_demo.size();

    // The kept demo played back on fresh folders.
    const test_support::DemoOutcome played = play(fixture(".dmo"));
    EXPECT_FALSE(played.stalled);
    EXPECT_EQ(outcome_text(played), kept_outcome);
    EXPECT_EQ(file_differences(played.files, recorded.files), "");
}

// A demo the program recorded while a player played through its window (scripts/play_window.py
// record, which keeps it): from the first start through the four towns' tasks to the win, and
// out.
// Played back headless on fresh folders, it leaves the saves, the high scores and the last frame
// written beside it. HARVORA_UPDATE_GOLDEN=1 writes that outcome anew from the playback (the
// script does so when it keeps a new recording; it has already checked that the playback leaves
// the files the window's run left).
class window_play_demo : public demo_fixture {};

TEST_F(window_play_demo, TheKeptWindowPlayPlaysBackToItsOutcome) {
    const std::string demo = fixture(".dmo", "window_play");
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo << " (scripts/play_window.py record --keep records it)";
    // Several farm days: far more updates than a scripted run's cap, and the demo, not the cap,
    // ends the playback (the way out closes the program).
    constexpr int window_play_limit = 200000;
    // A frame every hundredth update only: drawing every tenth took two thirds of the playback's
    // time under the sanitizers, and what the play leaves does not hang on drawing (the frames
    // themselves are compared by the screens' and the adventure's golden tests). The last
    // frame's animations (the menu's windmill, a button's glow) go on as frames are drawn, so its
    // checksum holds for this pace of drawing.
    constexpr int window_play_frame_every = 100;
    const test_support::DemoOutcome played = play(demo, window_play_limit, window_play_frame_every);
    ASSERT_FALSE(played.stalled);
    ASSERT_LT(played.updates, window_play_limit) << "the playback was cut short";
    ASSERT_FALSE(played.lastFrame.empty());
    const std::string outcome = outcome_text(played);
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(platform::write_file_atomic(fixture(".txt", "window_play"), outcome));
        std::filesystem::remove(fixture(".txt.bak", "window_play"));
    }
    EXPECT_EQ(outcome, work_.read(fixture(".txt", "window_play")))
        << "the kept window play went another way (re-record it: scripts/play_window.py --help)";

    // What a player's run leaves: the profile's saved game and its record, the list of
    // profiles, and the high scores, the player among them.
    const std::string profiles = "data/Tovek/Harvora/sample/profiles/";
    for (const std::string file : {"0/adventure.game", "0/user.dat", "users.id", "adventure.hs"})
        EXPECT_TRUE(played.files.count(profiles + file)) << "the playback left no " << profiles + file;
}

}  // namespace
