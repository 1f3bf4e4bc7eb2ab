// The "flower" and "water" balloons over a farm of location_1: no close button while their
// vegetation waits, every cursor event reaches the balloon, the cursor shows what a click there
// does, and the balloon closes only after a successful gather or watering through it; when the
// vegetation dies meanwhile the balloon gets its close button. With two plants whose flowers
// open (or who thirst) before the balloon comes, the balloon points at the first, and a click
// there acts on it.
#include <gtest/gtest.h>

#include <memory>
#include <list>
#include <string>
#include <vector>

#include "game/base/cursor_manager.h"
#include "game/screens/tutorial_screen.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/product.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/screens/location_1_farm.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;
using tovek::math::Point2I;

class TutorialFarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        screens_test::write_location_1_files(game_);
        game_.start(GameDriver::plain_base);
        ASSERT_NO_FATAL_FAILURE(location_.open(game_));
        farm_ = location_.farm;
        plant_ = location_.plant;
    }
    void TearDown() override {
        plant_.reset();
        farm_.reset();
        location_ = {};
    }

    template <class Test>
    bool farm_until(Test test) {
        return location_.run_until(test);
    }
    std::shared_ptr<TutorialScreen> show(const char* hint) {
        GameDriver::set_language_property(std::string("root/tutorial/") + hint, "baloon_pos", "600; 500");
        auto screen = std::make_shared<TutorialScreen>(game_.session(), hint);
        game_.screens().push_modal_screen(screen.get());
        EXPECT_TRUE(
            game_.run_until([&] { return screen->control()->is_visible() && game_.top_screen() == screen.get(); }, 60));
        return screen;
    }
    bool closed() {
        return game_.run_until([&] { return game_.stack_size() == 1; }, 5);
    }
    // A second camomile, planted on a free ridge of the farm.
    std::shared_ptr<Vegetation> plant_another() {
        auto other = std::make_shared<Vegetation>();
        other->set_name("romashka");
        game_.session().game()->add_item(other);
        EXPECT_TRUE(farm_->plant_vegetation(other));
        return other;
    }
    // The plant the balloon shows (its flower, or its bed, is the hint's thing) and
    // where a player clicks to do what the balloon asks; null when it shows none of them.
    static std::shared_ptr<Vegetation> shown_plant(const TutorialScreen& balloon,
                                                   const std::vector<std::shared_ptr<Vegetation>>& plants, Point2I& at) {
        // The balloon points at the top of its thing (or below it); the thing stands at the
        // hint's position.
        const Point2I shown = balloon.hint_position().value_or(balloon.pointed_at());
        for (const auto& plant : plants) {
            if (balloon.hint() == "water" && plant->ridge()->position() == shown) {
                at = shown;
                return plant;
            }
            if (balloon.hint() != "flower")
                continue;
            for (const auto& flower : plant->products().product_list())
                if (flower->position() == shown)
                    // The middle of the flower's node, where a click gathers it.
                    for (const auto& node : plant->products().nodes()) {
                        const Point2I point = plant->draw_base() + node->offset;
                        if (plant->products().hit_test(point, plant->draw_base()) == 2) {
                            at = point;
                            return plant;
                        }
                    }
        }
        return nullptr;
    }
    // Opens a flower on the plant (a flower takes a fifth of a second).
    static void open_flower(Vegetation& plant) {
        plant.grow_product_now();
        for (int tick = 0; tick < 30; ++tick)
            plant.update(0.01f);
        ASSERT_TRUE(plant.has_products());
    }
    // Grows the plant on, its flowers held back, until it is thirsty.
    static void make_thirsty(Vegetation& plant) {
        for (int tick = 0; tick < 6000 && !plant.is_hungry(); ++tick) {
            plant.set_product_timer(100.0f);
            plant.update(0.01f);
        }
        ASSERT_TRUE(plant.is_hungry());
    }
    // Clicks there after the cursor moved there, and waits for the balloon to go.
    bool click_closes(const Point2I& at) {
        game_.move_mouse(at.x, at.y);
        game_.run(2);
        game_.click(at.x, at.y);
        return closed();
    }
    // The balloon the farm screen's step would show next.
    TutorialScreen* next_balloon() {
        Game& game = *game_.session().game();
        if (!game.tutorial().show_next_hint(game_.session(), "zeda_location_1"))
            return nullptr;
        auto* screen = dynamic_cast<TutorialScreen*>(game.tutorial().current());
        EXPECT_TRUE(game_.run_until(
            [&] { return screen && game_.top_screen() == screen && screen->control()->is_visible(); }, 60));
        return screen;
    }

    GameDriver game_;
    screens_test::Location1Farm location_;
    std::shared_ptr<Zeda> farm_;
    std::shared_ptr<Vegetation> plant_;
};

