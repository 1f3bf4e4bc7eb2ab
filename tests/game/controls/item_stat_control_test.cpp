// The statistics bar on the sample game: no burst on the first fill and a burst on a change,
// money that comes back to its amount between two updates, money with delimiters, day 0 as 1,
// C stored in the options, the developer keys only with cheats, the experience fraction as a
// table, the menu flag and the experience area whose click reaches the level-up screen.
#include "game/controls/item_stat_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Image.h"
#include "game/controls/level_up_control.h"
#include "game/controls/progress_spot.h"
#include "game/screens/level_up_screen.h"
#include "game/world/exp_levels.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/config/config_values.h"
#include "tandry/controls/events.h"
#include "tandry/particles/particles_static.h"
#include "tandry/xml/xml_node.h"
#include "tests/game/controls/field_controls_world.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::ExpLevels;
using tovek::harvora::ItemStatControl;
using tovek::math::Point2I;

class StatBarTest : public ::testing::Test {
protected:
    explicit StatBarTest(bool cheats = false) : world_(configuration(cheats)) {}
    void TearDown() override { bar_.reset(); }

    static game_screens_test::DriverConfiguration configuration(bool cheats) {
        game_screens_test::DriverConfiguration result;
        result.cheats_enabled = cheats;
        return result;
    }
    tovek::harvora::Game& game() { return world_.game(); }
    tovek::harvora::Zeda& farm() { return world_.farm(); }
    ItemStatControl& make_bar() {
        farm();
        bar_ = std::make_unique<ItemStatControl>(world_.root(), game());
        return *bar_;
    }
    void draw() { world_.driver().run(1); }
    // A key press as the dispatcher hands it to the bar; the bar never takes one.
    void press(int key) {
        tovek::tandry::Input input;
        const tovek::tandry::KeyPressEvent event(&input, key, false);
        ASSERT_TRUE(bar_->wants_event(event).value);
        EXPECT_FALSE(bar_->on_event(event).value) << "the bar never takes a key";
    }
    int water() { return game().inventory_for(tovek::harvora::Water()).count(tovek::harvora::Water()); }
    std::wstring water_line(bool with_capacity) {
        std::wstring text = std::to_wstring(water());
        if (with_capacity)
            text += L" / " + std::to_wstring(farm().water_storage_capacity());
        return text;
    }
    Point2I centre_of(const tovek::tandry::Control& control) {
        const Point2I at = control.absolute_position();
        return {at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2};
    }

    field_controls_test::ControlsWorld world_;
    std::unique_ptr<ItemStatControl> bar_;
};

TEST_F(StatBarTest, TheFirstFillShowsNoBurstAndALaterChangeOfWaterShowsOne) {
    tovek::tandry::option_show_capacity().set(1);
    ItemStatControl& bar = make_bar();
    EXPECT_EQ(bar.water_text(), water_line(true));
    EXPECT_EQ(bar.particles().parent(), &bar);
    EXPECT_FALSE(bar.particles().has_emitters()) << "no burst for the first texts";
    game().add_item(std::make_shared<tovek::harvora::Water>());
    EXPECT_EQ(bar.water_text(), water_line(true));
    EXPECT_TRUE(bar.particles().has_emitters()) << "a burst at the water counter";
}

// The Flowers counter counts the flowers in the boxes, the count a quest giver takes: a flower
// laid into an order leaves it at once, one taken back out of the order comes back, and paying
// the order changes nothing more. A bar made later, as a town's or a shop's is, shows the same.
TEST_F(StatBarTest, TheFlowersCounterCountsTheBoxesAsAQuestGiverDoes) {
    tovek::tandry::option_show_capacity().set(1);
    ItemStatControl& bar = make_bar();
    ASSERT_GT(farm().bouquet_order_count(), 0);
    tovek::harvora::Bouquet& order = farm().bouquet_order(0);
    ASSERT_GT(order.item_count(), 0);
    std::vector<std::shared_ptr<tovek::harvora::Product>> flowers;
    for (int i = 0; i < 2; ++i) {
        flowers.push_back(std::make_shared<tovek::harvora::Product>());
        flowers.back()->set_name("p_romashka_1");
        game().add_item(flowers.back());
    }
    const std::wstring capacity = L" / " + std::to_wstring(farm().product_storage_capacity());
    const auto held = [this] {
        tovek::harvora::Product probe;
        probe.set_name("p_romashka_1");
        return game().inventory_for(probe).count(probe);
    };
    const auto expect_shown = [&](int count, const char* when) {
        EXPECT_EQ(held(), count) << when;
        EXPECT_EQ(bar.product_text(), std::to_wstring(count) + capacity) << when;
        draw();
        EXPECT_EQ(bar.product_text(), std::to_wstring(count) + capacity) << when << ", after an update";
        ItemStatControl later(world_.root(), game());
        EXPECT_EQ(later.product_text(), bar.product_text()) << when << ": a bar made now shows the same";
    };
    expect_shown(2, "two in the boxes");
    // Laid into the order's first slot as the bouquets screen does.
    auto flower = std::make_shared<tovek::harvora::ProductBouquetItem>(flowers.front());
    flower->take_if_any();
    order.set_placed(flower, 0);
    game().remove_taken_items();
    expect_shown(1, "one laid into the order");
    // Taken back out of the order.
    order.clear_placed(0);
    flower->give_back(game());
    expect_shown(2, "taken back out");
    // Laid again, and the order paid: the flower was already out of the boxes.
    flower->take_if_any();
    order.set_placed(flower, 0);
    game().remove_taken_items();
    farm().submit_bouquet(order);
    expect_shown(1, "the order paid");
}

