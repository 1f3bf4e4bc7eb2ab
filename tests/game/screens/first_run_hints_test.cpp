// The first-run hints of Meadowbrook, played through the game's own screens from the map: each
// says what is true when the player reads it. The helper's hint at the start of a day points at
// the helper standing on the field; the hint of the first empty barrel says that the barrel is
// filled this once; the shop's balloon over the ridge to plant speaks of the camomiles the farm
// already has; the bouquets tutorial's sell buttons are shown disabled while they cannot sell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/object_stream.h"
#include "game/base/user_list.h"
#include "game/controls/farm_controls.h"
#include "game/controls/field_control.h"
#include "game/controls/sell_products_control.h"
#include "game/controls/shop_control.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/quest_dialog_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/towns/quest_manager.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/world/tutorial_balloons.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/helper.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/water_storage.h"
#include "game/zeda/zeda.h"
#include "game/world/item_kinds.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/static_text.h"
#include "tandry/controls/tooltip.h"
#include "tandry/skin/skin.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;
using tovek::math::Point2I;

class FirstRunHintsTest : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override {
        ShippedGameScreens::SetUp();
        begin("Ann");
    }
    // A new adventure of a new player, in Meadowbrook's town.
    void begin(const std::string& player) {
        start_new_adventure(player);
        game().attach_session(&session());
        game().set_comics_shown(true);
        for (const char* hint : {"first_town", "town_talker"})
            user().add_seen_hint(hint);
        map_ = std::make_shared<GlobalMapScreen>(session());
        screens().push_screen(map_.get());
        settle();
        map_->on_town_button("location_1");
        ASSERT_TRUE(game_.run_until([&] { return town_on_top(); }, 200));
        settle();
        farm_ = std::dynamic_pointer_cast<Zeda>(game().current_zeda());
        ASSERT_NE(farm_, nullptr);
    }
    void TearDown() override {
        farm_.reset();
        map_.reset();
    }

    Game& game() { return *session().game(); }
    User& user() { return *session().user(); }
    TownScreen* town() { return map_->town_screen(); }
    bool town_on_top() { return town() && game_.top_screen() == town(); }
    std::wstring skin_text(const std::string& path) { return tovek::tandry::skin()->text(path); }

    // Updates until the screens rest: every hint over them is closed by its button.
    void settle() {
        for (int round = 0; round < 20; ++round) {
            update(30);
            auto* hint = game_.top<TutorialScreen>();
            if (!hint)
                return;
            ASSERT_NE(hint->close_button(), nullptr) << "a hint that waits for an act";
            click_on(*hint->close_button());
        }
        FAIL() << "the hints did not end";
    }
    void click_on(const tovek::tandry::Control& control) {
        click_centre(control);
        update(3);
    }
    // The dialogue of the holder, opened from the town and paged on to its question.
    QuestDialogScreen::DialogPage& question_of(const std::string& holder) {
        town()->on_holder_click(holder);
        update(40);
        auto* dialog = game_.top<QuestDialogScreen>();
        EXPECT_NE(dialog, nullptr) << holder << " on top: " << typeid(*game_.top_screen()).name();
        for (int page = 0; page < 10 && dialog->current_page()->next_button().is_visible(); ++page) {
            click_centre(dialog->current_page()->next_button());
            update(60);
        }
        return *dialog->current_page();
    }
    // The answer clicked, and every page after it closed by its button, back to the town.
    void answer(QuestDialogScreen::DialogPage& page, std::size_t chosen) {
        ASSERT_LT(chosen, page.step_buttons().size());
        click_centre(*page.step_buttons()[chosen]);
        update(60);
        for (int round = 0; round < 10; ++round) {
            auto* dialog = game_.top<QuestDialogScreen>();
            if (!dialog)
                break;
            QuestDialogScreen::DialogPage* shown = dialog->current_page();
            ASSERT_NE(shown, nullptr);
            click_centre(shown->next_button().is_visible() ? shown->next_button() : *shown->step_buttons().front());
            update(60);
        }
        ASSERT_TRUE(game_.run_until([&] { return town_on_top(); }, 100));
        settle();
    }
    // From the town to the farm shop.
    ShopScreenZeda& open_the_shop() {
        click_on(town()->to_zeda());
        EXPECT_TRUE(game_.run_until([&] { return game_.top<ShopScreenZeda>() != nullptr; }, 100));
        update(40);
        return *game_.top<ShopScreenZeda>();
    }
    // The shop's "Start the day", its warning answered "yes": the day's screen on top, its bugs
    // loaded, before anything of the day has been answered.
    GameScreen& start_the_day(ShopScreenZeda& shop) {
        click_on(shop.start_day_button());
        for (int round = 0; round < 200 && !game_.top<GameScreen>() && !game_.top<TutorialScreen>(); ++round) {
            if (auto* warning = game_.top<MessageScreen>())
                click_on(warning->yes_button());
            else if (bug_loading_active(session()))
                game_.click(400, 300);
            update(5);
        }
        auto* day = map_->zeda_screen();
        EXPECT_NE(day, nullptr);
        return *dynamic_cast<GameScreen*>(day);
    }
    // The text a tooltip balloon of the shop shows.
    static std::wstring balloon_text(const tovek::tandry::Tooltip& balloon) {
        const auto* text = dynamic_cast<const tovek::tandry::StaticText*>(balloon.content());
        return text ? text->text() : std::wstring();
    }

    // The farmer's first question answered: "Gladly!" (0) or "May I have a seedling?" (1).
    void take_the_farm(std::size_t answer_given) {
        ASSERT_NO_FATAL_FAILURE(answer(question_of("farmer"), answer_given));
        ASSERT_TRUE(game().zeda_enabled("location_1"));
    }
    // Every hint of the farm day read before, but the one a test brings up.
    void all_farm_hints_seen_but(const std::string& kept) {
        for (const char* hint : {"bug", "water", "flower", "first_flower", "first_vegetation_dead", "first_no_room",
                                 "first_no_water", "start_day", "box", "new_ridge", "barrel", "well", "helper"})
            if (hint != kept)
                user().add_seen_hint(hint);
    }
    int water() {
        const Water probe;
        return game().inventory_for(probe).count(probe);
    }
    // The text a hint's balloon shows.
    std::wstring hint_text(const std::string& hint) { return skin_text("root/tutorial/@" + hint); }

    std::shared_ptr<GlobalMapScreen> map_;
    std::shared_ptr<Zeda> farm_;
};

