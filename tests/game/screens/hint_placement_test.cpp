// Every hint the game shows over the farm, the farm shop or the bouquets screen, brought up on
// the sample's farms as the game brings it (also those no played run meets): its balloon's tail
// ends on its thing, and its box stays in the window, clear of the thing, the screen's buttons,
// the plants and their flowers, the shop's beds, places for sale and its own balloons, the
// orders' prices and, over the bouquets screen, the orders; a hint whose box cannot keep off a
// thing is named, with the reason, in the balloon watch's covers_allowed(). The placement
// itself looks at nothing under the balloon: a balloon lies where its point puts it, whatever
// it covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/controls/farm_controls.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/progress_spot.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/tutorial_screen.h"
#include "game/towns/quest_manager.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"
#include "game/world/tutorial_balloons.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bouquet_items.h"
#include "game/zeda/bug.h"
#include "game/zeda/helper.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/way_map.h"
#include "game/zeda/zeda.h"
#include "platform/presentation.h"
#include "tandry/buttons/basic_button.h"
#include "tandry/controls/tooltip.h"
#include "tests/game/screens/balloon_watch.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/support/demo_run.h"
#include "tests/support/kept_presented_frames.h"

namespace hint_placement {

using namespace tovek::harvora;
using tovek::math::Point2I;

const char* const context = "zeda_location_1";

const char* const farm_hints[] = {"bug", "water", "flower", "helper", "first_vegetation_dead", "first_no_room",
                                  "first_no_water"};

// Ann's new adventure, the game past its first screens and unpaused.
class AnnsAdventure : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override {
        ShippedGameScreens::SetUp();
        update(2);
        app().set_pause_requested(false);
        start_new_adventure("Ann");
    }

    Game& world() { return *session().game(); }
    User& user() { return *session().user(); }
    Zeda& farm() { return *dynamic_cast<Zeda*>(world().current_zeda().get()); }
};