TEST_F(StatBarTest, MoneyThatComesBackBetweenDrawsShowsNoBurst) {
    game().set_money(999);
    ItemStatControl& bar = make_bar();
    EXPECT_EQ(bar.money_text(), L"999");
    game().add_money(50);
    game().add_money(-50);
    draw();
    EXPECT_FALSE(bar.particles().has_emitters());
    game().add_money(1);
    draw();
    EXPECT_EQ(bar.money_text(), L"1,000");
    EXPECT_TRUE(bar.particles().has_emitters()) << "a burst at the money counter";
}

// The money is polled at every draw, and its burst starts there: updates alone show nothing.
TEST_F(StatBarTest, TheDrawPollsTheMoneyAndBursts) {
    game().set_money(10);
    ItemStatControl& bar = make_bar();
    game().add_money(5);
    bar.on_calculate(0.01f);
    EXPECT_EQ(bar.money_text(), L"10") << "updated, not drawn";
    EXPECT_FALSE(bar.particles().has_emitters());
    Lumo::MemoryImage canvas;
    canvas.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&canvas);
    bar.on_draw(graphics);
    EXPECT_EQ(bar.money_text(), L"15");
    EXPECT_TRUE(bar.particles().has_emitters()) << "a burst at the money counter";
}

TEST_F(StatBarTest, MoneyIsWrittenWithADelimiterBeforeEveryGroupOfThreeDigits) {
    ItemStatControl& bar = make_bar();
    const struct {
        int money;
        const wchar_t* text;
    } cases[] = {{0, L"0"}, {7, L"7"}, {999, L"999"}, {1000, L"1,000"}, {65536, L"65,536"}, {1234567, L"1,234,567"}};
    for (const auto& c : cases) {
        game().set_money(c.money);
        draw();
        EXPECT_EQ(bar.money_text(), c.text) << c.money;
    }
}

TEST_F(StatBarTest, DayZeroShowsAsOneAndANewDayShowsItsNumberWithoutBurst) {
    ASSERT_EQ(game().day(), 0);
    ItemStatControl& bar = make_bar();
    EXPECT_EQ(bar.day_text(), L"1");
    game().start_new_day();
    game().start_new_day();
    draw();
    EXPECT_EQ(bar.day_text(), std::to_wstring(game().day()));
    EXPECT_FALSE(bar.particles().has_emitters());
}

TEST_F(StatBarTest, CSwitchesTheCapacitiesAndStoresTheChoice) {
    tovek::tandry::option_show_capacity().set(0);
    ItemStatControl& bar = make_bar();
    EXPECT_EQ(bar.water_text(), water_line(false));
    press(67);
    EXPECT_EQ(tovek::tandry::option_show_capacity().get(), 1);
    EXPECT_EQ(bar.water_text(), water_line(true));
    press(67);
    EXPECT_EQ(tovek::tandry::option_show_capacity().get(), 0);
    EXPECT_EQ(bar.water_text(), water_line(false));
}

TEST_F(StatBarTest, TheDeveloperKeysDoNothingWithoutCheats) {
    make_bar();
    game().set_money(500);
    const int experience = game().experience();
    for (int key : {69, 77, 90})
        press(key);
    EXPECT_EQ(game().money(), 500);
    EXPECT_EQ(game().experience(), experience);
}

class CheatingStatBarTest : public StatBarTest {
protected:
    CheatingStatBarTest() : StatBarTest(true) {}
};

