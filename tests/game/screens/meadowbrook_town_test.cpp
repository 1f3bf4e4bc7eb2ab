// Meadowbrook on the shipped game, played through its own screens from the map: the town with its
// statistics bar, the farm shop, the bouquets screen and the quest dialogues. The bar of the town
// shows the flowers the farmer counts, after a bouquet was paid and while flowers lie in an
// unpaid order; full boxes take no flower back out of an order; an answer that acts gets a reply
// that says what it did.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/controls/item_stat_control.h"
#include "game/controls/shop_control.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/quest_dialog_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/world/item_creator.h"
#include "game/world/session.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bouquet_items.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/config/config_values.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/readme_keys.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;
using tovek::math::Point2I;

class MeadowbrookTownTest : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override {
        ShippedGameScreens::SetUp();
        tovek::tandry::option_show_capacity().set(1);
        start_new_adventure("Ann");
        game().attach_session(&session());
        game().set_comics_shown(true);
        for (const char* hint : {"first_town", "town_talker"})
            session().user()->add_seen_hint(hint);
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
    TownScreen* town() { return map_->town_screen(); }
    bool town_on_top() { return town() && game_.top_screen() == town(); }
    // The town's own statistics bar.
    ItemStatControl& town_bar() {
        auto* shown = dynamic_cast<SimpleTown*>(&town()->town());
        EXPECT_NE(shown, nullptr);
        EXPECT_NE(shown->stat_bar(), nullptr);
        return *shown->stat_bar();
    }
    // The flowers a bar shows, its capacity left out.
    static int shown_count(const ItemStatControl& bar) { return std::stoi(bar.product_text()); }
    int camomiles() {
        Product probe;
        probe.set_name("p_romashka_1");
        return farm_->inventory().count(probe);
    }
    // Camomiles into the boxes, as a day's gathering puts them (the catalogue then knows them).
    void add_camomiles(int count) {
        for (int i = 0; i < count; ++i) {
            auto product = std::make_shared<Product>();
            product->set_name("p_romashka_1");
            game().item_creator().add(*product);
            game().add_item(product);
        }
    }

    // Updates until the screens rest: a hint over them is read and closed by its button, and
    // every push fade has run.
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

    // The dialogue of the holder, opened from the town.
    QuestDialogScreen& talk_to(const std::string& holder) {
        town()->on_holder_click(holder);
        update(40);
        auto* dialog = game_.top<QuestDialogScreen>();
        EXPECT_NE(dialog, nullptr) << holder << " on top: " << typeid(*game_.top_screen()).name();
        return *dialog;
    }
    // The dialogue paged on to its question (or its last phrase).
    QuestDialogScreen::DialogPage& question_of(QuestDialogScreen& dialog) {
        for (int page = 0; page < 10 && dialog.current_page()->next_button().is_visible(); ++page) {
            click_centre(dialog.current_page()->next_button());
            // Past the double-click time, so the next click is one of its own.
            update(60);
        }
        return *dialog.current_page();
    }
    static std::vector<std::wstring> answers(const QuestDialogScreen::DialogPage& page) {
        std::vector<std::wstring> labels;
        for (const auto& button : page.step_buttons())
            if (auto* answer = dynamic_cast<tovek::tandry::StringPushButton*>(button.get()))
                labels.push_back(answer->label());
        return labels;
    }
    // Clicks the answer (in the stack's order) and waits past the double-click time.
    void give_answer(QuestDialogScreen::DialogPage& page, std::size_t answer) {
        ASSERT_LT(answer, page.step_buttons().size());
        click_centre(*page.step_buttons()[answer]);
        update(60);
    }
    // The farmer's first question answered "Gladly!": the farm opens, the camomiles are asked;
    // then the first day has passed, after which the shop's boxes open the bouquets screen.
    void take_the_farm() {
        QuestDialogScreen& dialog = talk_to("farmer");
        ASSERT_NO_FATAL_FAILURE(give_answer(question_of(dialog), 0));
        ASSERT_TRUE(game_.run_until([&] { return town_on_top(); }, 100));
        settle();
        ASSERT_TRUE(game().zeda_enabled("location_1"));
        game().set_mark("first_vegetation");
        game().start_new_day();
        ASSERT_EQ(game().day(), 1);
    }
    // Whether the farmer, asked for his five camomiles, takes them: his question then offers
    // "Here they are." beside "Not yet.". The dialogue is left by "Not yet.".
    bool farmer_takes_camomiles() {
        QuestDialogScreen& dialog = talk_to("farmer");
        QuestDialogScreen::DialogPage& question = question_of(dialog);
        const std::size_t offered = question.step_buttons().size();
        EXPECT_GE(offered, 1u);
        give_answer(question, offered - 1);
        EXPECT_TRUE(game_.run_until([&] { return town_on_top(); }, 100));
        settle();
        return offered == 2;
    }

