// The adventure played from the first start to the exit as a player would, with clicks and keys
// only, on the sample game, recorded as a demo: logos and loading skipped, a first profile, the
// map and its comics, Meadowbrook's farmer, the farm shop, a whole farm day, the day's end, the
// shop again and the way out through the game menu and the main menu. A second start on the
// first run's files continues the game where it was left and saves it again; the
// first run's demo, played back on the folders it started from, repeats its frames and files.
// The script reads where the game's objects stand to aim its clicks, never the pixels of a frame.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "foundation/path.h"
#include "framework/media/AppMediaServices.h"
#include "game/app/entry.h"
#include "game/base/user_list.h"
#include "game/controls/buy_vegetation_control.h"
#include "game/controls/level_up_control.h"
#include "game/controls/shop_control.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/continue_day_screen.h"
#include "game/screens/credits_screen.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/level_up_screen.h"
#include "game/screens/loading_screen.h"
#include "game/screens/main_menu_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_or_continue_game_screen.h"
#include "game/screens/new_user_screen.h"
#include "game/screens/quest_dialog_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shell/app.h"
#include "game/shop/ridges_shop_item.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "game/zeda/bug.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "platform/files.h"
#include "platform/presentation.h"
#include "platform/raw_input.h"
#include "platform/video.h"
#include "platform/virtual_keys.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/tooltip.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/balloon_watch.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/screens/scripted_player.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/support/demo_run.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/fresh_library_state.h"

namespace {

using namespace tovek::harvora;
using tovek::math::Point2I;
namespace fs = std::filesystem;
using namespace scripted_play;

struct SecondRunNotes {
    std::wstring greeted;
    std::vector<std::string> stack;
    std::string state;
    bool town_frame_checked = false;
};

// The first update whose frame differs between two runs, and how ("" when none does).
std::string first_difference(const std::map<int, std::uint32_t>& played, const std::map<int, std::uint32_t>& recorded) {
    if (played.empty() || recorded.empty())
        return "frames played " + std::to_string(played.size()) + ", recorded " + std::to_string(recorded.size());
    for (const auto& [update, checksum] : recorded) {
        const auto found = played.find(update);
        if (found == played.end())
            return "update " + std::to_string(update) + " not drawn in the playback";
        if (found->second != checksum)
            return "update " + std::to_string(update) + " drawn otherwise";
    }
    if (played.size() != recorded.size())
        return "the playback drew " + std::to_string(played.size() - recorded.size()) + " more frames";
    return "";
}

class EndToEndRun : public ::testing::Test {
protected:
    void SetUp() override {
        game_folder_ = std::make_unique<test_support::TempFolder>("harvora-end-to-end-game");
        game_screens_test::copy_built_game_folder(game_folder_->path());
        Lumo::SetAppMedia(&media_);
    }
    void TearDown() override {
        Lumo::SetAppMedia(nullptr);
        tovek::set_module_path("");
    }

    // Where and how a run plays: the copy of the game folder, the shared user folders, and a
    // frame drawn every tenth update only (it looks at a few frames and plays a whole farm day),
    // or every update when its moves are traced with their frames.
    RunSettings run_settings() const {
        RunSettings settings;
        settings.game_folder = game_folder_->path();
        settings.user_folders = user_folders_;
        settings.frame_every = std::getenv("HARVORA_END_TO_END_TRACE") ? 1 : frame_every;
        return settings;
    }
    // One run of the program on the game folder, played by the player and recorded as a demo.
    // Both runs use the same user folders (the framework finds them once per process): the
    // second start finds the first run's files there.
    test_support::DemoOutcome run(Player& player, GameEntry& entry, const std::string& demo) {
        return run_scripted(player, entry, run_settings(), demo);
    }
    // The recorded demo played back by the program, on the folders as they are.
    test_support::DemoOutcome replay(GameEntry& entry, const std::string& demo) {
        return replay_scripted(entry, run_settings(), demo);
    }
    // The user folders as the first start found them: empty (the program never writes its own
    // folder).
    void fresh_user_folders() {
        for (const auto& entry : fs::directory_iterator(user_folders_))
            fs::remove_all(entry.path());
    }

    EntrySettings entry_settings() const {
        EntrySettings settings;
        settings.program_folder = game_folder_->path();
        return settings;
    }