// The helper hired in the town between two days, the game saved and continued: its hint, the
// first thing of the next day, points at the helper where it stands on the field, and the helper
// is still there when the hint has been read.
TEST_F(FirstRunHintsTest, TheHelpersHintAtTheStartOfADayPointsAtTheHelperOnTheField) {
    all_farm_hints_seen_but("helper");
    user().remove_seen_hint("helper");
    ASSERT_NO_FATAL_FAILURE(take_the_farm(0));
    game().set_mark("first_vegetation");
    game().start_new_day();
    game().start_new_day();
    hire_helper(game(), "enable_helper");
    ASSERT_NE(game().helper(), nullptr);
    // The game saved and continued before the day: the helper comes back from its record.
    std::stringbuf saved;
    {
        tovek::io::OStream out(&saved);
        out.write_header();
        game().helper()->write(out);
    }
    {
        tovek::io::IStream in(&saved);
        in.read_header();
        game().helper()->read(in);
        ASSERT_FALSE(in.failed());
    }
    ASSERT_FALSE(user().has_seen_hint("helper"));

    GameScreen& day = start_the_day(open_the_shop());
    ASSERT_TRUE(game_.run_until([&] { return game_.top<TutorialScreen>() != nullptr; }, 200))
        << "the helper's hint comes";
    auto* shown = game_.top<TutorialScreen>();
    ASSERT_EQ(shown->hint(), "helper");
    const Helper* hand = farm_->helper();
    ASSERT_NE(hand, nullptr) << "the helper works on the farm when its hint shows";
    const Point2I at = rounded_point(hand->position());
    const FieldControl& field = day.farm_controls().field();
    EXPECT_GT(at.x, 0);
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.x, field.dimensions().width);
    EXPECT_LT(at.y, field.dimensions().height);
    TutorialScreen placed(session(), "helper");
    placed.set_hint_position(at);
    EXPECT_EQ(shown->pointed_at(), placed.pointed_at()) << "the tail ends on the helper";

    // Read: the helper has not been anywhere else meanwhile.
    click_on(*shown->close_button());
    update(1);
    const Point2I after = rounded_point(hand->position());
    EXPECT_LT(std::abs(after.x - at.x) + std::abs(after.y - at.y), 10) << "it did not walk in from elsewhere";
}

