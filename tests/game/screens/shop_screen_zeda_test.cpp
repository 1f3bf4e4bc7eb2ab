// The farm shop between days on the sample's first farm: the four warnings before a day and
// their order, the warnings switched off, "no" keeping the shop and "yes" starting the day,
// the start button before the first vegetation, the idle balloon and what restarts its
// countdown, one balloon at a time, the ways back to the town, the statistics bar's menu and
// the stack unwinding after its exit, a hint balloon not stopping the shop's frame, the
// town's farm-day loop through the shop, and the second farm's full boxes sold through the
// bouquets screen the boxes open.
#include "game/screens/shop_screen_zeda.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/display/Font.h"
#include "framework/widgets/WidgetFlags.h"
#include "tandry/controls/control_impl.h"
#include "game/base/options.h"
#include "game/controls/buy_shop_item_control.h"
#include "game/controls/buy_water_control.h"
#include "game/controls/sell_shop_vegetation.h"
#include "game/controls/sell_products_control.h"
#include "game/controls/shop_control.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/zeda/level_storage.h"
#include "game/zeda/name_list.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/product.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/shop_ridge_node.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"
#include "game/zeda/change_capacity_object.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/events.h"
#include "tandry/controls/input.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"
#include "tests/game/screens/adventure_fixture.h"
#include "tests/game/screens/balloon_watch.h"
#include "tests/game/screens/readme_keys.h"

namespace {

using namespace adventure_test;
using tovek::math::Point2I;

class ShopScreenZedaTest : public AdventureFixture {
protected:
    void SetUp() override {
        AdventureFixture::SetUp();
        warnings_before_ = game_warnings_enabled();
        set_game_warnings_option(true);
        stand_in_town();
    }
    // The player stands in the first town, whose farm is open.
    void stand_in_town() {
        game().set_location_name("location_1");
        game().enable_zeda("location_1");
        game().enter_town();
        farm_ = std::dynamic_pointer_cast<Zeda>(game().current_zeda());
        ASSERT_NE(farm_, nullptr);
    }
    // A new game of the same player, standing in the first town.
    void new_game() {
        shop_.reset();
        farm_.reset();
        session_->save_slot()->new_game("adventure");
        game().attach_session(session_.get());
        stand_in_town();
    }
    void TearDown() override {
        set_game_warnings_option(warnings_before_);
        shop_.reset();
        farm_.reset();
        AdventureFixture::TearDown();
    }

    // The shop pushed over the first screen, past its push fade.
    ShopScreenZeda& open_shop() {
        shop_ = std::make_shared<ShopScreenZeda>(*session_, [this] { journal.push_back("start day"); });
        game_.screens().push_screen(shop_.get());
        game_.run(40);
        return *shop_;
    }
    void click_centre(const tovek::tandry::Control& control) {
        const tovek::math::Point2I at = control.absolute_position();
        game_.click(at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2);
        game_.run(2);
    }
    bool shop_on_top() { return game_.top_screen() == shop_.get(); }

    // The farm's state the warnings look at: planted ridges, water and products held.
    void set_planted(int count) {
        for (const auto& ridge : farm_->ridges())
            ridge->remove_vegetation();
        for (int i = 0; i < count; ++i) {
            auto plant = std::make_shared<Vegetation>();
            plant->set_name("romashka");
            ASSERT_TRUE(farm_->plant_vegetation(plant));
        }
        ASSERT_EQ(farm_->planted_ridge_count(), count);
    }
    int water() {
        const Water probe;
        return game().inventory_for(probe).count(probe);
    }
    void set_water(int count) {
        game().remove_item(Water(), water());
        for (int i = 0; i < count; ++i)
            game().add_item(std::make_shared<Water>());
        ASSERT_EQ(water(), count);
    }
    void add_products(int count) {
        for (int i = 0; i < count; ++i) {
            auto product = std::make_shared<Product>();
            product->set_name("p_romashka_1");
            game().add_item(product);
        }
    }

    // The map with the shop this build has and stand-ins for the rest, and the player in the
    // first town, whose farmer waits for camomiles: a question whose answers a day may make
    // available, so the quest state stays as it is over a day.
    std::shared_ptr<GlobalMapScreen> enter_town_from_map(AdventureScreens screens) {
        game().set_comics_shown(true);
        user().add_seen_hint("first_town");
        screens.zeda_shop = default_adventure_screens().zeda_shop;
        auto map = std::make_shared<GlobalMapScreen>(*session_, std::move(screens));
        game_.screens().push_screen(map.get());
        game_.run(40);
        map->on_town_button("location_1");
        game_.run(40);
        TownScreen* town = map->town_screen();
        EXPECT_NE(town, nullptr);
        if (!town)
            return map;
        QuestManager& manager = town->town().quest_manager();
        tovek::tandry::quests::Quest* quest = town->town().quests().find("q1_welcome");
        EXPECT_NE(quest, nullptr);
        if (quest) {
            manager.on_sub_quest_disabled(quest->sub_quest("intro"));
            manager.on_sub_quest_enabled(quest->sub_quest("deliver"));
        }
        return map;
    }

    int products_held() {
        const Product probe;
        const InventorySection* products = game().inventory_for(probe).section("product");
        return products ? products->total_count() : 0;
    }
    // The first day played and over: the shop's boxes are the flower shop's door from now on.
    void world_after_first_day() {
        game().set_mark("first_vegetation");
        game().start_new_day();
        ASSERT_EQ(game().day(), 1);
    }