class HintPlacementTest : public AnnsAdventure, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        AnnsAdventure::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        for (const char* hint : farm_hints)
            user().add_seen_hint(hint);
        world().set_location_name("location_1");
        world().enter_zeda();
        farm().start_day();
        farm().bug_arriver().set_pests_key("no_waves_here");
        // The farm of the first day: every bed it starts with planted.
        for (const auto& ridge : farm().ridges())
            if (!ridge->vegetation()) {
                auto plant = std::make_shared<Vegetation>();
                plant->set_name("romashka");
                world().add_item(plant);
                ASSERT_TRUE(farm().plant_vegetation(plant));
            }
    }
    void TearDown() override {
        hint_screen_.reset();
        bouquets_.reset();
        farm_screen_.reset();
    }

    std::shared_ptr<Vegetation> first_plant() {
        for (const auto& ridge : farm().ridges())
            if (auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation()))
                return plant;
        return nullptr;
    }

    void open_farm() {
        farm_screen_ = std::make_shared<GameScreen>(session());
        screens().push_screen(farm_screen_.get());
        update(2);
        if (bug_loading_active(session())) {
            game_.click(400, 300);
            ASSERT_TRUE(game_.run_until([&] { return !bug_loading_active(session()); }, 600));
        }
        ASSERT_TRUE(game_.run_until(
            [&] { return game_.top_screen() == farm_screen_.get() && farm_screen_->control()->is_visible(); }, 60));
        update(30);
    }

    // Queues the farm's hint as the game does, with the position of its thing.
    void queue_farm_hint(const std::string& hint) {
        user().remove_seen_hint(hint);
        std::shared_ptr<Vegetation> plant = first_plant();
        ASSERT_NE(plant, nullptr);
        if (hint == "flower") {
            plant->grow_product_now();
            for (int tick = 0; tick < 30; ++tick)
                plant->update(0.01f);
            ASSERT_TRUE(plant->has_products());
            world().set_tutorial_vegetation("flower", plant);
            world().tutorial().queue_hint(context, hint);
            world().tutorial().set_hint_position(context, hint, plant->products().product_list().front()->position());
        } else if (hint == "water") {
            for (int tick = 0; tick < 6000 && !plant->is_hungry(); ++tick) {
                plant->set_product_timer(100.0f);
                plant->update(0.01f);
            }
            ASSERT_TRUE(plant->is_hungry());
            world().set_tutorial_vegetation("water", plant);
            world().tutorial().queue_hint(context, hint);
            world().tutorial().set_hint_position(context, hint, plant->ridge()->position());
        } else if (hint == "first_vegetation_dead") {
            world().tutorial().queue_hint(context, hint);
            world().tutorial().set_hint_position(context, hint, plant->ridge()->position());
        } else if (hint == "bug") {
            ASSERT_TRUE(farm().spawn_bug("snail", Point2I(600, 420)));
            farm().bugs().back()->queue_hint();
        } else if (hint == "helper") {
            hire_helper(world(), "enable_helper");
            ASSERT_NE(world().helper(), nullptr);
            world().helper()->enter_zeda(farm());
            ASSERT_NE(farm().helper(), nullptr);
            world().tutorial().queue_hint(context, hint);
            world().tutorial().set_hint_position(context, hint, rounded_point(farm().helper()->position()));
        } else {
            world().tutorial().queue_hint(context, hint);
        }
    }

    // Runs until the hint's balloon is the top screen and its fade is over.
    void wait_for_hint(const std::string& hint) {
        ASSERT_TRUE(game_.run_until(
            [&] {
                auto* shown = dynamic_cast<TutorialScreen*>(game_.top_screen());
                return shown && shown->hint() == hint && shown->control()->is_visible();
            },
            60));
        update(2);
    }

    // The bouquets screen over the farm and the hint's balloon over it: the screen's four hints
    // as the screen brings them on a first visit (those before it already seen), "full_bouquet"
    // over the screen of a later visit (the screen's tutorial brings it only once an order is
    // full).
    void show_over_bouquets(const std::string& hint) {
        const std::vector<std::string> screen_hints = {"bouquets_1", "bouquets_2", "bouquets_3", "bouquets_4"};
        const auto own = std::find(screen_hints.begin(), screen_hints.end(), hint);
        for (auto before = screen_hints.begin(); before != own; ++before)
            user().add_seen_hint(*before);
        if (own == screen_hints.end())
            for (const char* seen : {"bouquets", "full_bouquet", "bouquet_sell_showed"})
                user().add_seen_hint(seen);
        bouquets_ = std::make_shared<BouquetsScreen>(session());
        screens().push_modal_screen(bouquets_.get());
        if (own != screen_hints.end()) {
            ASSERT_NO_FATAL_FAILURE(wait_for_hint(hint));
            update(30);
            return;
        }
        update(30);
        ASSERT_EQ(game_.top_screen(), bouquets_.get());
        hint_screen_ = std::make_shared<TutorialScreen>(session(), hint);
        ASSERT_NO_FATAL_FAILURE(show_modal(*hint_screen_));
    }

    std::shared_ptr<GameScreen> farm_screen_;
    std::shared_ptr<BouquetsScreen> bouquets_;
    std::shared_ptr<TutorialScreen> hint_screen_;
};

using FarmHintPlacement = HintPlacementTest;
using BouquetsHintPlacement = HintPlacementTest;

TEST_P(FarmHintPlacement, ItsBalloonPointsAtItsThingAndCoversNothingToClick) {
    const std::string hint = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_farm());
    ASSERT_NO_FATAL_FAILURE(queue_farm_hint(hint));
    ASSERT_NO_FATAL_FAILURE(wait_for_hint(hint));
    scripted_play::BalloonWatch balloons;
    balloons.look(app());
    ASSERT_EQ(balloons.seen().size(), 1u) << balloons.listing();
    EXPECT_EQ(balloons.seen().front().name, hint);
    EXPECT_EQ(balloons.faults(), "") << balloons.listing();
}

// The thirsty plant's balloon says to click on the plant: a click where its tail ends, with the
// pointer shown there first as a player's is, waters it (a click waters only near the bed's middle).
TEST_F(HintPlacementTest, AClickWhereTheThirstyPlantsTailEndsWatersIt) {
    ASSERT_NO_FATAL_FAILURE(open_farm());
    ASSERT_NO_FATAL_FAILURE(queue_farm_hint("water"));
    ASSERT_NO_FATAL_FAILURE(wait_for_hint("water"));
    scripted_play::BalloonWatch balloons;
    balloons.look(app());
    ASSERT_EQ(balloons.seen().size(), 1u) << balloons.listing();
    std::shared_ptr<Vegetation> plant = first_plant();
    ASSERT_TRUE(plant->is_hungry());
    const Point2I tail = balloons.seen().front().tail;
    game_.move_mouse(tail.x, tail.y);
    update(10);
    game_.click(tail.x, tail.y);
    update(30);
    EXPECT_FALSE(plant->is_hungry()) << balloons.listing();
}