    // From the town to the farm shop, and there a click on the boxes: the bouquets screen.
    BouquetsScreen& open_the_flower_shop() {
        click_on(town()->to_zeda());
        EXPECT_TRUE(game_.run_until([&] { return game_.top<ShopScreenZeda>() != nullptr; }, 100));
        settle();
        ShopControl& control = game_.top<ShopScreenZeda>()->shop_control();
        ProductStorageShopItem* boxes = nullptr;
        for (const auto& item : control.items())
            if (auto* found = dynamic_cast<ProductStorageShopItem*>(item.get()))
                boxes = found;
        EXPECT_NE(boxes, nullptr);
        const ChangeCapacityObject& first = *boxes->level_pictures().front();
        const Point2I at = control.absolute_position() +
                           tovek::math::Vector2I(first.position().x + first.dimensions().width / 2,
                                                 first.position().y + first.dimensions().height / 2);
        game_.move_mouse(at.x, at.y);
        update(2);
        game_.click(at.x, at.y);
        EXPECT_TRUE(game_.run_until([&] { return game_.top<BouquetsScreen>() != nullptr; }, 100));
        settle();
        return *game_.top<BouquetsScreen>();
    }
    // From the bouquets screen by its "Back", and from the shop by its way to the town.
    void back_to_the_town(BouquetsScreen& flower_shop) {
        click_on(flower_shop.back_button());
        ASSERT_TRUE(game_.run_until([&] { return game_.top<ShopScreenZeda>() != nullptr; }, 100));
        settle();
        click_on(game_.top<ShopScreenZeda>()->to_town_button());
        ASSERT_TRUE(game_.run_until([&] { return town_on_top(); }, 100));
        settle();
    }

    // A flower dragged as the player does: pressed, carried halfway, carried on and let go.
    void drag(const Point2I& from, const Point2I& to) {
        game_.move_mouse(from.x, from.y);
        update(1);
        test_support::PressButton(app(), from.x, from.y, true);
        update(1);
        game_.move_mouse((from.x + to.x) / 2, (from.y + to.y) / 2);
        update(1);
        game_.move_mouse(to.x, to.y);
        update(1);
        test_support::PressButton(app(), to.x, to.y, false);
        update(2);
    }
    // A camomile of the basket laid into the order's slot.
    void lay_camomile(BouquetsScreen& flower_shop, const Bouquet& order, int slot) {
        for (const auto& flower : flower_shop.basket().flowers())
            if (const auto* shown = dynamic_cast<const ProductBouquetItem*>(flower.get());
                shown && shown->product_name() == "p_romashka_1") {
                drag(flower->position(), order.slot_position(slot));
                EXPECT_NE(order.placed(slot), nullptr) << "slot " << slot;
                return;
            }
        ADD_FAILURE() << "no camomile in the basket";
    }

    std::shared_ptr<GlobalMapScreen> map_;
    std::shared_ptr<Zeda> farm_;
};

