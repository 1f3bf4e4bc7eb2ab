// Drawing only shows the game: the adventure's first stretch (a new profile, Meadowbrook's
// farmer visited in his town, a camomile bought, the first farm day played, the bouquets
// screen's tutorial bouquet tied and sold, back in the farm shop) played twice from the same
// start, once with a frame drawn after every update and once with none, leaves the same saved
// game and profile bytes and the same farm.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "game/screens/shop_screen_zeda.h"
#include "tests/content/adventure_script.h"
#include "tests/game/zeda/scripted_day.h"

namespace content_test {

namespace {

// The adventure's road up to the bouquets screen and back in the farm shop, where the farm's
// digest is noted.
class DrawingScript : public AdventureScript {
public:
    static constexpr bool cheat_keys = false;
    using AdventureScript::AdventureScript;

    void play_a_day_a_town_and_the_bouquets() {
        play_the_first_day(player_, first_day_, first_);
        open_the_bouquets();
        tie_the_tutorial_bouquet();
        player_.when(
            "back to the shop",
            [this] {
                BouquetsScreen* screen = bouquets();
                return screen && screen->tutorial_slot() < 0 && !screen->pending_order() &&
                       player_.top_age() % 20 == 0;
            },
            [this] { player_.click_centre(bouquets()->back_button()); });
        player_.when(
            "the farm noted", [this] { return player_.settled<ShopScreenZeda>() != nullptr; },
            [this] {
                Game& game = *player_.session().game();
                Zeda* farm = farm_of(game, "location_1");
                digest_ = farm ? farm_test::farm_digest(game, *farm) : "no farm";
            });
    }
    const std::string& digest() const { return digest_; }

private:
    std::string digest_;
};

struct Played {
    std::string digest;
    std::map<std::string, std::string> files;
    std::string stuck;
    bool finished = false;
};

// One run of the script as a fixture of its own, on the per-user folders the runs share.
class DrawingRun : public ScriptedRun<DrawingScript> {
public:
    void TestBody() override {}

    Played play_with_a_frame_every(int frame_every, const std::string& user_folders) {
        for (const auto& entry : std::filesystem::directory_iterator(user_folders))
            std::filesystem::remove_all(entry.path());
        SetUp();
        use_user_folders(user_folders);
        script().play_a_day_a_town_and_the_bouquets();
        const test_support::DemoOutcome outcome = play("drawing", 60000, frame_every);
        Played played;
        played.stuck = player().stuck();
        played.finished = player().finished();
        played.digest = script().digest();
        // The log and the framework's settings are written as the process goes, not by the
        // game; the decoded sounds' cache records the time of its source in the run's own copy
        // of the game folder.
        for (const auto& [path, bytes] : outcome.files)
            if (path.find(".log") == std::string::npos && path.find("settings.ini") == std::string::npos &&
                path.find("/cached/") == std::string::npos)
                played.files[path] = bytes;
        TearDown();
        return played;
    }
};

}  // namespace

// The run has a process of its own, named after its suite: content.drawing.
TEST(drawing, AFrameAfterEveryUpdateOrNoneGivesTheSameGame) {
    test_support::TempFolder users("harvora-drawing-users");
    const Played drawn = DrawingRun().play_with_a_frame_every(1, users.path());
    ASSERT_EQ(drawn.stuck, "");
    ASSERT_TRUE(drawn.finished);
    const Played undrawn = DrawingRun().play_with_a_frame_every(1 << 30, users.path());
    ASSERT_EQ(undrawn.stuck, "");
    ASSERT_TRUE(undrawn.finished);

    EXPECT_NE(drawn.digest.find("day 1 "), std::string::npos) << drawn.digest;
    EXPECT_EQ(undrawn.digest, drawn.digest);
    bool saved_game = false;
    for (const auto& [path, bytes] : drawn.files)
        saved_game = saved_game || path.ends_with("/adventure.game");
    EXPECT_TRUE(saved_game) << "the adventure was saved";
    ASSERT_EQ(undrawn.files.size(), drawn.files.size());
    for (const auto& [path, bytes] : drawn.files) {
        const auto found = undrawn.files.find(path);
        ASSERT_NE(found, undrawn.files.end()) << path;
        EXPECT_TRUE(found->second == bytes) << path << " differs";
    }
}

}  // namespace content_test