// The first thirsty plant clicked without water: the hint says that a barrel of water is poured
// this once, and so it is once the hint has been read; while it is up the water has not come.
TEST_F(FirstRunHintsTest, TheFirstEmptyBarrelsHintSaysWhatComesAfterIt) {
    all_farm_hints_seen_but("first_no_water");
    ASSERT_NO_FATAL_FAILURE(take_the_farm(0));
    game().set_mark("first_vegetation");
    game().start_new_day();
    start_the_day(open_the_shop());
    ASSERT_TRUE(game_.run_until([&] { return game_.top<GameScreen>() != nullptr; }, 200));
    game().remove_item(Water(), water());
    ASSERT_EQ(water(), 0);
    ASSERT_FALSE(farm_->planted().empty());
    // What the farm raises for a click on a thirsty plant with no water in the barrels.
    game().events().no_water(farm_->planted().front().get());
    ASSERT_TRUE(game_.run_until([&] { return game_.top<TutorialScreen>() != nullptr; }, 20));
    auto* shown = game_.top<TutorialScreen>();
    ASSERT_EQ(shown->hint(), "first_no_water");
    const std::wstring told = hint_text("first_no_water");
    EXPECT_EQ(water(), 0) << "nothing has come while the hint is up";
    EXPECT_NE(told.find(L"out of water"), std::wstring::npos);
    EXPECT_NE(told.find(L"This once a barrel of water is poured for you"), std::wstring::npos)
        << "the hint tells of the water that comes";

    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_NE(game_.top<GameScreen>(), nullptr) << typeid(*game_.top_screen()).name();
    update(100);
    EXPECT_EQ(water(), farm_->water_storage().level_capacity(0)) << "a barrel of water, as told";
}

// The shop's balloon over the ridge to plant has one text, which the sample words so that it is
// true beside the new farm's camomile and the farmer's seedling, beside one of them, and on a
// farm where nothing grows.
TEST_F(FirstRunHintsTest, TheShopsFirstPlantBalloonHasOneTextWhateverTheFarmHas) {
    ASSERT_NO_FATAL_FAILURE(take_the_farm(1));
    const struct {
        const char* what;
        std::size_t planted;  // the plants left on the farm
    } cases[] = {
        {"the new farm's camomile and the farmer's seedling", 2},
        {"one of them", 1},
        {"nothing grows", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& ridge : farm_->ridges())
            if (farm_->planted().size() > c.planted && ridge->vegetation())
                ridge->remove_vegetation();
        ASSERT_EQ(farm_->planted().size(), c.planted);
        ShopScreenZeda& shop = open_the_shop();
        ASSERT_FALSE(shop.shop_control().first_vegetation_done());
        tovek::tandry::Tooltip* balloon = shop.shop_control().balloon(ShopControl::first_vegetation_balloon);
        ASSERT_NE(balloon, nullptr) << "no day before a plant is bought: the balloon shows the way";
        EXPECT_EQ(balloon_text(*balloon), hint_text("first_vegetation"));
        EXPECT_EQ(hint_text("first_vegetation").find(L"first"), std::wstring::npos)
            << "no first plant beside the ones the farm has";
        click_on(shop.to_town_button());
        ASSERT_TRUE(game_.run_until([&] { return town_on_top(); }, 100));
        settle();
    }
}

// The bouquets tutorial leads the flowers into the first order and sells nothing meanwhile: the
// sale's row is disabled, its buttons keep their own look, and a click on "Sell all" sells
// nothing.
TEST_F(FirstRunHintsTest, WhileTheBouquetsTutorialRunsTheSaleRowSellsNothingItsButtonsKeepTheirLook) {
    ASSERT_NO_FATAL_FAILURE(take_the_farm(0));
    game().set_mark("first_vegetation");
    game().start_new_day();
    ShopScreenZeda& shop = open_the_shop();
    ShopControl& control = shop.shop_control();
    ProductStorageShopItem* boxes = nullptr;
    for (const auto& item : control.items())
        if (auto* found = dynamic_cast<ProductStorageShopItem*>(item.get()))
            boxes = found;
    ASSERT_NE(boxes, nullptr);
    const ChangeCapacityObject& first = *boxes->level_pictures().front();
    const Point2I at = control.absolute_position() +
                       tovek::math::Vector2I(first.position().x + first.dimensions().width / 2,
                                             first.position().y + first.dimensions().height / 2);
    game_.move_mouse(at.x, at.y);
    update(2);
    game_.click(at.x, at.y);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<BouquetsScreen>() != nullptr; }, 100));
    settle();
    BouquetsScreen& flower_shop = *game_.top<BouquetsScreen>();
    auto* row = dynamic_cast<SellProductsControl*>(flower_shop.sell_control());
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->is_enabled()) << "the tutorial runs";
    ASSERT_FALSE(row->slots().empty());
    SellProductsControl::Slot& slot = *row->slots().front();
    const std::size_t held = slot.products().size();
    ASSERT_GT(held, 0u) << "the camomiles the flower shop made up";
    for (tovek::tandry::StringButton* button : {&slot.sell_button(), &slot.sell_all_button()}) {
        EXPECT_TRUE(button->is_visible());
        EXPECT_TRUE(button->is_enabled()) << "the row alone is disabled";
        EXPECT_NE(button->state(), tovek::tandry::BasicButton::disabled_state) << "not the disabled look";
    }
    const int money = game().money();
    click_on(slot.sell_all_button());
    EXPECT_EQ(game().money(), money);
    EXPECT_EQ(row->slots().front()->products().size(), held);
}

}  // namespace