INSTANTIATE_TEST_SUITE_P(Hints, FarmHintPlacement,
                         ::testing::Values("flower", "water", "bug", "helper", "first_vegetation_dead", "first_no_room",
                                           "first_no_water"));

// The helper stands wherever the field lets him when his hint comes (the game queues it where he
// first stood on a farm): on the highest ground he may stand on, and at the field's other edges,
// his balloon's box stays off him, its tail on his hat, the box inside the window.
TEST_F(HintPlacementTest, TheHelpersBalloonKeepsOffHimWhereverHeStands) {
    ASSERT_NO_FATAL_FAILURE(open_farm());
    hire_helper(world(), "enable_helper");
    ASSERT_NE(world().helper(), nullptr);
    world().helper()->enter_zeda(farm());
    ASSERT_NE(farm().helper(), nullptr);
    update(2);
    // The ground he may stand on, by its cells' points: the highest row (its left end, middle
    // and right end), the lowest row's middle, the left and the right edge.
    const WayMap& map = farm().way_map();
    std::vector<Point2I> ground;
    for (int column = 0; column < map.columns(); ++column)
        for (int row = 0; row < map.rows(); ++row)
            if (map.is_passable(column, row))
                ground.push_back(map.cell_to_point(column, row));
    ASSERT_FALSE(ground.empty());
    const auto extreme = [&](auto better) {
        return *std::min_element(ground.begin(), ground.end(), better);
    };
    const int top = extreme([](const Point2I& a, const Point2I& b) { return a.y < b.y; }).y;
    const int bottom = extreme([](const Point2I& a, const Point2I& b) { return a.y > b.y; }).y;
    std::vector<Point2I> on_row;
    std::vector<Point2I> places;
    for (const int row_y : {top, bottom}) {
        on_row.clear();
        for (const Point2I& point : ground)
            if (point.y == row_y)
                on_row.push_back(point);
        std::sort(on_row.begin(), on_row.end(), [](const Point2I& a, const Point2I& b) { return a.x < b.x; });
        places.push_back(on_row[on_row.size() / 2]);
        if (row_y == top) {
            places.push_back(on_row.front());
            places.push_back(on_row.back());
        }
    }
    places.push_back(extreme([](const Point2I& a, const Point2I& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }));
    places.push_back(extreme([](const Point2I& a, const Point2I& b) { return a.x > b.x || (a.x == b.x && a.y < b.y); }));
    for (const Point2I& place : places) {
        SCOPED_TRACE("the helper at " + std::to_string(place.x) + "; " + std::to_string(place.y));
        user().remove_seen_hint("helper");
        world().tutorial().queue_hint(context, "helper");
        world().tutorial().set_hint_position(context, "helper", place);
        ASSERT_NO_FATAL_FAILURE(wait_for_hint("helper"));
        scripted_play::BalloonWatch balloons;
        balloons.look(app());
        ASSERT_EQ(balloons.seen().size(), 1u) << balloons.listing();
        EXPECT_EQ(balloons.faults(), "") << balloons.listing();
        screens().pop_screen();
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == farm_screen_.get(); }, 60));
    }
}

TEST_P(BouquetsHintPlacement, ItsBalloonPointsAtItsThingAndCoversNoOrder) {
    const std::string hint = GetParam();
    ASSERT_NO_FATAL_FAILURE(show_over_bouquets(hint));
    scripted_play::BalloonWatch balloons;
    balloons.look(app());
    ASSERT_EQ(balloons.seen().size(), 1u) << balloons.listing();
    const scripted_play::BalloonSeen& seen = balloons.seen().front();
    EXPECT_EQ(seen.name, hint);
    EXPECT_EQ(balloons.faults(), "") << balloons.listing();
    for (const auto& [order, label] : bouquets_->price_labels()) {
        ASSERT_NE(order, nullptr);
        const tovek::math::Rect2 card(order->position(), order->size());
        EXPECT_TRUE(seen.box.intersection(card).is_empty())
            << hint << ": its box " << scripted_play::BalloonWatch::describe(seen.box) << " covers the order "
            << scripted_play::BalloonWatch::describe(card);
    }
}

