#pragma once
// The adventure screens' tests: the game's application through the driver, a session of the
// test's own whose towns show nothing themselves (no picture, no statistics bar) and a set of
// recording stand-ins for the screens the map and the towns open (menu, dialogues, farm shop,
// farm day), each a plain screen that Escape closes. A test quest document gives a town the
// shipped game does not have (givers_town, whose quests and givers no shipped file sets)
// three givers, "alice", "bob" and "carol", with pictures opaque except for their left column.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "framework/display/MemoryImage.h"
#include "game/app/game_parts.h"
#include "game/base/resource_cache.h"
#include "game/base/user_list.h"
#include "game/screens/adventure_screens.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "tandry/quests/quest.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace adventure_test {

using namespace tovek::harvora;
using game_screens_test::GameDriver;

// A stand-in screen: a colour over the window; Escape closes it.
class StandInScreen : public game_app_test::FillScreen {
public:
    StandInScreen(App& app, std::string name) : FillScreen(app, 0xFF304050u), name(std::move(name)) {}
    void on_escape() override { screen_system()->pop_screen(); }
    std::string name;
};

inline const char* const givers_town = "location_5";

inline const char* const three_givers_quests = R"(<quests>
  <qa enabled_sub_quests="sa"><sub_quests><sa holder="alice"><dialog><phrase talker="alice"/></dialog></sa></sub_quests></qa>
  <qb enabled_sub_quests="sb"><sub_quests><sb holder="bob"><dialog><phrase talker="bob"/></dialog></sb></sub_quests></qb>
  <qc enabled_sub_quests="sc; sc2"><sub_quests>
    <sc holder="carol"><dialog><phrase talker="carol"/></dialog></sc>
    <sc2 holder="carol"><dialog><phrase talker="carol"/></dialog></sc2>
  </sub_quests></qc>
</quests>)";

class AdventureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game_.write(std::string("xml/locations/") + givers_town + "_quests.xml", three_givers_quests);
        const displaytest::Picture picture = game_app_test::solid(40, 60, 0xFFC08040u);
        for (const char* name : {"alice", "bob", "carol"}) {
            game_.write_png(std::string("data/game/towns/quests/") + name + ".png", picture);
            game_.write_png(std::string("data/game/towns/quests/talkers/") + name + ".png", picture);
        }
        game_.start(GameDriver::plain_base);
        game_.app().set_jobs_on_main_thread(true);
        int x = 100;
        for (const char* name : {"alice", "bob", "carol"}) {
            const std::string group = std::string("root/locations/") + givers_town + "/quest_holders/" + name;
            GameDriver::set_language_property(group, "image", name);
            GameDriver::set_language_property(group, "position", std::to_string(x) + "; 400");
            x += 100;
        }
        GameParts parts = default_game_parts();
        parts.make_town = [](Game& game, const std::string& location) {
            return std::make_shared<Town>(game, location);
        };
        parts.make_town_for_loading = [](Game& game) { return std::make_shared<Town>(game); };
        session_ = std::make_unique<GameSession>(game_.app(), SessionScreens{}, parts);
        session_->select_user(session_->users().create_user("Ann"));
        session_->save_slot()->new_game("adventure");
        game().attach_session(session_.get());
        // The givers' pictures with their left column transparent, as the PNG files cannot say.
        for (const char* name : {"alice", "bob", "carol"})
            for (const std::string folder : {"data/game/towns/quests/", "data/game/towns/quests/talkers/"}) {
                auto* picture = dynamic_cast<Lumo::MemoryImage*>(
                    ResourceManager::instance().get_image("quests", folder + name).get());
                ASSERT_NE(picture, nullptr) << folder << name;
                for (int y = 0; y < picture->GetHeight(); ++y)
                    picture->GetBits()[static_cast<std::size_t>(y) * picture->GetWidth()] &= 0x00FFFFFFu;
                picture->MarkBitsChanged();
            }
        tovek::game_random().seed(4321);
    }
    void TearDown() override { session_.reset(); }

    Game& game() { return *session_->game(); }
    User& user() { return *session_->user(); }
    App& app() { return game_.app(); }

    // The stand-ins, each recorded in the journal by name when made.
    AdventureScreens stand_ins() {
        AdventureScreens screens;
        screens.game_menu = [this](GameSession&) { return made("menu"); };
        screens.quest_dialog = [this](App&, tovek::tandry::quests::SubQuest& sub_quest, QuestManager&) {
            return made("dialog " + sub_quest.name());
        };
        screens.select_quest = [this](App&, const QuestManager::SubQuestSet& sub_quests) {
            choices = sub_quests;
            return SubQuestChoice{made("choice"), [this] { return chosen; }};
        };
        screens.quest_info = [this](App&, QuestManager&) { return made("info"); };
        screens.zeda_shop = [this](GameSession&, std::function<void()> on_start_day) {
            start_day = std::move(on_start_day);
            return ZedaShopScreen{made("shop"), [this] { return shop_to_town; }};
        };
        screens.zeda_day = [this](GameSession&) { return made("day"); };
        return screens;
    }
    ScreenPtr made(const std::string& name) {
        journal.push_back(name);
        return std::make_shared<StandInScreen>(app(), name);
    }
    // The whole frame against its golden picture.
    void expect_golden(const std::string& name) {
        displaytest::Picture picture;
        picture.width = app().width;
        picture.height = app().height;
        picture.argb = game_.frame();
        screens_test::expect_golden_frame(name, picture, versions_);
    }
    // Updates until the balloon shows (false when it does not within 30 s); last gets the
    // countdown as it was in the update before.
    bool wait_for_balloon(const std::function<bool()>& shown, const std::function<float()>& countdown, float& last) {
        last = countdown();
        return game_.run_until(
            [&] {
                if (shown())
                    return true;
                last = countdown();
                return false;
            },
            3000);
    }
    // The name of the stand-in on top; empty for another screen.
    std::string top_name() {
        auto* top = game_.top<StandInScreen>();
        return top ? top->name : std::string();
    }
    // Closes the stand-in on top as the player would.
    void close_top() {
        // Past any push fade, which takes every input while it runs.
        game_.run(30);
        game_.press(platform::vk::Escape);
        game_.run(3);
    }

    GameDriver game_;
    test_support::TempFolder versions_{"harvora-adventure-versions"};
    std::unique_ptr<GameSession> session_;
    std::vector<std::string> journal;
    QuestManager::SubQuestSet choices;
    tovek::tandry::quests::SubQuest* chosen = nullptr;
    bool shop_to_town = false;
    std::function<void()> start_day;
};

}  // namespace adventure_test