    // A point of the shop where no item and no button lies.
    const tovek::math::Point2I ground{400, 300};
    std::shared_ptr<Zeda> farm_;
    std::shared_ptr<ShopScreenZeda> shop_;
    bool warnings_before_ = true;
};

TEST_F(ShopScreenZedaTest, TheStartButtonWarnsOfTheFirstBadThingAboutTheDay) {
    // The new game's farm: one camomile planted, five water in barrels of five, boxes of six.
    ASSERT_EQ(farm_->planted_ridge_count(), 1);
    ASSERT_EQ(farm_->water_storage_capacity(), 5);
    ASSERT_EQ(farm_->product_storage_capacity(), 6);
    const struct {
        const char* name;
        int planted;
        int water;
        int products;
        bool buy_water;
        const char* warning;  // null: the day starts at once
    } cases[] = {
        {"nothing wrong", 1, 5, 0, true, nullptr},
        {"no water", 1, 0, 0, true, "root/zeda_warning/@low_water"},
        {"less water than plants", 3, 2, 0, true, "root/zeda_warning/@low_water"},
        {"as much water as plants", 3, 3, 0, true, nullptr},
        {"water cannot be bought", 1, 0, 0, false, nullptr},
        {"nothing planted and no water is no warning", 0, 0, 0, true, nullptr},
        {"boxes full", 1, 5, 6, true, "root/zeda_warning/@full_storage"},
        {"nothing planted and the boxes full", 0, 5, 6, true, "root/zeda_warning/@full_storage"},
        {"room for fewer than two flowers a plant", 1, 5, 5, true, "root/zeda_warning/@low_storage_capacity"},
        {"room for two flowers a plant", 1, 5, 4, true, nullptr},
        {"low water comes before full boxes", 1, 0, 6, true, "root/zeda_warning/@low_water"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_game();
        game().set_mark("first_vegetation");
        journal.clear();
        set_planted(c.planted);
        set_water(c.water);
        add_products(c.products);
        farm_->set_buy_water_enabled(c.buy_water);
        ShopScreenZeda& shop = open_shop();
        click_centre(shop.start_day_button());
        if (!c.warning) {
            EXPECT_EQ(journal, std::vector<std::string>{"start day"});
            EXPECT_FALSE(shop_on_top()) << "the shop pops itself";
            EXPECT_FALSE(shop.to_town_requested());
            continue;
        }
        EXPECT_TRUE(journal.empty());
        MessageScreen* box = shop.warning_screen();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(game_.top_screen(), box);
        EXPECT_EQ(box->button_set(), MessageScreen::yes_no);
        EXPECT_EQ(box->text().spot()->text(), tovek::tandry::skin()->text(c.warning));
        EXPECT_NE(box->text().spot()->text(), widened(c.warning)) << "the sample has the text";
        game_.screens().pop_screen();
        game_.screens().pop_screen();
        game_.run(2);
    }
    EXPECT_EQ(game_.stack_size(), 1u);
}

TEST_F(ShopScreenZedaTest, WithTheWarningsOffTheDayStartsEvenWithoutWater) {
    game().set_mark("first_vegetation");
    set_water(0);
    set_game_warnings_option(false);
    ShopScreenZeda& shop = open_shop();
    click_centre(shop.start_day_button());
    EXPECT_EQ(shop.warning_screen(), nullptr);
    EXPECT_EQ(journal, std::vector<std::string>{"start day"});
    EXPECT_FALSE(shop_on_top());
}

TEST_F(ShopScreenZedaTest, NoKeepsTheShopAndRefreshesItYesStartsTheDay) {
    game().set_mark("first_vegetation");
    set_water(0);
    ShopScreenZeda& shop = open_shop();
    const struct {
        const char* name;
        std::uint8_t key;
        bool starts;
    } answers[] = {{"no (Escape)", platform::vk::Escape, false}, {"yes (Enter)", platform::vk::Return, true}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        // Kept, so a rebuilt item cannot take its place in memory.
        const std::shared_ptr<ShopItem> item_before = shop.shop_control().items().front();
        click_centre(shop.start_day_button());
        MessageScreen* box = shop.warning_screen();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == box && box->control()->is_visible(); }, 60));
        game_.run(30);
        game_.press(answer.key);
        game_.run(1);
        EXPECT_EQ(shop.warning_accepted(), answer.starts);
        if (!answer.starts) {
            ASSERT_TRUE(game_.run_until([&] { return shop_on_top(); }, 60));
            EXPECT_EQ(shop.warning_screen(), nullptr) << "the closed box is let go";
            EXPECT_NE(shop.shop_control().items().front(), item_before) << "the offers were rebuilt";
            EXPECT_TRUE(journal.empty());
            game_.run(30);
        } else {
            ASSERT_TRUE(game_.run_until([&] { return !journal.empty(); }, 60));
            EXPECT_EQ(journal, std::vector<std::string>{"start day"});
            game_.run(2);
            EXPECT_EQ(game_.stack_size(), 1u) << "the shop popped itself after the box";
            EXPECT_FALSE(shop.to_town_requested());
        }
    }
}

TEST_F(ShopScreenZedaTest, BeforeTheFirstVegetationTheStartButtonOnlyBlinksItsBalloon) {
    ShopScreenZeda& shop = open_shop();
    ASSERT_FALSE(shop.shop_control().first_vegetation_done());
    tovek::tandry::Tooltip* balloon = shop.shop_control().balloon(ShopControl::first_vegetation_balloon);
    ASSERT_NE(balloon, nullptr) << "the sample's shop points at the ridge to plant";
    ASSERT_TRUE(balloon->is_visible());
    click_centre(shop.start_day_button());
    EXPECT_TRUE(journal.empty()) << "no day before the first vegetation";
    EXPECT_TRUE(shop_on_top());
    EXPECT_EQ(shop.warning_screen(), nullptr);
    // The balloon shows, hides and shows again at 0.1 s steps, then stays.
    int toggles = 0;
    bool visible = balloon->is_visible();
    for (int i = 0; i < 100; ++i) {
        game_.run(1);
        if (balloon->is_visible() != visible) {
            visible = !visible;
            ++toggles;
        }
    }
    EXPECT_GE(toggles, 3);
    EXPECT_TRUE(balloon->is_visible());
    // Idle as long as the player likes: no start balloon without the first vegetation.
    game_.run(1200);
    EXPECT_EQ(shop.start_balloon(), nullptr);
    EXPECT_FLOAT_EQ(shop.idle_left(), ShopScreenZeda::idle_period);
}

