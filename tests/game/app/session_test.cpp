// The game session: choosing users, the new-or-continue question and its answers, starting and
// closing games through their starters, the exit flag and the save at the session's end; and the
// registry of saved classes.
#include "game/world/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/AppDataFolders.h"
#include "game/app/registry.h"
#include "game/base/user_list.h"
#include "game/world/game.h"
#include "game/world/game_holder.h"
#include "game/world/game_starter.h"
#include "game/world/item_kinds.h"
#include "game/world/save_slot.h"
#include "tandry/screens/screen_stack.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/support/recorded_message_boxes.h"

namespace {

using game_world_test::Journal;
using namespace tovek::harvora;

// Runs a real session on a started application, with bare screens and test parts. The journal
// notes which screens were asked for, and answer_ lets a test reply to the question as the player
// would.
class SessionTest : public game_app_test::GameAppFixture {
protected:
    // The item and skill files have to be on disk and the starters registered before a test starts
    // a game; the session comes last because it takes the application, the screens and the parts.
    void SetUp() override {
        GameAppFixture::SetUp();
        game_.write("xml/locations/items.xml", game_world_test::items_xml);
        game_.write("xml/locations/skills.xml", game_world_test::skills_xml);
        register_game_starters();
        Lumo::SetAppDataSubfolder("\\Tovek\\Harvora\\");
        App& app = start_app();
        common_ = std::make_unique<CommonParam>();
        SessionScreens screens;
        // Makes a bare screen, notes the call and keeps the result handler, so that the test
        // decides when and how the question is answered.
        screens.new_or_continue = [this](App& owner, std::function<void(int)> on_result) {
            journal_.push_back("new_or_continue");
            answer_ = std::move(on_result);
            return std::make_shared<tovek::tandry::screens::Screen>(&owner.zeda_screen_system());
        };
        // Notes whether the session already has its game when the map is asked for; a starter that
        // opened the map too early would leave "without game".
        screens.global_map = [this](GameSession& session) {
            journal_.push_back(std::string("global_map ") + (session.game() ? "with game" : "without game"));
            return std::make_shared<tovek::tandry::screens::Screen>(&session.app()->zeda_screen_system());
        };
        session_ = std::make_unique<GameSession>(app, screens, game_world_test::fake_parts(&journal_, common_.get()));
    }
    // The session goes first: its end saves the game, with the application still running and the
    // common parameters, to which the parts hold a plain pointer, still alive.
    void TearDown() override {
        session_.reset();
        common_.reset();
        GameAppFixture::TearDown();
    }
    std::string save_path(const User& user) {
        return app_->data_paths().user_folder_path(user.folder()) + "/adventure.game";
    }
    std::shared_ptr<User> new_user(const std::string& name) {
        auto user = session_->users().create_user(name);
        session_->select_user(user);
        return user;
    }