INSTANTIATE_TEST_SUITE_P(Hints, BouquetsHintPlacement,
                         ::testing::Values("bouquets_1", "bouquets_2", "bouquets_3", "bouquets_4", "full_bouquet"));

// A hint's balloon lies where place_tooltip puts it at its point, above it and to the left,
// whatever it covers on the screen under it (a plant or a button of the farm, the orders of the
// bouquets screen) and although the other side of its point would cover less: only the
// sample's values keep the balloons of its own hints off their things.
using CoveringPlacement = HintPlacementTest;

// How much of the rectangles the box covers.
long long area_covered(const tovek::math::Rect2& box, const std::vector<tovek::math::Rect2>& things) {
    long long area = 0;
    for (const tovek::math::Rect2& thing : things) {
        const tovek::math::Rect2 overlap = box.intersection(thing);
        if (!overlap.is_empty())
            area += static_cast<long long>(overlap.width()) * overlap.height();
    }
    return area;
}

TEST_P(CoveringPlacement, TheBalloonStaysWhereItsPointPutsIt) {
    const std::string thing = GetParam();
    const std::string hint = "covering_hint";
    const std::string group = "root/tutorial/" + hint;
    game_screens_test::GameDriver::set_language_property(group, "baloon_pos", "400; 300");
    tovek::math::Rect2 rect;
    std::vector<tovek::math::Rect2> orders;
    if (thing == "the orders") {
        ASSERT_NO_FATAL_FAILURE(show_over_bouquets(hint));
        for (const auto& [order, label] : bouquets_->price_labels())
            if (order)
                orders.push_back(tovek::math::Rect2(order->position(), order->size()));
        ASSERT_GE(orders.size(), 2u);
        rect = orders.front();
    } else {
        ASSERT_NO_FATAL_FAILURE(open_farm());
        if (thing == "a plant") {
            rect = scripted_play::balloon_targets::plant_rect(*first_plant());
        } else {
            const auto buttons = scripted_play::balloon_targets::controls_of<tovek::tandry::BasicButton>(
                scripted_play::BalloonView{farm_screen_.get(), nullptr});
            ASSERT_FALSE(buttons.empty());
            rect = scripted_play::balloon_targets::rect_of(*buttons.front());
        }
        hint_screen_ = std::make_shared<TutorialScreen>(session(), hint);
        ASSERT_NO_FATAL_FAILURE(show_modal(*hint_screen_));
    }
    ASSERT_EQ(game_.top_screen(), hint_screen_.get());
    const tovek::math::Dimensions2I size = hint_screen_->balloon()->dimensions();
    // A point whose balloon, above it and ending 20 pixels right of it, lies inside the window
    // over the thing: over the farm's thing its middle; on the board of orders, 10 pixels into
    // the second order, so that the box covers the first order and a strip of the second, where
    // opened to the right of its point it would cover the second order alone.
    const Point2I middle(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
    const int y = std::min(std::max(middle.y + size.height / 2, size.height), 600);
    const Point2I point =
        thing == "the orders"
            ? Point2I(orders[1].left() + 10 - 20, y)
            : Point2I(std::min(std::max(middle.x + size.width / 2 - 20, size.width - 20), 800 - 20), y);
    if (thing == "the orders") {
        const tovek::math::Rect2 here(Point2I(point.x + 20 - size.width, point.y - size.height), size);
        const tovek::math::Rect2 other_side(Point2I(point.x - 20, point.y - size.height), size);
        ASSERT_GE(here.left(), 0);
        ASSERT_LE(other_side.right(), 800);
        ASSERT_GT(area_covered(here, orders), area_covered(other_side, orders));
    }
    game_screens_test::GameDriver::set_language_property(group, "baloon_pos",
                                                         std::to_string(point.x) + "; " + std::to_string(point.y));
    update(2);
    const tovek::tandry::Tooltip& balloon = *hint_screen_->balloon();
    EXPECT_FALSE(balloon.is_flipped_horizontal());
    EXPECT_FALSE(balloon.is_flipped_vertical());
    EXPECT_EQ(balloon.position(), Point2I(point.x + 20 - size.width, point.y - size.height));
    EXPECT_EQ(hint_screen_->pointed_at(), point);
    scripted_play::BalloonWatch balloons;
    balloons.look(app());
    ASSERT_EQ(balloons.seen().size(), 1u);
    EXPECT_FALSE(balloons.seen().front().box.intersection(rect).is_empty())
        << thing << " " << scripted_play::BalloonWatch::describe(rect) << " lies under the box "
        << scripted_play::BalloonWatch::describe(balloons.seen().front().box);
}

INSTANTIATE_TEST_SUITE_P(Things, CoveringPlacement, ::testing::Values("a plant", "a button", "the orders"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char c : std::string(info.param))
                                 if (c != ' ')
                                     name += c;
                             return name;
                         });