TEST_F(ShopScreenZedaTest, TenSecondsWithoutAClickShowTheStartBalloonAndAClickRestartsTheCount) {
    game().set_mark("first_vegetation");
    ShopScreenZeda& shop = open_shop();
    float last = 0.0f;
    ASSERT_TRUE(wait_for_balloon([&] { return shop.start_balloon() != nullptr; }, [&] { return shop.idle_left(); },
                                 last));
    // A step of the driver may hold two updates.
    EXPECT_LE(last, 0.021f) << "shown when the countdown ran out";
    tovek::tandry::Tooltip* balloon = shop.start_balloon();
    EXPECT_EQ(balloon->parent(), shop.control());
    EXPECT_TRUE(balloon->is_flipped_vertical());
    ASSERT_NE(balloon->content(), nullptr);
    // Built plainly: neither the balloon nor its text lets the mouse through.
    const tovek::tandry::Control* parts[] = {balloon, balloon->content()};
    for (const tovek::tandry::Control* part : parts)
        EXPECT_EQ(part->widget()->flagsMod.removeFlags & Lumo::FlagMouse, 0);
    // The sample's place: its tail on the start button, its box inside the window and off the
    // button and everything else to click.
    game_.run(1);
    scripted_play::BalloonWatch watch;
    watch.look(app());
    ASSERT_EQ(watch.seen().size(), 1u) << watch.listing();
    EXPECT_EQ(watch.faults(), "") << watch.listing();
    EXPECT_FLOAT_EQ(shop.idle_left(), ShopScreenZeda::idle_period);
    game_.run(500);
    EXPECT_EQ(shop.start_balloon(), balloon) << "the countdown waits while the balloon is up";
    EXPECT_FLOAT_EQ(shop.idle_left(), ShopScreenZeda::idle_period);

    // Covered by another screen the balloon goes, and the countdown starts again when the shop
    // is top; a click on the ground half way restarts it.
    auto cover = std::make_shared<StandInScreen>(app(), "cover");
    game_.screens().push_modal_screen(cover.get());
    game_.run(2);
    EXPECT_EQ(shop.start_balloon(), nullptr);
    close_top();
    ASSERT_TRUE(shop_on_top());
    EXPECT_EQ(shop.start_balloon(), nullptr);
    EXPECT_GT(shop.idle_left(), 9.5f) << "counting from ten seconds again";
    ASSERT_TRUE(game_.run_until([&] { return shop.idle_left() < 5.0f; }));
    EXPECT_EQ(shop.start_balloon(), nullptr);
    ASSERT_EQ(shop.shop_control().item_at(ground), nullptr);
    game_.click(ground.x, ground.y);
    game_.run(1);
    EXPECT_GT(shop.idle_left(), 9.9f);
    ASSERT_TRUE(wait_for_balloon([&] { return shop.start_balloon() != nullptr; }, [&] { return shop.idle_left(); },
                                 last));
    EXPECT_LE(last, 0.021f);
}

// Each of the shop's balloons is checked on its own, first vegetation, selling, water, at every
// refresh; a hint's balloon over the shop leaves them where they are, and the start balloon's
// countdown runs whatever balloon of the shop is up.
TEST_F(ShopScreenZedaTest, EachBalloonOfTheShopIsCheckedOnItsOwn) {
    ShopControl::Balloon kinds[] = {ShopControl::first_vegetation_balloon, ShopControl::sell_balloon,
                                    ShopControl::water_balloon};
    auto shown = [&](ShopControl& control) {
        std::vector<ShopControl::Balloon> up;
        for (ShopControl::Balloon kind : kinds)
            if (control.balloon(kind))
                up.push_back(kind);
        return up;
    };
    // Each balloon's reason holds at once: no first vegetation, flowers in the boxes, water
    // that may be bought and was never bought.
    add_products(2);
    user().add_seen_hint("can_buy_water");
    ShopScreenZeda& shop = open_shop();
    ShopControl& control = shop.shop_control();
    const std::vector<ShopControl::Balloon> all(std::begin(kinds), std::end(kinds));
    EXPECT_EQ(shown(control), all);
    game_.run(60);
    EXPECT_EQ(shown(control), all) << "none waits for another";

    // The first vegetation bought: its balloon goes, the other two stay, and the start balloon
    // comes after ten quiet seconds although they are up.
    game().set_mark("first_vegetation");
    control.refresh();
    game_.run(2);
    const std::vector<ShopControl::Balloon> later{ShopControl::sell_balloon, ShopControl::water_balloon};
    EXPECT_EQ(shown(control), later);
    float last = 0.0f;
    ASSERT_TRUE(wait_for_balloon([&] { return shop.start_balloon() != nullptr; }, [&] { return shop.idle_left(); },
                                 last));

    // A hint over the shop: the shop's balloons stay under it.
    game().tutorial().queue_hint("shop_location_1", "start_day");
    ASSERT_TRUE(game_.run_until([&] { return game_.top<TutorialScreen>() != nullptr; }, 60));
    EXPECT_EQ(shown(control), later);
    EXPECT_EQ(shop.start_balloon(), nullptr) << "the start balloon goes when the shop loses the top";
}

// The shop's item of the kind; null when it does not stand in the shop.
template <class Item>
Item* shop_item(ShopControl& control) {
    for (const auto& item : control.items())
        if (auto* found = dynamic_cast<Item*>(item.get()))
            return found;
    return nullptr;
}