    test_support::RecordedMessageBoxes boxes_;
    std::unique_ptr<CommonParam> common_;
    Journal journal_;
    // Empty until the question has been asked; calling it earlier would throw
    // std::bad_function_call.
    std::function<void(int)> answer_;
    std::unique_ptr<GameSession> session_;
};

TEST_F(SessionTest, WithoutASavedGameANewOneStartsAtOnce) {
    const auto ann = new_user("Ann");
    ASSERT_NE(session_->save_slot(), nullptr);
    journal_.clear();
    session_->new_or_continue("adventure");
    ASSERT_NE(session_->game(), nullptr);
    EXPECT_EQ(session_->game()->session(), session_.get()) << "attached";
    EXPECT_EQ(journal_.back(), "global_map with game") << "the adventure's starter opened the map";
    EXPECT_TRUE(platform::exists(app_->data_paths().scores_path("adventure"))) << "the table was saved first";
    EXPECT_EQ(app_->cursor_manager().weapon_cursor(), "sword") << "the weapon's cursor";
    EXPECT_EQ(std::find(journal_.begin(), journal_.end(), "new_or_continue"), journal_.end());
}

TEST_F(SessionTest, WithASavedGameTheQuestionIsAskedAndItsAnswersActed) {
    const auto ann = new_user("Ann");
    session_->start("adventure", true);
    session_->game()->add_money(1000);
    ASSERT_TRUE(session_->save());
    // Result 2 starts nothing and leaves the save alone, 1 continues it with the added 1000, and 0
    // begins anew. With a start of, say, 50 gold the expected money is 1050 and then 50. The new
    // game comes last, so that the 1050 are still in the file when the second round continues from
    // it.
    const struct {
        int result;
        bool game;
        std::int32_t money;
    } cases[] = {{2, false, 0}, {1, true, common_->gold_at_start() + 1000}, {0, true, common_->gold_at_start()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Drops the game held in memory, so the money of a continued game can have come just from
        // the file.
        session_->save_slot()->close();
        journal_.clear();
        session_->new_or_continue("adventure");
        EXPECT_EQ(journal_, (Journal{"new_or_continue"}));
        ASSERT_NE(session_->new_or_continue_screen(), nullptr);
        // Screens are pushed as requests; calculate carries them out, and the question is looked
        // for on top after that.
        app_->zeda_screen_system().calculate();
        EXPECT_EQ(app_->zeda_screen_system().top_screen(), session_->new_or_continue_screen());
        EXPECT_TRUE(session_->new_or_continue_screen()->is_modal());
        EXPECT_EQ(session_->game(), nullptr) << "nothing before the answer";
        answer_(c.result);
        EXPECT_EQ(session_->game() != nullptr, c.game);
        if (c.game) {
            EXPECT_EQ(session_->game()->money(), c.money);
        }
        if (c.result == 1) {
            ASSERT_TRUE(session_->save());
        }
    }
    // The known results are 0, 1 and 2; 3 and -1 lie just outside on either side.
    EXPECT_THROW(session_->on_new_or_continue("adventure", 3), tovek::Exception);
    try {
        session_->on_new_or_continue("adventure", -1);
    } catch (const tovek::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown new_or_continue_game_result");
    }
}

TEST_F(SessionTest, AKindWithoutAStarterStartsNothing) {
    const auto ann = new_user("Ann");
    // No starter is registered for "sandbox", so start ends without a game and writes no score
    // table, unlike "adventure", whose table is saved on the way to its starter.
    session_->start("sandbox", true);
    EXPECT_EQ(session_->game(), nullptr);
    EXPECT_FALSE(platform::exists(app_->data_paths().scores_path("sandbox"))) << "no table saved";
    EXPECT_EQ(create_game_starter("sandbox"), nullptr);
}

TEST_F(SessionTest, SelectingUsers) {
    const auto ann = new_user("Ann");
    session_->start("adventure", true);
    EXPECT_NE(session_->game(), nullptr);
    session_->select_user(nullptr);
    EXPECT_FALSE(session_->has_user());
    EXPECT_EQ(session_->save_slot(), nullptr) << "the slot and its game are dropped";
    EXPECT_EQ(session_->game(), nullptr);

    // A user whose save lies only in the older profiles folder gets it copied on selection.
    const auto bo = session_->users().create_user("Bo");
    // The file has to lie here before Bo is selected, as selection is when the copy is made. Its
    // content is no real save, since the test checks just that the file arrives.
    const std::string older = app_->data_paths().old_profiles_folder() + "/" + bo->folder() + "/adventure.game";
    tovek::create_file_directories(older);
    platform::write_file_atomic(older, std::string("old save"));
    session_->select_user(bo);
    EXPECT_TRUE(platform::exists(save_path(*bo))) << older << " to " << save_path(*bo);
    EXPECT_EQ(session_->save_slot()->folder(), app_->data_paths().user_folder_path(bo->folder()));
}

TEST_F(SessionTest, AFailedLoadLeavesNoGameAndTheAskingScreenStays) {
    const auto ann = new_user("Ann");
    tovek::create_file_directories(save_path(*ann));
    // The file stops right after its opening bytes, so it exists but can't be loaded.
    platform::write_file_atomic(save_path(*ann), std::string("tovek::io::Stream\x02"));
    // The flag false asks for the saved game, where true would begin a new one.
    session_->start("adventure", false);
    EXPECT_EQ(session_->game(), nullptr);
    EXPECT_EQ(session_->starter(), nullptr) << "no starter ran";
    EXPECT_TRUE(platform::exists(save_path(*ann) + ".broken")) << save_path(*ann);
    EXPECT_EQ(platform::shown_message_boxes().size(), 1u);
}

TEST_F(SessionTest, ClosingExitingAndTheEndOfTheSessionSave) {
    const auto ann = new_user("Ann");
    ann->add_seen_hint("buy_water");
    session_->start("adventure", true);
    session_->game()->add_money(5);
    session_->close_game();
    EXPECT_EQ(session_->game(), nullptr);
    EXPECT_TRUE(platform::exists(save_path(*ann))) << "saved before closing";
    EXPECT_TRUE(session_->users().load_user("Ann")->has_seen_hint("buy_water")) << "the user's file too";

    EXPECT_FALSE(session_->exit_requested());
    session_->set_exit_requested(true);
    EXPECT_TRUE(session_->exit_requested());

    session_->start("adventure", true);
    session_->game()->add_money(77);
    // The call to close_game has already left a file; it is removed so that the one found below
    // can come from nothing but the session's end.
    platform::remove_file(save_path(*ann));
    session_.reset();
    ASSERT_TRUE(platform::exists(save_path(*ann))) << "the session's end saves";
    // A separate slot reads the file back, as the session is gone. The expected money is the start
    // gold plus 77: the 5 went to the earlier game, and start with true began a new one.
    SaveSlot slot(app_->data_paths().user_folder_path(ann->folder()), game_world_test::fake_parts(nullptr, common_.get()));
    ASSERT_TRUE(slot.load("adventure"));
    EXPECT_EQ(slot.game()->money(), common_->gold_at_start() + 77);
}

TEST_F(SessionTest, DisablingTheTownThePlayerStandsInPopsTheTopScreen) {
    const auto ann = new_user("Ann");
    session_->start("adventure", true);
    app_->zeda_screen_system().calculate();
    ASSERT_EQ(app_->zeda_screen_system().stack().size(), 1u) << "the global map";
    Game& game = *session_->game();
    game.set_location_name("location_1");
    game.enter_town();
    game.disable_town("location_1");
    EXPECT_FALSE(game.is_in_town());
    // Disabling the town asks for the pop, and calculate performs it; the map was the one screen,
    // so the stack ends empty.
    app_->zeda_screen_system().calculate();
    EXPECT_TRUE(app_->zeda_screen_system().stack().empty());
    game.disable_town("location_2");
    // Looks at the requests and not at the stack, which is empty already and would show nothing.
    EXPECT_TRUE(app_->zeda_screen_system().requests_empty()) << "another town pops nothing";
}

TEST(SavedClassesTest, EveryClassOfThisBuildIsRegisteredUnderItsKey) {
    // Compared by position, so a class added to saved_classes needs its key at the same place
    // here.
    const std::vector<std::string> keys = {
        "class tovek::harvora::Vegetation",           "class tovek::harvora::Product",
        "class tovek::harvora::Weapon",               "class tovek::harvora::Water",
        "class tovek::harvora::WellItem",             "class tovek::harvora::UpgradeZedaItem",
        "class tovek::harvora::WaterStorageItem",     "class tovek::harvora::ProductStorageItem",
        "class tovek::harvora::QuestItem",            "class tovek::harvora::DropProductController",
        "class tovek::harvora::DropBugItemController", "class tovek::harvora::ProductBouquetItem",
        "class tovek::harvora::GameHolder",
    };
    const std::vector<SavedClass> classes = saved_classes();
    ASSERT_EQ(classes.size(), keys.size());
    int present = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(classes[i].key, keys[i]);
        // A missing factory is passed over here and shows up in the count of 13 below.
        if (classes[i].factory == nullptr) continue;
        ++present;
        EXPECT_EQ(tovek::find_factory(keys[i]), classes[i].factory) << "found by its key";
        EXPECT_EQ(classes[i].factory->class_name(), keys[i]);
    }
    EXPECT_EQ(present, 13) << "every class has its factory in this build";
}

// The factory registered under the class's stream name, as the factory of that very class: the
// copies below go through it, so a factory of another class under the name fails here.
template <class T>
tovek::Factory<T>* own_factory() {
    // Gives null both when nothing is registered under the name and when the factory belongs to
    // another class, so the callers check before use.
    return dynamic_cast<tovek::Factory<T>*>(tovek::find_factory(T::stream_name));
}

TEST(SavedClassesTest, FactoryCopiesShareWhatTheyShould) {
    // The address is made up: the test compares the pointer and must never follow it.
    auto holder = std::make_shared<GameHolder>(reinterpret_cast<Game*>(0x1000));
    const WaterStorageItem storage(holder);
    tovek::Factory<WaterStorageItem>* storages = own_factory<WaterStorageItem>();
    ASSERT_NE(storages, nullptr) << "found by the class's stream name";
    void* memory = storages->allocate();
    // The factory works in steps: allocate gives raw memory, uninitialized_copy builds the copy in
    // it, and destroy ends it. The copy has to go back through the factory that made it, not
    // through delete.
    auto* copy = static_cast<WaterStorageItem*>(storages->uninitialized_copy(memory, &storage));
    EXPECT_EQ(copy->holder(), holder) << "the holder is shared, not copied";
    storages->destroy(copy);

    tovek::Factory<GameHolder>* holders = own_factory<GameHolder>();
    ASSERT_NE(holders, nullptr) << "found by the class's stream name";
    void* holder_memory = holders->allocate();
    auto* holder_copy = static_cast<GameHolder*>(holders->uninitialized_copy(holder_memory, holder.get()));
    EXPECT_EQ(holder_copy->game(), holder->game()) << "the game pointer is copied unchanged";
    holders->destroy(holder_copy);

    QuestItem key("lost_key");
    // Set so that a copy carrying just the name would fail the position check below.
    key.set_position({3, 4});
    tovek::Factory<QuestItem>* quests = own_factory<QuestItem>();
    ASSERT_NE(quests, nullptr) << "found by the class's stream name";
    auto* quest_copy = static_cast<QuestItem*>(quests->uninitialized_copy(quests->allocate(), &key));
    EXPECT_EQ(std::string(quest_copy->name()), "lost_key");
    EXPECT_EQ(quest_copy->position(), (tovek::math::Point2I{3, 4})) << "member by member";
    quests->destroy(quest_copy);
}

}  // namespace