// A camomile dragged over the board onto every golden camomile's place goes back each time, and
// no balloon of the screen lies over a price or a place on the way.
TEST_F(HintPlacementTest, AFlowerDraggedOntoPlacesOfAnotherKindMeetsNoMisplacedBalloon) {
    auto camomile = std::make_shared<Product>();
    camomile->set_name("p_romashka_1");
    world().add_item(camomile);
    ASSERT_NO_FATAL_FAILURE(show_over_bouquets("full_bouquet"));
    screens().pop_screen();
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == bouquets_.get(); }, 30));
    scripted_play::BalloonWatch balloons;
    const auto step = [&](int count) {
        for (int i = 0; i < count; ++i) {
            update(1);
            balloons.look(app());
        }
    };
    // Every golden camomile's place, in the order of the board: the first on the left.
    for (int i = 0; i < farm().bouquet_order_count(); ++i) {
        const Bouquet& order = farm().bouquet_order(i);
        for (int j = 0; j < order.item_count(); ++j) {
            const auto* wanted = dynamic_cast<const ProductBouquetItem*>(&order.wanted_flower(j));
            if (!wanted || wanted->product_name() != "p_romashka_2")
                continue;
            SCOPED_TRACE("order " + std::to_string(i) + ", place " + std::to_string(j));
            ASSERT_EQ(bouquets_->basket().flowers().size(), 1u);
            const Point2I from = bouquets_->basket().flowers().front()->position();
            const Point2I to = order.slot_position(j);
            game_.move_mouse(from.x, from.y);
            step(1);
            test_support::PressButton(app(), from.x, from.y, true);
            step(1);
            game_.move_mouse((from.x + to.x) / 2, (from.y + to.y) / 2);
            step(1);
            game_.move_mouse(to.x, to.y);
            step(1);
            test_support::PressButton(app(), to.x, to.y, false);
            step(2);
            ASSERT_EQ(order.placed(j), nullptr);
            ASSERT_EQ(bouquets_->basket().carried(), nullptr) << "the camomile went back to the basket";
        }
    }
    EXPECT_EQ(balloons.faults(), "") << balloons.listing();
}


// A hint over the farm whose button lies right over a thirsty plant: the button closes the
// hint and the press does nothing to the field beneath (no watering, no experience).
TEST_F(HintPlacementTest, TheHintsButtonClosesItAndLeavesTheFieldBeneathAlone) {
    ASSERT_NO_FATAL_FAILURE(open_farm());
    std::shared_ptr<Vegetation> plant = first_plant();
    for (int tick = 0; tick < 6000 && !plant->is_hungry(); ++tick) {
        plant->set_product_timer(100.0f);
        plant->update(0.01f);
    }
    ASSERT_TRUE(plant->is_hungry());
    const Point2I ridge = plant->ridge()->position();
    const std::string group = "root/tutorial/covering_hint";
    Point2I point(400, 300);
    game_screens_test::GameDriver::set_language_property(group, "baloon_pos", "400; 300");
    hint_screen_ = std::make_shared<TutorialScreen>(session(), "covering_hint");
    ASSERT_NO_FATAL_FAILURE(show_modal(*hint_screen_));
    const auto buttons = scripted_play::balloon_targets::controls_of<tovek::tandry::BasicButton>(
        scripted_play::BalloonView{hint_screen_.get(), nullptr});
    ASSERT_EQ(buttons.size(), 1u);
    const tovek::math::Rect2 button = scripted_play::balloon_targets::rect_of(*buttons.front());
    point = Point2I(point.x + ridge.x - (button.left() + button.width() / 2),
                    point.y + ridge.y - (button.top() + button.height() / 2));
    game_screens_test::GameDriver::set_language_property(group, "baloon_pos",
                                                         std::to_string(point.x) + "; " + std::to_string(point.y));
    update(2);
    // The balloon is built anew with its new place.
    const auto moved_buttons = scripted_play::balloon_targets::controls_of<tovek::tandry::BasicButton>(
        scripted_play::BalloonView{hint_screen_.get(), nullptr});
    ASSERT_EQ(moved_buttons.size(), 1u);
    const tovek::math::Rect2 moved = scripted_play::balloon_targets::rect_of(*moved_buttons.front());
    ASSERT_TRUE(moved.contains(ridge)) << scripted_play::BalloonWatch::describe(moved);
    const Water water{};
    const int water_before = world().inventory_for(water).count(water);
    ASSERT_GT(water_before, 0);
    const int experience_before = world().experience();
    game_.move_mouse(ridge.x, ridge.y);
    update(2);
    game_.click(ridge.x, ridge.y);
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == farm_screen_.get(); }, 120));
    update(10);
    EXPECT_TRUE(plant->is_hungry()) << "the press went through the hint's button and watered the plant";
    EXPECT_EQ(world().inventory_for(water).count(water), water_before);
    EXPECT_EQ(world().experience(), experience_before);
}