Point2I centre_of(const tovek::harvora::ChangeCapacityObject& picture) {
    return picture.position() + tovek::math::Vector2I(picture.dimensions().width / 2, picture.dimensions().height / 2);
}

TEST_F(ShopScreenZedaTest, OnTheFirstVisitAClickOnTheBoxOrTheFullBarrelOpensNothing) {
    ASSERT_EQ(game().day(), 0);
    ShopScreenZeda& shop = open_shop();
    ShopControl& control = shop.shop_control();
    auto* boxes = shop_item<tovek::harvora::ProductStorageShopItem>(control);
    auto* barrels = shop_item<tovek::harvora::WaterStorageShopItem>(control);
    ASSERT_TRUE(boxes && barrels);
    ASSERT_FALSE(boxes->level_pictures().empty());
    ASSERT_FALSE(barrels->level_pictures().empty());
    ASSERT_TRUE(barrels->water_full()) << "a new farm's barrel is full";
    const struct {
        const char* what;
        Point2I at;
    } clicks[] = {
        {"the box before the first day", centre_of(*boxes->level_pictures().front())},
        {"the full barrel", centre_of(*barrels->level_pictures().front())},
    };
    for (const auto& click : clicks) {
        const Point2I at = control.absolute_position() + tovek::math::Vector2I(click.at.x, click.at.y);
        game_.click(at.x, at.y);
        game_.run(30);
        EXPECT_TRUE(control.popup() == nullptr || control.popup()->parent() == nullptr) << click.what;
        EXPECT_TRUE(control.controllers().empty()) << "nothing grows out of the click: " << click.what;
    }
    EXPECT_EQ(game().money(), 60);
}

// Where a popup's text is drawn: centred on its anchor, from the anchor's y down the font's
// height.
tovek::math::Rect2 text_place(const char* font, const std::wstring& text, const Point2I& anchor) {
    Lumo::Font* drawn = tovek::tandry::skin()->font(font);
    const int width = drawn->MeasureString(text);
    return {Point2I(anchor.x - width / 2, anchor.y), tovek::math::Dimensions2I(width, drawn->GetHeight())};
}

// Nothing the popup draws lies over its buttons, which lie inside the popup.
void expect_buttons_free(const tovek::tandry::Control& popup, std::initializer_list<const tovek::tandry::Control*> buttons,
                         std::initializer_list<std::pair<const char*, tovek::math::Rect2>> drawn) {
    for (const tovek::tandry::Control* button : buttons) {
        const tovek::math::Rect2 place(button->position(), button->dimensions());
        for (const auto& [what, rect] : drawn)
            EXPECT_TRUE(place.intersection(rect).is_empty()) << what << " lies over a button";
        EXPECT_GE(button->position().x, 0);
        EXPECT_LE(button->position().x + button->dimensions().width, popup.dimensions().width);
        EXPECT_LE(button->position().y + button->dimensions().height, popup.dimensions().height);
    }
}

TEST_F(ShopScreenZedaTest, TheSalePopupOfEachPlantShowsItsNameAndPriceOverFreeButtons) {
    // Each of the sample's plants clicked on its ridge: the name and price right of the
    // picture, no description, the buttons 10 under the price line; the sample's picture box
    // and price line keep the plant off the buttons.
    game().set_mark("first_vegetation");
    game().set_mark("shop_vegetation");
    ShopScreenZeda& shop = open_shop();
    ShopControl& control = shop.shop_control();
    Lumo::Font* price_font = tovek::tandry::skin()->font("root/shop_medium/font");
    for (const char* kind : {"romashka", "romashka_big", "bluebell", "sunflower"}) {
        SCOPED_TRACE(kind);
        for (const auto& ridge : farm_->ridges())
            ridge->remove_vegetation();
        auto plant = std::make_shared<Vegetation>();
        plant->set_name(kind);
        ASSERT_TRUE(farm_->plant_vegetation(plant));
        control.refresh();
        auto* ridges = shop_item<tovek::harvora::RidgesShopItem>(control);
        ASSERT_NE(ridges, nullptr);
        ASSERT_NE(ridges->first_vegetation_node(), nullptr);
        const Point2I centre = ridges->first_vegetation_node()->centre();
        const Point2I at = control.absolute_position() + tovek::math::Vector2I(centre.x, centre.y);
        game_.move_mouse(at.x, at.y);
        game_.run(2);
        game_.click(at.x, at.y);
        game_.run(30);
        ASSERT_NE(ridges->popup(), nullptr);
        auto* sale = dynamic_cast<tovek::harvora::SellShopVegetation*>(ridges->popup()->content());
        ASSERT_NE(sale, nullptr);
        const tovek::harvora::PopupItemFace& face = sale->face();
        EXPECT_EQ(face.title(), tovek::tandry::skin()->text(std::string("root/item_names/@") + kind));
        const int column = face.picture_position().x + face.picture_box().width + 20;
        EXPECT_GE(face.title_anchor().x, column) << "the texts stand right of the picture";
        const int buttons_y = face.price_anchor().y + price_font->GetHeight() + 10;
        EXPECT_EQ(sale->sell_button().position().y, buttons_y);
        EXPECT_EQ(sale->cancel_button().position().y, buttons_y);
        expect_buttons_free(*sale, {&sale->sell_button(), &sale->cancel_button()},
                            {{"the plant", {face.drawn_picture_position(), face.drawn_picture_size()}},
                             {"the name", text_place("root/shop_large/font", face.title(), face.title_anchor())},
                             {"the price", text_place("root/shop_medium/font", face.price(), face.price_anchor())}});
        click_centre(sale->cancel_button());
        game_.run(20);
        EXPECT_EQ(farm_->planted_ridge_count(), 1) << "cancelled: the plant stays";
    }
}