TEST_F(CheatingStatBarTest, WithCheatsEAddsExperienceMAddsMoneyAndZEmptiesThePurse) {
    make_bar();
    game().set_money(500);
    const int experience = game().experience();
    press(69);
    EXPECT_EQ(game().experience(), experience + 100);
    press(77);
    EXPECT_EQ(game().money(), 1500);
    press(90);
    EXPECT_EQ(game().money(), 0);
    tovek::tandry::Input input;
    tovek::tandry::KeyPressEvent taken(&input, 77, false);
    taken.set_processed_by(world_.root());
    bar_->on_event(taken);
    EXPECT_EQ(game().money(), 0) << "a key another control took";
}

ExpLevels levels_of(const std::string& steps) {
    test_support::TempFolder temp;
    const std::string path = temp.write("skills.xml", "<character/><exp_levels>" + steps + "</exp_levels>");
    return ExpLevels(tovek::tandry::xml::XmlNodeReader(path));
}

TEST(ExperienceFraction, IsTheShareOfTheLevelReachedKeptWithinZeroAndOne) {
    const ExpLevels steps = levels_of("<level l=\"100\"/><level l=\"200\"/><level l=\"300\"/>");
    const ExpLevels empty = levels_of("");
    const struct {
        const ExpLevels* levels;
        int level;
        int experience;
        float fraction;
    } cases[] = {
        {&steps, 0, 0, 0.0f},    {&steps, 0, 50, 0.5f},   {&steps, 1, 150, 0.25f},
        {&steps, 3, 750, 0.5f},  // beyond the table, in steps of the last one
        {&steps, 1, 400, 1.0f},  // a level behind its experience fills the bar, no more
        {&steps, 2, 100, 0.0f},  // experience below the level's threshold empties it
        {&empty, 0, 0, 0.0f},    {&empty, 0, 500, 0.0f},  // no table: both thresholds 0
        {&empty, 4, 500, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(tovek::harvora::experience_fraction(*c.levels, c.level, c.experience), c.fraction)
            << "level " << c.level << ", experience " << c.experience;
}

TEST_F(StatBarTest, TheDrawnExperienceBarShowsTheGamesFraction) {
    ItemStatControl& bar = make_bar();
    const ExpLevels& levels = game().exp_levels();
    ASSERT_GT(levels.threshold_for(1), 1);
    game().add_experience(levels.threshold_for(1) / 2);
    draw();
    EXPECT_FLOAT_EQ(bar.experience_bar().value(), bar.experience_fraction());
    EXPECT_GT(bar.experience_bar().value(), 0.0f);
    EXPECT_LT(bar.experience_bar().value(), 1.0f);
}

// The experience bar wears the level-up panel's glass: a glass picture of the test's own in
// its place shows over the bar on the screen, and it is the very picture a skill's bar of
// the level-up panel wears.
TEST_F(StatBarTest, TheExperienceBarWearsTheLevelUpPanelsGlass) {
    world_.picture_over_shipped("data/game/level_up/glass", 100, 16, 0xFFFF00FFu);
    ItemStatControl& bar = make_bar();
    draw();
    const tovek::harvora::ProgressSpot& experience = bar.experience_bar();
    const std::shared_ptr<Lumo::Image> glass =
        tovek::harvora::ResourceManager::instance().get_image("common", "data/game/level_up/glass");
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(experience.glass_image(), glass.get());
    const std::vector<std::uint32_t> frame = world_.driver().frame();
    const Point2I at(bar.absolute_position().x + experience.position().x,
                     bar.absolute_position().y + experience.position().y);
    for (const Point2I& inside : {Point2I(1, 1), Point2I(50, 8), Point2I(98, 14)})
        EXPECT_TRUE(field_controls_test::near_rgb(world_.driver().pixel(frame, at.x + inside.x, at.y + inside.y),
                                                  0xFF00FFu))
            << "at " << inside.x << "; " << inside.y << " of the bar";
    tovek::harvora::LevelUpControl panel(&world_.session(), true);
    ASSERT_FALSE(panel.selecters().empty());
    EXPECT_EQ(panel.selecters().begin()->second->progress_spot().glass_image(), experience.glass_image());
}

// The bar's glass outline is drawn at the bar's place in its own size: that place is the
// glass's size, so the outline lies on the bar, and it stays clear of the menu button.
TEST_F(StatBarTest, TheExperienceBarsOutlineLiesOnTheBarBesideTheMenuButton) {
    ItemStatControl& bar = make_bar();
    draw();
    const tovek::harvora::ProgressSpot& experience = bar.experience_bar();
    const Lumo::Image* glass = experience.glass_image();
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(experience.progress_image(), nullptr);
    EXPECT_EQ(experience.progress_image()->GetWidth(), glass->GetWidth()) << "the fill as wide as its glass";
    EXPECT_EQ(experience.dimensions().width, glass->GetWidth());
    EXPECT_EQ(experience.dimensions().height, glass->GetHeight());
    const Point2I outline = experience.position();
    const Point2I menu = bar.menu_button().position();
    const tovek::math::Dimensions2I menu_size = bar.menu_button().dimensions();
    const bool apart = outline.x + glass->GetWidth() <= menu.x || menu.x + menu_size.width <= outline.x ||
                       outline.y + glass->GetHeight() <= menu.y || menu.y + menu_size.height <= outline.y;
    EXPECT_TRUE(apart) << "outline " << outline.x << "; " << outline.y << ", menu " << menu.x << "; " << menu.y;
    EXPECT_LE(outline.x + glass->GetWidth(), bar.dimensions().width);
}

TEST_F(StatBarTest, TheMenuButtonSetsTheFlagUntilTheOwnerClearsIt) {
    ItemStatControl& bar = make_bar();
    draw();
    EXPECT_FALSE(bar.menu_requested());
    const Point2I at = centre_of(bar.menu_button());
    world_.driver().click(at.x, at.y);
    world_.driver().run(2);
    EXPECT_TRUE(bar.menu_requested());
    bar.update(0.01f);
    EXPECT_TRUE(bar.menu_requested()) << "the bar never acts on it";
    bar.clear_menu_request();
    EXPECT_FALSE(bar.menu_requested());
}

TEST_F(StatBarTest, TheExperienceAreaTakesOnlyAnUntakenPressInsideIt) {
    ItemStatControl& bar = make_bar();
    ItemStatControl::StatViewButton& area = bar.exp_button();
    ASSERT_GT(area.dimensions().width, 0);
    int calls = 0;
    area.set_callback([&calls] { ++calls; });
    tovek::tandry::Input input;
    input.set_cursor_position(centre_of(area));
    tovek::tandry::SelectPressEvent taken(&input);
    taken.set_processed_by(world_.root());
    ASSERT_TRUE(area.wants_event(taken).value);
    EXPECT_FALSE(area.on_event(taken).value);
    EXPECT_EQ(calls, 0) << "a press another control took";
    const tovek::tandry::SelectPressEvent press(&input);
    EXPECT_TRUE(area.on_event(press).value);
    EXPECT_EQ(calls, 1);
    input.set_cursor_position(area.absolute_position() + tovek::math::Vector2I(-1, -1));
    const tovek::tandry::SelectPressEvent outside(&input);
    EXPECT_FALSE(area.on_event(outside).value);
    EXPECT_EQ(calls, 1);
    const tovek::tandry::KeyPressEvent key(&input, 13, false);
    EXPECT_FALSE(area.wants_event(key).value);
}

TEST_F(StatBarTest, AClickOnTheExperienceAreaOpensTheViewOnlyLevelUpScreen) {
    ItemStatControl& bar = make_bar();
    draw();
    const Point2I at = centre_of(bar.exp_button());
    world_.driver().click(at.x, at.y);
    ASSERT_TRUE(world_.driver().run_until(
        [&] { return world_.driver().top<tovek::harvora::LevelUpScreen>() != nullptr; }, 100));
    auto* screen = world_.driver().top<tovek::harvora::LevelUpScreen>();
    EXPECT_EQ(screen, bar.level_up_screen());
    auto* panel = dynamic_cast<tovek::harvora::LevelUpControl*>(&screen->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->is_view_only());
    // A second open while it is up keeps the one shown.
    bar.open_level_up();
    EXPECT_EQ(bar.level_up_screen(), screen);
    // Escape closes a view-only panel once its fade has run; then the area opens a fresh one.
    world_.driver().run(50);
    world_.driver().press(27);
    ASSERT_TRUE(world_.driver().run_until(
        [&] { return world_.driver().top<tovek::harvora::LevelUpScreen>() == nullptr; }, 200));
    world_.driver().click(at.x, at.y);
    ASSERT_TRUE(world_.driver().run_until(
        [&] { return world_.driver().top<tovek::harvora::LevelUpScreen>() != nullptr; }, 100));
    EXPECT_EQ(world_.driver().top<tovek::harvora::LevelUpScreen>(), bar.level_up_screen());
}

TEST_F(StatBarTest, TheBarLeavesTheInventoriesWhenItGoes) {
    farm();
    auto& water = game().inventory_for(tovek::harvora::Water());
    auto& products = game().inventory_for(tovek::harvora::Product());
    const std::size_t before = water.listener_count();
    make_bar();
    // One listener for the water, one for the products: both on the farm's inventory here.
    EXPECT_EQ(water.listener_count(), before + (&water == &products ? 2 : 1));
    bar_.reset();
    EXPECT_EQ(water.listener_count(), before);
    game().add_item(std::make_shared<tovek::harvora::Water>());
}

}  // namespace