// Pixels of the frame's rectangle, outside the box, whose red, green and blue are not all the same.
int coloured_pixels(const std::vector<std::uint32_t>& frame, int width, const tovek::math::Rect2& area,
                    const tovek::math::Rect2& box) {
    int coloured = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            if (box.contains(Point2I(x, y)))
                continue;
            const std::uint32_t pixel = frame[static_cast<std::size_t>(y) * width + x];
            const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            coloured += red != green || green != blue;
        }
    return coloured;
}

// A hint over the farm greys the farm, its statistics bar with it. The experience bar that grows
// while the hint shows stays under the grey picture and under the hint's box in every frame the
// game presents as it runs; it did grow, and once the hint is closed the farm's frame shows it
// grown.
TEST_F(HintPlacementTest, TheExperienceBarGrowingUnderAHintStaysGreyAndUnderTheBox) {
    const test_support::KeptPresentedFrames kept;  // the frames presented are read back
    const auto presented = [&] {
        std::optional<platform::Frame> frame = platform::last_presented_frame(app().mainWindow);
        return frame ? frame->argb : std::vector<std::uint32_t>{};
    };
    const int width = app().width;
    ASSERT_NO_FATAL_FAILURE(open_farm());
    const ItemStatControl& stat_bar = farm_screen_->farm_controls().stat_bar();
    const tovek::math::Rect2 bar_control = scripted_play::balloon_targets::rect_of(stat_bar);
    const ProgressSpot& spot = stat_bar.experience_bar();
    const tovek::math::Rect2 bar(Point2I(bar_control.left() + spot.position().x, bar_control.top() + spot.position().y),
                                 spot.dimensions());
    ASSERT_GT(bar.width(), 0);
    ASSERT_EQ(spot.value(), 0.0f) << "a new game's bar is empty";
    const std::vector<std::uint32_t> empty_bar = presented();
    ASSERT_EQ(empty_bar.size(), static_cast<std::size_t>(app().width * app().height));
    // The box over the bar from its middle (a box too high for the window opens below its point).
    const std::string group = "root/tutorial/covering_hint";
    const Point2I middle(bar.left() + bar.width() / 2, bar.top() + bar.height() / 2);
    game_screens_test::GameDriver::set_language_property(group, "baloon_pos", "400; 300");
    hint_screen_ = std::make_shared<TutorialScreen>(session(), "covering_hint");
    ASSERT_NO_FATAL_FAILURE(show_modal(*hint_screen_));
    const tovek::math::Dimensions2I size = hint_screen_->balloon()->dimensions();
    const Point2I point(middle.x + size.width - 20, middle.y);
    game_screens_test::GameDriver::set_language_property(group, "baloon_pos",
                                                         std::to_string(point.x) + "; " + std::to_string(point.y));
    update(100);
    const tovek::math::Rect2 box(hint_screen_->balloon()->position(), size);
    ASSERT_FALSE(box.intersection(bar).is_empty())
        << scripted_play::BalloonWatch::describe(box) << " " << scripted_play::BalloonWatch::describe(bar);
    ASSERT_FALSE(bar.intersection(box) == bar) << "part of the bar lies beside the box";
    const std::vector<std::uint32_t> before = presented();
    ASSERT_EQ(before.size(), static_cast<std::size_t>(app().width * app().height));
    // Half a level's experience: the bar grows under the hint.
    const ExpLevels& levels = world().exp_levels();
    world().add_experience((levels.threshold_for(world().level() + 1) - levels.threshold_for(world().level())) / 2);
    int coloured = 0;
    int changed_in_box = 0;
    for (int frame = 0; frame < 20; ++frame) {
        update(1);
        const std::vector<std::uint32_t> after = presented();
        ASSERT_EQ(after.size(), before.size());
        coloured += coloured_pixels(after, width, bar, box);
        for (int y = bar.top(); y < bar.bottom(); ++y)
            for (int x = bar.left(); x < bar.right(); ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                changed_in_box += box.contains(Point2I(x, y)) && (after[at] & 0xFFFFFFu) != (before[at] & 0xFFFFFFu);
            }
    }
    EXPECT_EQ(coloured, 0) << "pixels of the experience bar in colour under the hint, summed over the frames";
    EXPECT_EQ(changed_in_box, 0) << "pixels of the hint's box drawn over by the growing bar, summed over the frames";
    EXPECT_NEAR(spot.value(), 0.5f, 0.01f) << "the bar drawn under the hint shows the experience gained";
    // The hint closed: the farm's frame shows the bar grown, filled over half of it.
    screens().pop_screen();
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == farm_screen_.get(); }, 60));
    update(30);
    const int fill = static_cast<int>(static_cast<float>(spot.progress_image()->GetWidth()) * spot.value() + 0.5f);
    const std::vector<std::uint32_t> farm_frame = presented();
    ASSERT_EQ(farm_frame.size(), empty_bar.size());
    int filled_columns = 0;
    for (int x = bar.left(); x < bar.right(); ++x) {
        bool filled = false;
        for (int y = bar.top(); y < bar.bottom(); ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            filled = filled || (farm_frame[at] & 0xFFFFFFu) != (empty_bar[at] & 0xFFFFFFu);
        }
        filled_columns += filled;
    }
    EXPECT_GT(fill, 0);
    EXPECT_NEAR(filled_columns, fill, 2) << "columns of the bar that differ from the empty bar's on the farm";
}