TEST_F(ShopScreenZedaTest, EachBuyPopupShowsItsDescriptionOverFreeButtons) {
    // The buy popups of the first farm's ridge, barrel, box and well: the buttons 10 under the
    // description; the sample's picture box and lines keep the picture and texts off them.
    for (const char* mark : {"first_vegetation", "shop_ridges", "shop_barrel", "shop_box", "shop_well"})
        game().set_mark(mark);
    // Their hints were read: no balloon over the shop takes the clicks.
    for (const char* hint : {"new_ridge", "barrel", "box", "well"})
        user().add_seen_hint(hint);
    game().set_money(1000);
    ShopScreenZeda& shop = open_shop();
    ShopControl& control = shop.shop_control();
    auto* ridges = shop_item<tovek::harvora::RidgesShopItem>(control);
    auto* barrels = shop_item<tovek::harvora::WaterStorageShopItem>(control);
    auto* boxes = shop_item<tovek::harvora::ProductStorageShopItem>(control);
    auto* well = shop_item<tovek::harvora::WellShopItem>(control);
    ASSERT_NE(ridges, nullptr);
    ASSERT_NE(barrels, nullptr);
    ASSERT_NE(boxes, nullptr);
    ASSERT_NE(well, nullptr);
    std::shared_ptr<tovek::tandry::Tooltip> ridge_frame;
    const struct {
        const char* what;
        std::function<tovek::tandry::Tooltip*()> open;
    } cases[] = {
        {"ridge",
         [&] {
             ridges->open_ridge_popup({400, 300}, control);
             // The ridges let their popup go when it closes.
             ridge_frame = ridges->popup();
             return ridge_frame.get();
         }},
        {"barrel",
         [&] {
             control.open_item_popup(*barrels, {400, 300});
             return control.popup();
         }},
        {"box",
         [&] {
             control.open_item_popup(*boxes, {400, 300});
             return control.popup();
         }},
        {"well",
         [&] {
             control.open_item_popup(*well, {400, 300});
             return control.popup();
         }},
    };
    Lumo::Font* title_font = tovek::tandry::skin()->font("root/font/default");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tovek::tandry::Tooltip* frame = c.open();
        ASSERT_NE(frame, nullptr);
        game_.run(30);
        auto* buy = dynamic_cast<tovek::harvora::BuyShopItemControl*>(frame->content());
        ASSERT_NE(buy, nullptr);
        ASSERT_TRUE(buy->buy_button().is_visible()) << "the money pays for it";
        const tovek::harvora::PopupItemFace& face = buy->face();
        tovek::tandry::TextSpot& about = buy->description();
        EXPECT_FALSE(about.text().empty());
        const int buttons_y = about.position().y + about.dimensions().height + 10;
        EXPECT_EQ(buy->buy_button().position().y, buttons_y);
        EXPECT_EQ(buy->cancel_button().position().y, buttons_y);
        EXPECT_LE(face.title_anchor().y + title_font->GetHeight(), face.price_anchor().y) << "the title over the price";
        EXPECT_LE(face.price_anchor().y + title_font->GetHeight(), about.position().y) << "the price over the description";
        expect_buttons_free(*buy, {&buy->buy_button(), &buy->cancel_button()},
                            {{"the picture", {face.drawn_picture_position(), face.drawn_picture_size()}},
                             {"the title", text_place("root/font/default", face.title(), face.title_anchor())},
                             {"the price", text_place("root/font/default", face.price(), face.price_anchor())},
                             {"the description", {about.position(), about.dimensions()}}});
        click_centre(buy->cancel_button());
        game_.run(20);
        EXPECT_EQ(frame->parent(), nullptr) << "cancelled";
    }
}

TEST_F(ShopScreenZedaTest, TheWaterPopupsChoicesAreButtonsEvenlySpaced) {
    game().set_mark("first_vegetation");
    user().add_seen_hint("can_buy_water");
    user().add_seen_hint("buy_water");
    set_water(1);
    ShopScreenZeda& shop = open_shop();
    ShopControl& control = shop.shop_control();
    auto* barrels = shop_item<tovek::harvora::WaterStorageShopItem>(control);
    ASSERT_NE(barrels, nullptr);
    const Point2I at = control.absolute_position() +
                       tovek::math::Vector2I(centre_of(*barrels->level_pictures().front()).x,
                                             centre_of(*barrels->level_pictures().front()).y);
    game_.move_mouse(at.x, at.y);
    game_.run(2);
    game_.click(at.x, at.y);
    game_.run(30);
    ASSERT_NE(control.popup(), nullptr);
    auto* water = dynamic_cast<tovek::harvora::BuyWaterControl*>(control.popup()->content());
    ASSERT_NE(water, nullptr);
    const tovek::tandry::StringButton* choices[] = {&water->buy_button(), &water->buy_all_button(),
                                                   &water->exit_button()};
    // In a row, the same gap between neighbours as from the popup's edges.
    const int gap = choices[0]->position().x;
    EXPECT_GT(gap, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(choices[i]->position().y, choices[0]->position().y);
        EXPECT_EQ(choices[i]->dimensions(), choices[0]->dimensions());
        const int right = choices[i]->position().x + choices[i]->dimensions().width;
        const int next = i < 2 ? choices[i + 1]->position().x : water->dimensions().width;
        EXPECT_EQ(next - right, gap) << "evenly spaced";
    }
    // Each a button: a board's light face round its label, not the popup's dark board.
    const std::vector<std::uint32_t> frame = game_.frame();
    const std::uint32_t board = game_.pixel(frame, water->absolute_position().x + 4, water->absolute_position().y + 4);
    for (const tovek::tandry::StringButton* choice : choices) {
        const Point2I corner = choice->absolute_position();
        const std::uint32_t face = game_.pixel(frame, corner.x + 10, corner.y + choice->dimensions().height / 2);
        EXPECT_NE(face, board) << tovek::tandry::narrow_text(choice->label());
        EXPECT_GT((face >> 16 & 0xFF) + (face >> 8 & 0xFF) + (face & 0xFF), 3 * 200u)
            << "a light face behind " << tovek::tandry::narrow_text(choice->label());
    }
}