    // The first run, recorded into first.dmo: the player's moves from the first start to the
    // exit; what the player saw goes into the notes.
    test_support::DemoOutcome record_first_run(FirstRunNotes& first) {
        // Each run on a state of its own, as a new process finds it.
        const tandry_test::FreshLibraryState run_state;
        GameEntry entry(entry_settings());
        Player player(entry);
        BalloonWatch balloons;
        player.watch([&] { balloons.look(player.app()); });
        FarmDay day(player, first);
        play_the_first_day(player, day, first);
        player.when(
            "the shop again", [&] { return player.settled<ShopScreenZeda>() != nullptr; },
            [&] {
                first.shop_reopened = player.stack_names() == std::vector<std::string>{"menu", "map", "town", "shop"};
                player.press(platform::vk::Escape);
            });
        leave_through_the_menus(player, first.end_state);

        test_support::DemoOutcome recorded = run(player, entry, first_demo());
        EXPECT_EQ(player.stuck(), "") << "moves done: " << ::testing::PrintToString(player.done());
        // Every balloon of the first day lies beside what it points at.
        EXPECT_EQ(balloons.faults(), "") << balloons.listing();
        first.closed_hints = player.closed_hints();
        EXPECT_TRUE(player.finished());
        EXPECT_FALSE(entry.failed());
        return recorded;
    }
    std::string first_demo() const { return work_.file("first.dmo"); }

    // The saved adventure a run left: its path under the user folders and its bytes.
    static const std::pair<const std::string, std::string>* saved_game(const test_support::DemoOutcome& outcome) {
        for (const auto& file : outcome.files)
            if (file.first.size() > 15 && file.first.compare(file.first.size() - 15, 15, "/adventure.game") == 0)
                return &file;
        return nullptr;
    }
    // The file's identity: a safe write replaces it by a new file.
    static ino_t file_id(const std::string& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    }