// The farm shop of a farm, on the player's first or a later day there.
class ShopHintsTest : public AnnsAdventure {
protected:
    void SetUp() override {
        AnnsAdventure::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The shop asks the player's profile which of its balloons were seen.
        world().attach_session(&session());
        for (const char* hint : shop_hints)
            user().add_seen_hint(hint);
    }
    void TearDown() override { shop_.reset(); }


    // The player stands in the town of the location, its farm open, and every bed is emptied.
    void stand_in_town(const std::string& location) {
        world().set_location_name(location);
        world().enable_zeda(location);
        world().enter_town();
        for (const auto& ridge : farm().ridges())
            ridge->remove_vegetation();
        world().remove_taken_items();
    }
    // A camomile on the bed.
    void plant_on(Ridge& ridge) {
        auto plant = std::make_shared<Vegetation>();
        plant->set_name("romashka");
        world().add_item(plant);
        ridge.set_vegetation(plant);
        plant->set_ridge(&ridge);
    }
    void open_shop() {
        shop_ = std::make_shared<ShopScreenZeda>(session(), [] {});
        screens().push_screen(shop_.get());
        // Up when it is visible, or when a hint's balloon came over it at once.
        ASSERT_TRUE(game_.run_until(
            [&] { return shop_->control()->is_visible() || dynamic_cast<TutorialScreen*>(game_.top_screen()); }, 60));
        update(40);
    }

    static constexpr const char* shop_hints[] = {"box", "barrel", "new_ridge", "well", "start_day"};
    std::shared_ptr<ShopScreenZeda> shop_;
};

// The player's first visit to the shop, the farmer's camomile on one of the beds: the balloon
// asking for a camomile points at each empty bed the pointer rests on, and its box stays off
// the camomile growing beside it.
class FirstPlantBalloon : public ShopHintsTest, public ::testing::WithParamInterface<int> {};