TEST_F(ShopScreenZedaTest, APurchaseThroughThePopupBuysAndClosesIt) {
    game().set_money(10000);
    game().set_mark("shop_box");
    game().set_mark("first_vegetation");
    // The box's hint was read: no balloon over the shop takes the clicks.
    user().add_seen_hint("box");
    ShopScreenZeda& shop = open_shop();
    ShopControl& control = shop.shop_control();
    auto* boxes = shop_item<tovek::harvora::ProductStorageShopItem>(control);
    ASSERT_NE(boxes, nullptr);
    ASSERT_NE(boxes->next_picture(), nullptr);
    const Point2I centre = centre_of(*boxes->next_picture());
    const Point2I at = control.absolute_position() + tovek::math::Vector2I(centre.x, centre.y);
    game_.click(at.x, at.y);
    game_.run(30);
    ASSERT_NE(control.popup(), nullptr);
    auto* popup = dynamic_cast<tovek::harvora::BuyShopItemControl*>(control.popup()->content());
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->buy_button().is_visible());
    click_centre(popup->buy_button());
    EXPECT_LT(game().money(), 10000);
    EXPECT_EQ(control.popup()->parent(), nullptr) << "closed, shrinking into the click point";
    EXPECT_EQ(control.controllers().size(), 1u);
}

TEST_F(ShopScreenZedaTest, APressRestartsTheCountdownEvenWhenAnotherControlTookIt) {
    game().set_mark("first_vegetation");
    ShopScreenZeda& shop = open_shop();
    game_.run(300);
    ShopScreenZeda::InputHandler handler(&shop);
    tovek::tandry::Input input;
    input.set_cursor_position({10, 10});
    tovek::tandry::PositionEvent move(&input, {0, 0});
    EXPECT_TRUE(handler.wants_event(move).value);
    EXPECT_FALSE(handler.on_event(move).value);
    EXPECT_LT(shop.idle_left(), 8.0f) << "a move is no click";
    tovek::tandry::SelectPressEvent press(&input);
    press.set_processed_by(&shop.start_day_button());
    EXPECT_FALSE(handler.on_event(press).value) << "the handler never takes an event";
    EXPECT_FLOAT_EQ(shop.idle_left(), ShopScreenZeda::idle_period);
}