// The first day's six camomiles, the tutorial's bouquet of three tied and paid before the farmer
// is asked: back in the town the bar shows the three left, and the farmer's answer follows the
// bar: "Here they are." only once the bar shows five.
TEST_F(MeadowbrookTownTest, AfterABouquetTheTownsBarShowsTheFlowersTheFarmerCounts) {
    ASSERT_NO_FATAL_FAILURE(take_the_farm());
    add_camomiles(farm_->product_storage_capacity() - camomiles());
    ASSERT_EQ(camomiles(), 6);
    update(2);
    EXPECT_EQ(town_bar().product_text(), L"6 / 6");

    BouquetsScreen& flower_shop = open_the_flower_shop();
    ASSERT_EQ(flower_shop.tutorial_order(), 0) << "the first visit's tutorial";
    const Bouquet& order = farm_->bouquet_order(0);
    const int money = game().money();
    for (int slot = 0; slot < order.item_count(); ++slot)
        lay_camomile(flower_shop, order, slot);
    // Its last hint read, the order is paid.
    settle();
    EXPECT_GT(game().money(), money) << "the bouquet was paid";
    EXPECT_EQ(camomiles(), 3);
    ASSERT_NO_FATAL_FAILURE(back_to_the_town(flower_shop));

    EXPECT_EQ(town_bar().product_text(), L"3 / 6") << "the town's bar after the bouquet";
    EXPECT_FALSE(farmer_takes_camomiles()) << "three are not the farmer's five";
    add_camomiles(2);
    update(2);
    EXPECT_EQ(shown_count(town_bar()), 5);
    EXPECT_TRUE(farmer_takes_camomiles()) << "the five the bar shows";
}

// The farmer asks for his five camomiles, with and without them in the boxes ("Here they are."
// beside "Not yet.", or "Not yet." alone): Escape, as the README's keys say, does nothing there:
// the talk stays at the question, nothing is given or paid. "Not yet." ends it.
TEST_F(MeadowbrookTownTest, EscapeInTheFarmersTalkDoesNothing) {
    readme_keys::expect_readme_row(readme_keys::escape_in_a_dialogue);
    ASSERT_NO_FATAL_FAILURE(take_the_farm());
    for (const int gathered : {0, 5}) {
        SCOPED_TRACE(gathered);
        add_camomiles(gathered);
        update(2);
        const int coins = game().money();
        const int flowers = camomiles();
        QuestDialogScreen& dialog = talk_to("farmer");
        QuestDialogScreen::DialogPage& question = question_of(dialog);
        EXPECT_EQ(question.text().text(), L"Have you brought the five camomiles?");
        const std::vector<std::wstring> offered = answers(question);
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.back(), L"» Not yet.");
        EXPECT_EQ(offered.size(), gathered == 5 ? 2u : 1u);

        game_.press(platform::vk::Escape);
        update(40);
        EXPECT_EQ(game_.top_screen(), &dialog) << "the talk goes on";
        EXPECT_EQ(dialog.current_page(), &question);
        EXPECT_EQ(answers(question), offered);
        EXPECT_EQ(game().money(), coins);
        EXPECT_EQ(camomiles(), flowers);

        ASSERT_NO_FATAL_FAILURE(give_answer(question, offered.size() - 1));
        EXPECT_TRUE(game_.run_until([&] { return town_on_top(); }, 100)) << "\"Not yet.\" ends it";
        settle();
    }
}

// Flowers laid into an order not yet full have left the boxes: the bar counts the boxes, as the
// farmer does. With the boxes full again, a flower taken out of the order stays in its slot: the
// boxes never hold more than they can.
TEST_F(MeadowbrookTownTest, FlowersInAnUnpaidOrderCountNeitherInTheBarNorForTheFarmer) {
    for (const char* hint : {"bouquets", "bouquets_1", "full_bouquet", "bouquet_sell_showed"})
        session().user()->add_seen_hint(hint);
    ASSERT_NO_FATAL_FAILURE(take_the_farm());
    add_camomiles(farm_->product_storage_capacity() - camomiles());
    BouquetsScreen* flower_shop = &open_the_flower_shop();
    const Bouquet& order = farm_->bouquet_order(0);
    ASSERT_GE(order.item_count(), 3);
    lay_camomile(*flower_shop, order, 0);
    lay_camomile(*flower_shop, order, 1);
    ASSERT_FALSE(order.is_complete());
    ASSERT_NO_FATAL_FAILURE(back_to_the_town(*flower_shop));

    EXPECT_EQ(town_bar().product_text(), L"4 / 6") << "two of the six lie in the order";
    EXPECT_FALSE(farmer_takes_camomiles()) << "the farmer counts the boxes' four";

    // The boxes full again, the flower in the first slot taken out onto the basket.
    add_camomiles(2);
    EXPECT_EQ(shown_count(town_bar()), 6);
    flower_shop = &open_the_flower_shop();
    const std::shared_ptr<BouquetItem> laid = order.placed(0);
    ASSERT_NE(laid, nullptr);
    const Point2I basket(BouquetItems::scatter_x + BouquetItems::scatter_width / 2,
                         BouquetItems::scatter_y + BouquetItems::scatter_height / 2);
    drag(order.slot_position(0), basket);
    EXPECT_EQ(order.placed(0), laid) << "no room in the boxes: back into its slot";
    EXPECT_EQ(camomiles(), 6) << "the boxes hold no more than they can";
    // With room made, the same flower comes back out.
    farm_->remove_products(1);
    update(2);
    drag(order.slot_position(0), basket);
    EXPECT_EQ(order.placed(0), nullptr) << "taken out of the order";
    EXPECT_EQ(camomiles(), 6);
    ASSERT_NO_FATAL_FAILURE(back_to_the_town(*flower_shop));
    EXPECT_EQ(town_bar().product_text(), L"6 / 6");
}