TEST_P(FirstPlantBalloon, ItsBoxStaysOffTheCamomileOnTheBedBeside) {
    ASSERT_NO_FATAL_FAILURE(stand_in_town("location_1"));
    const auto& beds = farm().ridges();
    ASSERT_LT(static_cast<std::size_t>(GetParam()), beds.size());
    ASSERT_NO_FATAL_FAILURE(plant_on(**std::next(beds.begin(), GetParam())));
    ASSERT_NO_FATAL_FAILURE(open_shop());
    ASSERT_EQ(game_.top_screen(), shop_.get());
    ASSERT_NE(shop_->shop_control().balloon(ShopControl::first_vegetation_balloon), nullptr);
    scripted_play::BalloonWatch balloons;
    int pointed = 0;
    for (const auto& bed : beds) {
        if (bed->vegetation())
            continue;
        game_.move_mouse(bed->position().x, bed->position().y);
        update(30);
        balloons.look(app());
        Point2I at;
        ASSERT_TRUE(shop_->shop_control().ridges()->buy_vegetation_target(at));
        EXPECT_EQ(at, bed->position()) << "the balloon points at the bed under the pointer";
        ++pointed;
    }
    EXPECT_EQ(pointed, static_cast<int>(beds.size()) - 1);
    EXPECT_EQ(balloons.faults(), "") << balloons.listing();
}

INSTANTIATE_TEST_SUITE_P(CamomileOnBed, FirstPlantBalloon, ::testing::Values(0, 1, 2));

// A hint of the shop as the game first brings it, on a later day: every bed planted, flowers
// in the first box (the shop's balloon offering the bouquets up), water the player may buy and
// never bought (its balloon up), and everything the shop may offer on sale (the next box and
// barrel, places for new beds, the well where the farm has one). An empty hint: the shop's own
// balloons alone.
struct ShopHint {
    const char* hint;
    const char* location;
};

class ShopHintPlacement : public ShopHintsTest, public ::testing::WithParamInterface<ShopHint> {};

TEST_P(ShopHintPlacement, ItsBalloonPointsAtItsThingAndCoversNothingOfTheShop) {
    const std::string hint = GetParam().hint;
    ASSERT_NO_FATAL_FAILURE(stand_in_town(GetParam().location));
    for (const char* mark : {"first_vegetation", "shop_vegetation", "shop_ridges", "shop_box", "shop_barrel", "shop_well"})
        world().set_mark(mark);
    for (const auto& bed : farm().ridges())
        ASSERT_NO_FATAL_FAILURE(plant_on(*bed));
    for (int i = 0; i < 2; ++i) {
        auto flower = std::make_shared<Product>();
        flower->set_name("p_romashka_1");
        world().add_item(flower);
    }
    user().add_seen_hint("can_buy_water");
    if (!hint.empty())
        user().remove_seen_hint(hint);
    ASSERT_NO_FATAL_FAILURE(open_shop());
    ShopControl& control = shop_->shop_control();
    ASSERT_NE(control.balloon(ShopControl::sell_balloon), nullptr);
    ASSERT_NE(control.balloon(ShopControl::water_balloon), nullptr);
    if (!hint.empty()) {
        ASSERT_TRUE(game_.run_until(
            [&] {
                auto* shown = dynamic_cast<TutorialScreen*>(game_.top_screen());
                return shown && shown->hint() == hint && shown->control()->is_visible();
            },
            60));
        update(2);
    } else {
        ASSERT_EQ(game_.top_screen(), shop_.get());
    }
    scripted_play::BalloonWatch balloons;
    balloons.look(app());
    ASSERT_GE(balloons.seen().size(), 1u) << balloons.listing();
    if (!hint.empty()) {
        EXPECT_EQ(balloons.seen().front().name, hint);
    }
    EXPECT_EQ(balloons.faults(), "") << balloons.listing();
}

INSTANTIATE_TEST_SUITE_P(Hints, ShopHintPlacement,
                         ::testing::Values(ShopHint{"", "location_1"}, ShopHint{"box", "location_1"},
                                           ShopHint{"barrel", "location_1"}, ShopHint{"new_ridge", "location_1"},
                                           ShopHint{"well", "location_1"}, ShopHint{"well", "location_3"}),
                         [](const ::testing::TestParamInfo<ShopHint>& info) {
                             return std::string(*info.param.hint ? info.param.hint : "none") + "_" + info.param.location;
                         });

}  // namespace hint_placement