TEST_F(ShopScreenZedaTest, EscapeAndTheToTownButtonLeaveTowardTheTown) {
    readme_keys::expect_readme_row(readme_keys::escape_in_the_farm_shop);
    game().set_mark("first_vegetation");
    const struct {
        const char* name;
        std::function<void(ShopScreenZeda&)> leave;
    } ways[] = {{"Escape", [&](ShopScreenZeda&) { game_.press(platform::vk::Escape); }},
                {"to-town button", [&](ShopScreenZeda& shop) { click_centre(shop.to_town_button()); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ShopScreenZeda& shop = open_shop();
        EXPECT_FALSE(shop.to_town_requested());
        EXPECT_EQ(shop.to_town_button().label(), tovek::tandry::skin()->text("root/button/to_town_from_shop/@label"));
        way.leave(shop);
        game_.run(2);
        EXPECT_TRUE(shop.to_town_requested());
        EXPECT_EQ(game_.stack_size(), 1u);
        EXPECT_TRUE(journal.empty());
    }
}

TEST_F(ShopScreenZedaTest, TheBarsMenuButtonOpensTheGameMenuAndItsBackButtonReturns) {
    ShopScreenZeda& shop = open_shop();
    click_centre(shop.shop_control().stat_bar().menu_button());
    // The click is taken in one update and the shop answers it in its next own step.
    ASSERT_TRUE(game_.run_until([&] { return shop.game_menu() != nullptr; }, 3));
    GameMenuScreen* menu = shop.game_menu();
    EXPECT_TRUE(game_.run_until([&] { return game_.top_screen() == menu; }, 5)) << "pushed modally";
    EXPECT_FALSE(shop.shop_control().menu_requested()) << "the request is taken once";
    const std::shared_ptr<ShopItem> item_before = shop.shop_control().items().front();
    game_.run(30);
    click_centre(menu->back_button());
    ASSERT_TRUE(game_.run_until([&] { return shop_on_top(); }, 60));
    EXPECT_EQ(shop.game_menu(), nullptr) << "the closed menu is let go";
    EXPECT_NE(shop.shop_control().items().front(), item_before) << "the offers were rebuilt";
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(shop.to_town_requested());
}

TEST_F(ShopScreenZedaTest, TheMenusExitUnwindsTheShopTheTownAndTheMap) {
    auto map = enter_town_from_map(stand_ins());
    ASSERT_NE(map->town_screen(), nullptr);
    map->town_screen()->on_zeda_button();
    game_.run(40);
    auto* shop = game_.top<ShopScreenZeda>();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(game_.stack_size(), 4u);
    click_centre(shop->shop_control().stat_bar().menu_button());
    ASSERT_TRUE(game_.run_until([&] { return shop->game_menu() != nullptr; }, 3));
    GameMenuScreen* menu = shop->game_menu();
    game_.run(30);
    click_centre(menu->exit_button());
    ASSERT_TRUE(game_.run_until([&] { return game_.stack_size() == 1u; }, 60));
    EXPECT_TRUE(session_->exit_requested());
    EXPECT_EQ(map->town_screen(), nullptr) << "the map let the town go, and the town its shop";
    EXPECT_TRUE(journal.empty()) << "no stand-in opened on the way down";
}

TEST_F(ShopScreenZedaTest, AHintBalloonDoesNotStopTheShopsOwnFrame) {
    game().tutorial().queue_hint("shop_location_1", "start_day");
    ShopScreenZeda& shop = open_shop();
    auto* balloon = game_.top<TutorialScreen>();
    ASSERT_NE(balloon, nullptr) << "the shop showed its context's hint";
    EXPECT_EQ(balloon->hint(), "start_day");
    EXPECT_TRUE(user().has_seen_hint("start_day"));
    EXPECT_FALSE(shop.refresh_pending()) << "the offers were rebuilt in the frame that showed the balloon";
    game().tutorial().queue_hint("shop_location_2", "box");
    game_.run(30);
    ASSERT_NE(balloon->close_button(), nullptr);
    click_centre(*balloon->close_button());
    ASSERT_TRUE(game_.run_until([&] { return shop_on_top(); }, 120));
    game_.run(5);
    EXPECT_TRUE(shop_on_top()) << "a hint of another farm's shop is not shown here";
}

// The shop's hints point at what they sell as the field shows it, on every farm that sells it
// (a hint is shown once, in whichever shop first offers the item): the next box and barrel
// after the one the farm comes with, the well and a bed still to install. An object's place
// is its footprint and the picture drawn above it.
TEST_F(ShopScreenZedaTest, TheShopsHintsPointAtWhatTheySellOnEveryFarm) {
    using tovek::math::Point2I;
    struct Area {
        int left, top, right, bottom;
        bool holds(const Point2I& at) const { return at.x >= left && at.x < right && at.y >= top && at.y < bottom; }
    };
    auto footprint = [](const Obstacle& obstacle, int picture_top) {
        return Area{obstacle.position().x, std::min(picture_top, obstacle.position().y),
                    obstacle.position().x + obstacle.dimensions().width,
                    obstacle.position().y + obstacle.dimensions().height};
    };
    // The level after the first of a storage: its box or barrel and the picture at its place.
    auto next_level = [&](const Zeda& farm, const LevelStorage& storage) -> std::vector<Area> {
        if (storage.level_count() < 2)
            return {};
        const StorageLevel& level = storage.level(1);
        return {footprint(*farm.dynamic_obstacle(level.object), level.position.y)};
    };
    auto well = [&](const Zeda& farm) -> std::vector<Area> {
        if (farm.dynamic_obstacles().count("well") == 0)
            return {};
        const Obstacle& obstacle = *farm.dynamic_obstacle("well");
        Area area = footprint(obstacle, obstacle.position().y + obstacle.image_offset().y);
        if (const Lumo::Image* picture = obstacle.image()) {
            area.left = std::min(area.left, obstacle.position().x + obstacle.image_offset().x);
            area.right = std::max(area.right, obstacle.position().x + obstacle.image_offset().x + picture->GetWidth());
        }
        return {area};
    };
    auto beds = [&](const Zeda& farm) {
        std::vector<Area> areas;
        for (const auto& ridge : farm.uninstalled_ridges())
            areas.push_back(footprint(*ridge->obstacle(), ridge->position().y));
        return areas;
    };
    const struct {
        const char* hint;
        const char* kind;  // in the location's shop list
        std::function<std::vector<Area>(const Zeda&)> objects;
    } cases[] = {
        {"box", "product_storage", [&](const Zeda& farm) { return next_level(farm, farm.product_storage()); }},
        {"barrel", "water_storage", [&](const Zeda& farm) { return next_level(farm, farm.water_storage()); }},
        {"well", "well", well},
        {"new_ridge", "ridges", beds},
    };
    auto sells = [](const std::string& location, const std::string& kind) {
        const auto document = location_document(location);
        const auto buy = document ? document->find_node("zeda/shop/buy") : nullptr;
        const auto* items = buy ? buy->find_attribute("items") : nullptr;
        const std::vector<std::string> kinds =
            items ? split_names(tovek::tandry::narrow_text(items->value())) : std::vector<std::string>();
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    std::map<std::string, int> farms_selling;
    for (const char* location : {"location_1", "location_2", "location_3", "location_4"}) {
        SCOPED_TRACE(location);
        farm_.reset();
        game().leave_town();
        game().set_location_name(location);
        game().enable_zeda(location);
        game().enter_town();
        farm_ = std::dynamic_pointer_cast<Zeda>(game().current_zeda());
        ASSERT_NE(farm_, nullptr);
        for (const auto& c : cases) {
            if (!sells(location, c.kind))
                continue;
            const std::vector<Area> objects = c.objects(*farm_);
            EXPECT_FALSE(objects.empty()) << c.hint << ": the farm sells " << c.kind << " but has no place for it";
            ++farms_selling[c.hint];
            const Point2I at = tovek::tandry::TandryPropertyHolder(std::string("root/tutorial/") + c.hint, false)
                                   .get_point("baloon_pos", Point2I(-1000, -1000));
            EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [&](const Area& area) { return area.holds(at); }))
                << c.hint << " points at " << at.x << "; " << at.y;
        }
    }
    // Every farm sells boxes, barrels and beds; two of them a well (location_2 has none and
    // location_4 does not sell its own).
    EXPECT_EQ(farms_selling, (std::map<std::string, int>{{"barrel", 4}, {"box", 4}, {"new_ridge", 4}, {"well", 2}}));
}

// The shop with its two buttons and the start balloon.
TEST_F(ShopScreenZedaTest, TheShopsFrame) {
    game().set_mark("first_vegetation");
    ShopScreenZeda& shop = open_shop();
    ASSERT_TRUE(game_.run_until([&] { return shop.start_balloon() != nullptr; }));
    game_.run(2);
    expect_golden("shop_screen_zeda");
}

// The town's farm-day loop with the shop: the farm button opens it, its start button makes the
// map start the day, and after the day it opens again; left toward the town it stays closed.
TEST_F(ShopScreenZedaTest, TheTownsFarmDayLoopGoesThroughTheShop) {
    game().set_mark("first_vegetation");
    auto map = enter_town_from_map(stand_ins());
    TownScreen* town = map->town_screen();
    ASSERT_NE(town, nullptr);
    const int day = game().day();

    town->on_zeda_button();
    game_.run(40);
    auto* shop = game_.top<ShopScreenZeda>();
    ASSERT_NE(shop, nullptr);
    click_centre(shop->start_day_button());
    game_.run(2);
    EXPECT_EQ(top_name(), "day");
    EXPECT_EQ(game().day(), day + 1);
    EXPECT_TRUE(game().is_in_zeda());
    EXPECT_EQ(town->zeda_shop_screen(), nullptr) << "the town let the shop go";
    // The day ends: back in the town, the shop opens again.
    game().leave_zeda();
    close_top();
    shop = game_.top<ShopScreenZeda>();
    ASSERT_NE(shop, nullptr);
    game_.run(40);
    game_.press(platform::vk::Escape);
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), town);
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), town) << "left toward the town, the shop stays closed";
    EXPECT_EQ(journal, (std::vector<std::string>{"day"}));
}