TEST_F(TutorialFarmTest, TheFlowerBalloonClosesWhenTheProductIsGatheredThroughIt) {
    ASSERT_TRUE(farm_until([&] { return !plant_->products().has_free_node(); }));
    for (int tick = 0; tick < 20; ++tick)
        farm_->update(0.01f);
    auto screen = show("flower");
    EXPECT_EQ(screen->close_button(), nullptr);
    const Point2I node = plant_->draw_base() + plant_->products().nodes()[1]->offset;
    // Over the product the cursor offers to gather it.
    game_.move_mouse(node.x, node.y);
    game_.run(2);
    EXPECT_EQ(game_.app().cursor_manager().kind(), 2);
    // A click beside it gathers nothing: the balloon stays.
    game_.click(700, 80);
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), screen.get());
    EXPECT_EQ(plant_->products().product_list().size(), 2u);
    game_.click(node.x, node.y);
    EXPECT_TRUE(closed());
    EXPECT_EQ(plant_->products().product_list().size(), 1u);
    EXPECT_EQ(game_.session().game()->tutorial_vegetation("flower"), nullptr);
}

TEST_F(TutorialFarmTest, TheWaterBalloonClosesOnlyAfterAWateringWithThePourCursor) {
    ASSERT_TRUE(farm_until([&] { return plant_->is_hungry(); }));
    auto screen = show("water");
    EXPECT_EQ(screen->close_button(), nullptr);
    const Point2I centre = plant_->ridge()->position();
    // Away from the plant the cursor is the normal one, and a click there waters nothing.
    game_.move_mouse(700, 80);
    game_.run(2);
    EXPECT_EQ(game_.app().cursor_manager().kind(), 1);
    game_.click(700, 80);
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), screen.get());
    EXPECT_TRUE(plant_->is_hungry());
    game_.move_mouse(centre.x, centre.y);
    game_.run(2);
    EXPECT_EQ(game_.app().cursor_manager().kind(), 5);
    game_.click(centre.x, centre.y);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(plant_->is_hungry());
}

TEST_F(TutorialFarmTest, ABalloonWhoseVegetationDiesGetsItsCloseButton) {
    ASSERT_TRUE(farm_until([&] { return plant_->is_hungry(); }));
    auto screen = show("water");
    ASSERT_EQ(screen->close_button(), nullptr);
    plant_->take_damage(1000.0f);
    ASSERT_TRUE(plant_->is_dead());
    game_.run(2);
    tovek::tandry::StringButton* button = screen->close_button();
    ASSERT_NE(button, nullptr);
    const Point2I at = button->absolute_position();
    game_.click(at.x + 5, at.y + 5);
    EXPECT_TRUE(closed());
}

// How the hint's two candidates came before its balloon.
struct TwoCandidates {
    const char* hint;
    // Both in one update of the farm; otherwise one after the other.
    bool same_update;
};

// A case prints as its hint, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const TwoCandidates& c, std::ostream* os) { *os << c.hint; }

class TutorialFarmTwoCandidates : public TutorialFarmTest, public ::testing::WithParamInterface<TwoCandidates> {};