    std::unique_ptr<test_support::TempFolder> game_folder_;
    test_support::TempFolder work_{"harvora-end-to-end"};
    std::string user_folders_ = work_.make_folder("user");
    test_support::TempFolder versions_{"harvora-end-to-end-versions"};
    Lumo::MediaServices media_;
    displaytest::Picture town_frame_;
};

// The run has a process of its own, named after its suite: game_screens.end_to_end.
using end_to_end = EndToEndRun;

TEST_F(end_to_end, TheFirstDayFromTheFirstStartToTheExitAndTheGameContinuedOnTheNextStart) {
    FirstRunNotes first;
    const test_support::DemoOutcome recorded = record_first_run(first);
    EXPECT_FALSE(recorded.stalled);
    EXPECT_EQ(first.camomiles_asked, 5);
    EXPECT_TRUE(first.day_1_began_saved);
    EXPECT_GT(first.gathered, 0);
    EXPECT_GT(first.snail_hits, 0);
    EXPECT_TRUE(first.level_up_shown) << "day 1 reaches level 2";
    ASSERT_FALSE(first.closed_hints.empty());
    EXPECT_EQ(first.closed_hints.front(), "town_talker") << ::testing::PrintToString(first.closed_hints);
    EXPECT_NE(first.end_state.find("day 1,"), std::string::npos) << first.end_state;
    EXPECT_NE(first.end_state.find("farmer:deliver"), std::string::npos) << first.end_state;
    EXPECT_GT(first.products_at_day_end, 0);
    EXPECT_LT(first.products_at_day_end, first.camomiles_asked) << "fewer than the farmer asks for";
    EXPECT_GT(first.watered, 0);
    EXPECT_TRUE(first.shop_reopened) << "the quest state did not change over the day";
    EXPECT_NE(first.end_state.find("in town\n"), std::string::npos) << first.end_state;
    const auto* first_saved = saved_game(recorded);
    ASSERT_NE(first_saved, nullptr) << "the main menu saved the game it closed";
    const std::string first_game = first_saved->second;
    const std::string game_file = user_folders_ + "/" + first_saved->first;
    const ino_t first_file = file_id(game_file);
    EXPECT_NE(first_game.find("Bring the farmer 5 camomiles"), std::string::npos) << "q1's detail text is saved";

    // The next start on the first run's files continues the game where it was left.
    SecondRunNotes second;
    test_support::DemoOutcome restarted;
    {
        const tandry_test::FreshLibraryState run_state;
        GameEntry entry(entry_settings());
        Player player(entry);
        skip_logos_and_loading(player);
        start_adventure(player, second.greeted);
        player.when(
            "continue", [&] { return player.settled<NewOrContinueGameScreen>() != nullptr; },
            [&] { player.click_centre(player.settled<NewOrContinueGameScreen>()->continue_button()); });
        player.when(
            "the town as it was left",
            [&] {
                auto* town = player.settled<TownScreen>();
                return town && town->large_holder() && town->large_holder()->is_fully_shown() &&
                       player.top_age() >= 3 * settle_updates;
            },
            [&] {
                second.stack = player.stack_names();
                second.state = describe(player.session());
                player.move_mouse(Point2I(4, 596));
            });
        player.add("the town's frame", [&] {
            if (player.update() % frame_every != 0)
                return false;  // a frame drawn after the mouse left the town
            std::optional<platform::Frame> frame = platform::last_presented_frame(player.app().mainWindow);
            if (!frame)
                return false;
            town_frame_.width = frame->width;
            town_frame_.height = frame->height;
            town_frame_.argb = std::move(frame->argb);
            for (std::uint32_t& pixel : town_frame_.argb)
                pixel &= 0xFFFFFFu;
            second.town_frame_checked = true;
            return true;
        });
        std::string end_state;
        leave_through_the_menus(player, end_state);

        restarted = run(player, entry, work_.file("second.dmo"));
        EXPECT_EQ(player.stuck(), "") << "moves done: " << ::testing::PrintToString(player.done());
        EXPECT_TRUE(player.finished());
    }
    EXPECT_NE(second.greeted.find(L"Ann"), std::wstring::npos) << "Ann is greeted";
    EXPECT_EQ(second.state, first.end_state);
    EXPECT_EQ(second.stack, (std::vector<std::string>{"menu", "map", "town"}));
    ASSERT_TRUE(second.town_frame_checked);
    screens_test::expect_golden_frame("end_to_end_town", town_frame_, versions_);
    const auto* second_saved = saved_game(restarted);
    ASSERT_NE(second_saved, nullptr);
    EXPECT_NE(file_id(game_file), first_file) << "the second run saved the game again";
    // The same game, but for what a read quest starts without: the welcome's detail text, saved
    // as its length and its UTF-16 characters, comes back empty. (The adventure checks that a
    // game read and written again keeps its bytes from then on.)
    const std::u16string detail = u"Bring the farmer 5 camomiles";
    std::string saved_detail;
    for (std::uint32_t length = static_cast<std::uint32_t>(detail.size()), i = 0; i < 4; ++i)
        saved_detail.push_back(static_cast<char>(length >> (8 * i) & 0xFF));
    for (char16_t c : detail) {
        saved_detail.push_back(static_cast<char>(c & 0xFF));
        saved_detail.push_back(static_cast<char>(c >> 8));
    }
    std::string expected = first_game;
    const std::size_t at = expected.find(saved_detail);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, saved_detail.size(), std::string(4, '\0'));
    EXPECT_TRUE(second_saved->second == expected) << "quitting the same way writes the same saved game";
}

// The replay has a process of its own too: game_screens.end_to_end_replay.
using end_to_end_replay = EndToEndRun;

TEST_F(end_to_end_replay, TheFirstRunsDemoPlayedBackRepeatsItsFramesAndLeavesTheSameFiles) {
    FirstRunNotes first;
    const test_support::DemoOutcome recorded = record_first_run(first);
    ASSERT_FALSE(recorded.stalled);
    ASSERT_FALSE(recorded.frameChecksums.empty());
    ASSERT_NE(saved_game(recorded), nullptr);

    // Played back on the folders as the first run found them.
    fresh_user_folders();
    test_support::DemoOutcome replayed;
    {
        const tandry_test::FreshLibraryState run_state;
        GameEntry entry(entry_settings());
        replayed = replay(entry, first_demo());
        EXPECT_FALSE(entry.failed());
    }
    EXPECT_FALSE(replayed.stalled);
    EXPECT_EQ(replayed.updates, recorded.updates);
    EXPECT_EQ(first_difference(replayed.frameChecksums, recorded.frameChecksums), "");
    EXPECT_EQ(file_differences(replayed.files, recorded.files), "");
}

}  // namespace