// On Bluebell Hollow's farm, as on the first, full boxes between days are emptied as a player
// does it: a click on the first box opens the bouquets screen, where each row's "Sell all" sells
// its flowers (bluebells and camomiles there).
TEST_F(ShopScreenZedaTest, BluebellHollowsBoxesOpenTheFlowerShopWhoseSellAllEmptiesThem) {
    for (const char* hint : {"bouquets", "full_bouquet", "bouquet_sell_showed", "bouquets_1", "bouquets_2", "bouquets_3",
                             "bouquets_4", "sell_prod", "box"})
        user().add_seen_hint(hint);
    world_after_first_day();
    farm_.reset();
    game().leave_town();
    game().set_location_name("location_2");
    game().enable_zeda("location_2");
    game().enter_town();
    farm_ = std::dynamic_pointer_cast<Zeda>(game().current_zeda());
    ASSERT_NE(farm_, nullptr);
    const std::vector<std::string> flowers = {"p_bluebell_1", "p_romashka_1"};
    const int capacity = farm_->product_storage_capacity();
    ASSERT_GT(capacity, 0);
    for (int i = 0; i < capacity; ++i) {
        auto product = std::make_shared<Product>();
        product->set_name(flowers[static_cast<std::size_t>(i) % flowers.size()]);
        game().add_item(product);
    }
    ASSERT_EQ(products_held(), capacity) << "the boxes are full";
    const int money = game().money();

    ShopScreenZeda& shop = open_shop();
    ShopControl& control = shop.shop_control();
    auto* boxes = shop_item<tovek::harvora::ProductStorageShopItem>(control);
    ASSERT_NE(boxes, nullptr);
    ASSERT_FALSE(boxes->level_pictures().empty());
    const Point2I first = centre_of(*boxes->level_pictures().front());
    const Point2I at = control.absolute_position() + tovek::math::Vector2I(first.x, first.y);
    game_.move_mouse(at.x, at.y);
    game_.run(2);
    game_.click(at.x, at.y);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<BouquetsScreen>() != nullptr; }, 60))
        << "the box opens the flower shop";
    BouquetsScreen& flower_shop = *game_.top<BouquetsScreen>();
    // Past its push fade, which takes no click.
    game_.run_undrawn(30);
    auto* row = dynamic_cast<tovek::harvora::SellProductsControl*>(flower_shop.sell_control());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->is_enabled());
    for (std::size_t kind = 0; kind < flowers.size(); ++kind) {
        ASSERT_FALSE(row->slots().empty());
        tovek::harvora::SellProductsControl::Slot& slot = *row->slots().front();
        ASSERT_FALSE(slot.is_empty()) << "a row of flowers to sell";
        EXPECT_EQ(slot.products().front()->name(), flowers[kind]) << "the rows in the order of the names";
        ASSERT_TRUE(slot.sell_all_button().is_visible());
        click_centre(slot.sell_all_button());
        game_.run(3);
    }
    EXPECT_EQ(products_held(), 0) << "Sell all emptied the boxes";
    EXPECT_GT(game().money(), money) << "and paid for the flowers";
    click_centre(flower_shop.back_button());
    EXPECT_TRUE(game_.run_until([&] { return shop_on_top(); }, 60));
}

// Without the farm day's screen in this build the map refuses the day: nothing passes, and the
// player is back in the shop after the box.
TEST_F(ShopScreenZedaTest, AFarmDayThisBuildCannotShowStartsNothing) {
    game().set_mark("first_vegetation");
    AdventureScreens screens = stand_ins();
    screens.zeda_day = nullptr;
    auto map = enter_town_from_map(screens);
    ASSERT_NE(map->town_screen(), nullptr);
    map->town_screen()->on_zeda_button();
    game_.run(40);
    const int day = game().day();
    click_centre(game_.top<ShopScreenZeda>()->start_day_button());
    game_.run(2);
    auto* box = game_.top<MessageScreen>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().spot()->text(), L"The farm day screen is not built yet.");
    EXPECT_EQ(game().day(), day);
    EXPECT_FALSE(game().is_in_zeda());
    game_.run(30);
    game_.press(platform::vk::Return);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<ShopScreenZeda>() != nullptr; }, 120));
    EXPECT_EQ(game().day(), day);
}

}  // namespace