TEST_P(TutorialFarmTwoCandidates, TheBalloonPointsAtOneAndAClickThereActsOnIt) {
    const std::string hint = GetParam().hint;
    const std::vector<std::shared_ptr<Vegetation>> plants{plant_, plant_another()};
    ASSERT_NE(plants[1]->ridge(), nullptr);
    Game& game = *game_.session().game();
    // The flowers that open while the plants grow thirsty were shown to the player before.
    if (hint == "water")
        game_.session().user()->add_seen_hint("flower");
    const auto queued = [&] { return game.tutorial().queues().count("zeda_location_1") == 1; };
    if (GetParam().same_update) {
        // Two flowers growing together open in one update.
        for (const auto& plant : plants)
            plant->grow_product_now();
        for (int tick = 0; tick < 100 && !queued(); ++tick)
            farm_->update(0.01f);
        ASSERT_TRUE(plants[0]->has_products() && plants[1]->has_products());
    } else {
        for (const auto& plant : plants) {
            if (hint == "flower")
                ASSERT_NO_FATAL_FAILURE(open_flower(*plant));
            else
                ASSERT_NO_FATAL_FAILURE(make_thirsty(*plant));
        }
    }
    ASSERT_TRUE(queued());
    TutorialScreen* balloon = next_balloon();
    ASSERT_NE(balloon, nullptr);
    ASSERT_EQ(balloon->hint(), hint);
    ASSERT_EQ(balloon->close_button(), nullptr) << "it waits for its action";
    Point2I at{0, 0};
    const std::shared_ptr<Vegetation> target = shown_plant(*balloon, plants, at);
    ASSERT_NE(target, nullptr) << "the balloon points at " << balloon->pointed_at().x << "; " << balloon->pointed_at().y;
    const std::size_t flowers = target->products().product_list().size();
    EXPECT_TRUE(click_closes(at)) << "the click on the plant shown ends the hint";
    if (hint == "flower")
        EXPECT_LT(target->products().product_list().size(), flowers) << "its flower was gathered";
    else
        EXPECT_FALSE(target->is_hungry()) << "it was watered";
    EXPECT_EQ(game.tutorial_vegetation(hint), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hints, TutorialFarmTwoCandidates,
                         ::testing::Values(TwoCandidates{"flower", true}, TwoCandidates{"flower", false},
                                           TwoCandidates{"water", false}),
                         [](const ::testing::TestParamInfo<TwoCandidates>& info) {
                             return std::string(info.param.hint) + (info.param.same_update ? "InOneUpdate" : "OneAfterTheOther");
                         });

// A thirsty plant and a flower on another plant wait for their balloons together: each balloon
// acts on its own plant.
TEST_F(TutorialFarmTest, AThirstyPlantAndAFlowerOnAnotherEachKeepTheirBalloon) {
    const std::vector<std::shared_ptr<Vegetation>> plants{plant_, plant_another()};
    Game& game = *game_.session().game();
    // No flower of its own gets in the way meanwhile.
    ASSERT_NO_FATAL_FAILURE(make_thirsty(*plants[0]));
    ASSERT_NO_FATAL_FAILURE(open_flower(*plants[1]));
    ASSERT_FALSE(plants[1]->is_hungry());
    ASSERT_EQ(game.tutorial().queues().at("zeda_location_1"), (std::list<std::string>{"water", "flower"}));
    for (const char* hint : {"water", "flower"}) {
        SCOPED_TRACE(hint);
        TutorialScreen* balloon = next_balloon();
        ASSERT_NE(balloon, nullptr);
        ASSERT_EQ(balloon->hint(), hint);
        EXPECT_EQ(balloon->close_button(), nullptr) << "its plant still waits for it";
        Point2I at{0, 0};
        const std::shared_ptr<Vegetation> target = shown_plant(*balloon, plants, at);
        ASSERT_EQ(target, plants[std::string(hint) == "water" ? 0 : 1]);
        EXPECT_TRUE(click_closes(at));
    }
    EXPECT_FALSE(plants[0]->is_hungry());
    EXPECT_FALSE(plants[1]->has_products());
}

}  // namespace