// An answer that acts is answered in turn: the farmer says that he planted the seedling, and,
// given his five camomiles, what he paid for them; the mayor, shown the coins saved, says that
// he hired the helper and that the coins stay the player's (they do). Each reply is a page of
// its own, and its OK ends the talk.
TEST_F(MeadowbrookTownTest, AnAnswerThatActsGetsAReplyThatSaysWhatItDid) {
    const struct {
        const char* what;
        const char* holder;
        std::size_t answer;
        const wchar_t* told;
    } cases[] = {{"the farmer's seedling", "farmer", 1, L"planted a camomile seedling"},
                 {"the farmer's coins for his camomiles", "farmer", 0, L"Here are the 50 coins I promised"},
                 {"the mayor's helper", "mayor", 0, L"Keep your coins: I have hired you the best helper"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        if (what == "the farmer's coins for his camomiles") {
            // The farm taken (with the seedling of the case before), five camomiles gathered.
            if (!game().zeda_enabled("location_1")) {
                ASSERT_NO_FATAL_FAILURE(take_the_farm());
            }
            add_camomiles(5);
        } else if (what == "the mayor's helper") {
            // The farmer's camomiles delivered (the case before), the mayor's plan heard, 155
            // coins saved.
            ASSERT_TRUE(game().has_mark("shop_box")) << "the farmer has his camomiles";
            QuestDialogScreen& plan = talk_to("mayor");
            ASSERT_NO_FATAL_FAILURE(give_answer(question_of(plan), 0));
            ASSERT_TRUE(game_.run_until([&] { return town_on_top(); }, 100));
            settle();
            game().set_money(155);
        }
        const std::size_t plants = farm_->planted().size();
        const int coins = game().money();
        const int flowers = camomiles();
        QuestDialogScreen& dialog = talk_to(c.holder);
        QuestDialogScreen::DialogPage& question = question_of(dialog);
        ASSERT_GT(question.step_buttons().size(), c.answer) << "the answer is offered";
        ASSERT_NO_FATAL_FAILURE(give_answer(question, c.answer));

        ASSERT_EQ(game_.top_screen(), &dialog) << "the talk goes on after the answer";
        QuestDialogScreen::DialogPage* reply = dialog.current_page();
        ASSERT_NE(reply, nullptr);
        ASSERT_EQ(reply->parent(), &question) << "a page of its own";
        EXPECT_NE(reply->text().text().find(c.told), std::wstring::npos) << std::string(
            reply->text().text().begin(), reply->text().text().end());
        // What the reply says is what happened.
        if (what == "the farmer's seedling") {
            EXPECT_EQ(farm_->planted().size(), plants + 1) << "the seedling stands on the farm";
        } else if (what == "the farmer's coins for his camomiles") {
            EXPECT_EQ(game().money(), coins + 50) << "the coins paid";
            EXPECT_EQ(camomiles(), flowers - 5) << "the camomiles given";
        } else {
            EXPECT_NE(game().helper(), nullptr) << "the helper is hired";
            EXPECT_EQ(game().money(), 155) << "the coins stay the player's";
        }
        ASSERT_EQ(reply->step_buttons().size(), 1u) << "its OK";
        click_centre(*reply->step_buttons().front());
        EXPECT_TRUE(game_.run_until([&] { return game_.top<QuestDialogScreen>() == nullptr; }, 100))
            << "the OK ends the talk";
        settle();
    }
}

}  // namespace
