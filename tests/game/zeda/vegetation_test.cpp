// Plants on the farm: water periods and thirst, dying, watering by click, upgrades, products
// growing on nodes and thrown onto the field, gathering, and the plant's record.
#include "game/zeda/vegetation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "foundation/property.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "foundation/shared_objects.h"
#include "game/world/game.h"
#include "game/world/bonuses.h"
#include "game/world/events_broadcaster.h"
#include "game/world/item_kinds.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/zeda.h"
#include "tandry/properties/property_manager_registry.h"
#include "tests/game/zeda/farm_test_support.h"

namespace {

using tovek::harvora::Product;
using tovek::harvora::Vegetation;
using tovek::harvora::Zeda;
using tovek::math::Point2I;

// The events in the order they came, with the plant's kind or the product's.
class EventLog : public tovek::harvora::GameEventsListener {
public:
    // The name is copied into the line, so the log stays readable after the product is gone.
    void on_product_appear(Vegetation*, Product* product) override { lines.push_back(std::string("appear ") + product->name()); }
    void on_product_harvest(Vegetation*, Product* product) override { lines.push_back(std::string("harvest ") + product->name()); }
    // The damage is cut to a whole number, which keeps the expected lines short.
    void on_vegetation_attacked(Vegetation*, float damage) override { lines.push_back("attacked " + std::to_string(int(damage))); }
    void on_vegetation_eaten(Vegetation*) override { lines.push_back("eaten"); }
    void on_vegetation_dried(Vegetation*) override { lines.push_back("dried"); }
    void on_vegetation_hungry(Vegetation*) override { lines.push_back("hungry"); }
    void on_vegetation_poured(Vegetation*) override { lines.push_back("poured"); }
    void on_no_room(Vegetation*, Product* product) override { lines.push_back(std::string("no room ") + product->name()); }
    void on_no_water(Vegetation*) override { lines.push_back("no water"); }

    std::vector<std::string> lines;
};

class VegetationTest : public ::testing::Test {
protected:
    VegetationTest() { world_.game().events().add_listener(&log_); }
    // The game holds a pointer to the log, so the log is taken off here, before the members are
    // destroyed.
    ~VegetationTest() override { world_.game().events().remove_listener(&log_); }

    Zeda& farm() { return world_.farm(); }
    // Gives the first planted plant; at least one must be planted. The returned shared pointer
    // keeps the plant alive when the farm drops it, so a test can still ask a dead plant.
    std::shared_ptr<Vegetation> plant() { return farm().planted().front(); }
    // Ticks until the test holds (at most a farm day).
    template <class Test>
    bool run_until(Test test) {
        // 6000 ticks of 0.01 s are 60 s. The condition is asked before each update, so one that
        // already holds costs no tick, and once more after the last update.
        for (int tick = 0; tick < 6000; ++tick) {
            if (test()) return true;
            farm().update(0.01f);
        }
        return test();
    }
    int water() { return farm().inventory().count(tovek::harvora::Water()); }

    farm_test::FarmGame world_;
    EventLog log_;
};

TEST_F(VegetationTest, APlantThirstsAtHalfItsPeriodAndDriesWithoutWater) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    // The plant gets its first water period in this update, not in start_day(), so tests that need
    // a period run one tick first.
    farm().update(0.01f);
    EXPECT_EQ(log_.lines.front(), "poured");
    const float period = romashka->water_period();
    // The kind gives a range, and the period is drawn from it anew, so only the bounds can be
    // checked.
    EXPECT_GE(period, 20.0f);
    EXPECT_LE(period, 30.0f);
    ASSERT_TRUE(run_until([&] { return romashka->is_hungry(); }));
    EXPECT_LT(romashka->water_left(), period / 2);
    // Thirst is noticed on a tick, so the water may already lie a little below half. Two ticks,
    // 0.02 s, are allowed for that.
    EXPECT_GE(romashka->water_left(), period / 2 - 0.02f);
    ASSERT_TRUE(run_until([&] { return romashka->is_dead(); }));
    // Thirst is reported when it begins and not again on each later tick.
    EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "hungry"), 1);
    EXPECT_EQ(log_.lines.back() == "dried" || std::find(log_.lines.begin(), log_.lines.end(), "dried") != log_.lines.end(), true);
    EXPECT_EQ(farm().planted_ridge_count(), 0) << "the farm takes a dead plant off its ridge on the same tick";
    EXPECT_TRUE(romashka->is_removed());
}

TEST_F(VegetationTest, AClickWithin24PixelsWatersAndSpendsOneWater) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    farm().update(0.01f);
    const Point2I centre = romashka->ridge()->position();
    // Not hungry: nothing happens, no water spent.
    EXPECT_FALSE(romashka->pour(centre));
    EXPECT_EQ(water(), 5);
    ASSERT_TRUE(run_until([&] { return romashka->is_hungry(); }));

    // The distance of 24 pixels is still inside and 25 is outside. The cursor and the click have
    // to agree on this border.
    const Point2I near(centre.x + 24, centre.y);
    const Point2I far(centre.x + 25, centre.y);
    EXPECT_EQ(farm().cursor_kind_at(far), 0);
    EXPECT_EQ(farm().cursor_kind_at(near), 5);
    farm().click(far);
    EXPECT_TRUE(romashka->is_hungry());
    EXPECT_EQ(water(), 5);
    farm().click(near);
    EXPECT_FALSE(romashka->is_hungry());
    EXPECT_EQ(water(), 4);
    // The watering leaves the water at 0, and the plant is still not thirsty: the new period is
    // given on a later update. One of the three waterings for the upgrade is now used.
    EXPECT_EQ(romashka->water_left(), 0.0f);
    EXPECT_EQ(romashka->upgrade_left(), 2.0f);
}

TEST_F(VegetationTest, WithoutWaterAClickTellsAndChangesNothing) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    // All five units are taken and then cleared out before the run, so the plant becomes thirsty
    // with no water in the inventory.
    farm().inventory().remove(tovek::harvora::Water(), 5);
    farm().inventory().remove_taken();
    ASSERT_TRUE(run_until([&] { return romashka->is_hungry(); }));
    // Without water the cursor shows nothing to do, although the plant is thirsty.
    EXPECT_EQ(farm().cursor_kind_at(romashka->ridge()->position()), 0);
    farm().click(romashka->ridge()->position());
    EXPECT_TRUE(romashka->is_hungry());
    EXPECT_EQ(log_.lines.back(), "no water");
}

TEST_F(VegetationTest, ThreeWateringsUpgradeThePlantOnTheFarmsNextTick) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    for (int watering = 0; watering < 3; ++watering) {
        ASSERT_TRUE(run_until([&] { return romashka->is_hungry(); }));
        // Called on the plant directly, so the distance of a click plays no part here.
        romashka->poured();
    }
    // The third watering only notes the new kind; the name, the life and the place in the
    // inventory change together in the farm's update.
    EXPECT_EQ(romashka->pending_upgrade(), "romashka_big");
    farm().update(0.01f);
    EXPECT_EQ(std::string(romashka->name()), "romashka_big");
    EXPECT_EQ(romashka->pending_upgrade(), "");
    EXPECT_EQ(romashka->life(), 20.0f);
    EXPECT_EQ(romashka->products().nodes().size(), 1u);
    EXPECT_EQ(farm().inventory().count("vegetation", "romashka_big"), 1) << "filed under its new name";
    EXPECT_EQ(farm().inventory().count("vegetation", "romashka"), 0);
    // One more tick is needed: the first one changed the kind, and this one gives the plant a
    // period from the new kind's numbers.
    farm().update(0.01f);
    EXPECT_EQ(romashka->water_period(), 40.0f) << "equal bounds give exactly that period";
}

TEST_F(VegetationTest, AKillingBiteIsAnAttackThenDeath) {
    const std::shared_ptr<Vegetation> romashka = plant();
    romashka->take_damage(4.0f);
    EXPECT_EQ(romashka->life(), 6.0f);
    romashka->take_damage(9.0f);
    // From 10, a bite of 4 leaves 6, and the bite of 9 ends at 0, not at -3.
    EXPECT_EQ(romashka->life(), 0.0f);
    EXPECT_TRUE(romashka->is_dead());
    // The attack is reported with its full damage of 9, not the 6 that were left, and before the
    // death it causes.
    EXPECT_EQ(log_.lines, std::vector<std::string>({"attacked 4", "attacked 9", "eaten"}));
}

TEST_F(VegetationTest, ProductsGrowOnFreeNodesAndAreGatheredByClick) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    // This kind has two nodes, so the run ends when both carry a product.
    ASSERT_TRUE(run_until([&] { return !romashka->products().has_free_node(); }));
    EXPECT_EQ(romashka->products().product_list().size(), 2u);
    EXPECT_EQ(std::count(log_.lines.begin(), log_.lines.end(), "appear p_romashka_1"), 2);
    // With every node taken the timer stands still.
    farm().update(0.01f);
    EXPECT_EQ(romashka->product_timer(), 0.0f);
    // 0.2 s is enough for the appearing to finish, after which the progress stays at 1.
    for (int tick = 0; tick < 20; ++tick) farm().update(0.01f);
    EXPECT_EQ(romashka->products().appear_progress(romashka->products().slots()[0].get()), 1.0f);

    // Node offsets count from the plant's draw base, so the sum is the point on the field to
    // click.
    const Point2I node = romashka->draw_base() + romashka->products().nodes()[1]->offset;
    EXPECT_EQ(farm().cursor_kind_at(node), 2);
    const std::int32_t experience = world_.game().experience();
    // Read before the click, because the gathered product leaves its slot.
    const std::int32_t product_experience = romashka->products().slots()[1]->exp();
    farm().click(node);
    EXPECT_EQ(farm().inventory().count("product", "p_romashka_1"), 1);
    // The farm's reward: the plain experience, the product's first second long over.
    EXPECT_EQ(world_.game().experience(), experience + product_experience)
        << "a product gathered from its node gives its experience";
    EXPECT_EQ(romashka->products().product_list().size(), 1u);
    // The slot is emptied, not erased, so the index of a slot stays that of its node.
    EXPECT_FALSE(romashka->products().slots()[1]);
    // One product in the first box, which has room for 6.
    EXPECT_NEAR(farm().product_storage().fill(), 1.0f / 6.0f, 1e-6);
}

// Products that end their appearing in one update tell the flower hint in the order they
// grew: the first queues the hint and owns it, and the hint, which the saved game keeps,
// points at it; the later ones leave it there.
TEST_F(VegetationTest, ProductsAppearingTogetherPointTheFlowerHintAtTheFirstGrown) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    auto& products = romashka->products();
    // Grown one right after the other with no update between, so both finish appearing in the same
    // update.
    products.grow_product();
    products.grow_product();
    ASSERT_EQ(products.product_list().size(), 2u);
    const Point2I first = products.product_list().front()->position();
    const Point2I last = products.product_list().back()->position();
    // If both stood at one place, the check below could not tell which of them the hint points at.
    ASSERT_NE(first, last);
    // Only the products are updated, so the thirst, the day and the timer of the farm cannot
    // interfere.
    for (int tick = 0; tick < 20; ++tick) products.update(0.01f);
    ASSERT_EQ(products.appear_progress(products.product_list().front().get()), 1.0f);
    Point2I pointed;
    ASSERT_TRUE(world_.game().tutorial().hint_position("zeda_" + farm().location_name(), "flower", pointed));
    EXPECT_EQ(pointed, first);
    // The hint remembers the plant too, not just a point on the screen.
    EXPECT_EQ(world_.game().tutorial_vegetation("flower"), romashka);
}

TEST_F(VegetationTest, AFullStorageKeepsTheProductOnItsNode) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    // Six products of another kind fill the box, which shows that the room is shared by all
    // product kinds.
    for (int i = 0; i < 6; ++i) {
        auto flower = std::make_shared<Product>();
        flower->set_name("p_romashka_2");
        world_.game().add_item(flower);
    }
    ASSERT_TRUE(run_until([&] { return romashka->has_products(); }));
    const Point2I node = romashka->draw_base() + romashka->products().nodes()[0]->offset;
    const Point2I other = romashka->draw_base() + romashka->products().nodes()[1]->offset;
    // Which node gets the first product is not fixed, so the click goes to the node that has one.
    farm().click(romashka->products().slots()[0] ? node : other);
    EXPECT_EQ(log_.lines.back(), "no room p_romashka_1");
    EXPECT_TRUE(romashka->has_products());
}

TEST_F(VegetationTest, AShootingProductFliesToTheFieldAndItsBonusesAddWater) {
    farm().add_storage_level(tovek::harvora::StorageKind::water);  // room for 10
    auto bluebell = std::make_shared<Vegetation>();
    bluebell->set_name("bluebell");
    world_.game().add_item(bluebell);
    farm().set_ridges(3, 1);
    ASSERT_TRUE(farm().plant_vegetation(bluebell));
    farm().start_day();
    ASSERT_TRUE(run_until([&] { return !farm().flying_products().empty(); }));
    EXPECT_TRUE(bluebell->products().has_free_node()) << "a shooting product leaves its node free";
    // A reference into the farm's list. The click below takes the product out of the list, so it
    // must not be used after that.
    tovek::harvora::FlyingProduct& flying = farm().flying_products().front();
    // When has_landed() says no, follow() is called and the question asked again, so a landing is
    // seen without waiting for another tick.
    ASSERT_TRUE(run_until([&] { return flying.has_landed() || (flying.follow(), flying.has_landed()); }));
    // The place is copied as whole pixels before the click, while the flight still exists.
    const Point2I landed(static_cast<int>(flying.position().x), static_cast<int>(flying.position().y));
    EXPECT_EQ(farm().cursor_kind_at(landed), 2);
    const int water_before = water();
    const std::int32_t experience = world_.game().experience();
    farm().click(landed);
    // Its own experience, and the farm's reward for a gather within the product's first second:
    // four times its experience.
    EXPECT_EQ(world_.game().experience(), experience + 7 + 4 * 7) << "a clicked flying product gives its experience";
    // The two units come from the product's bonuses. They fit because of the storage level added
    // at the start.
    EXPECT_EQ(water(), water_before + 2);
    EXPECT_EQ(farm().inventory().count("product", "b_dew"), 0) << "a product with bonuses is used up";
    EXPECT_TRUE(farm().flying_products().empty());
}

// The kind's "bonuses" text is cut at every ';': a piece before a ';' is kept even when empty,
// only an empty tail is dropped. A product with any bonus name, an empty one included, is used
// up by its bonuses when gathered instead of being stored.
TEST_F(VegetationTest, TheBonusesTextKeepsEmptyPiecesBeforeASeparator) {
    struct Case {
        const char* text;
        std::vector<std::string> bonuses;
    };
    // Blanks round a piece are dropped, but the piece still counts: " ; add_water" gives an empty
    // name and then "add_water".
    const Case cases[] = {
        {"add_water; add_water;", {"add_water", "add_water"}},
        {";", {""}},
        {";;", {"", ""}},
        {" ; add_water", {"", "add_water"}},
        {"add_water;;pour_all ", {"add_water", "", "pour_all"}},
        {"", {}},
    };
    // This is the data of the kind, which products of that name share, and not a value of one
    // product.
    tovek::properties::Property* bonuses =
        tovek::tandry::common_property_manager()->find_properties("root/products/b_dew")->find_property("bonuses");
    ASSERT_NE(bonuses, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto dew = std::make_shared<Product>();
        dew->set_name("b_dew");
        // The text is changed after the product got its name, so bonuses() must follow the kind's
        // present data.
        bonuses->set_value(c.text);
        EXPECT_EQ(dew->bonuses(), c.bonuses);
        // The stored number is noted for each row, so that a row is judged by what it adds and not
        // by what earlier rows left.
        const std::int32_t stored = farm().inventory().count("product", "b_dew");
        world_.game().add_item(dew);
        // Only a product without any bonus name is stored. For ";" the list holds one empty name,
        // which is enough to use the product up.
        EXPECT_EQ(farm().inventory().count("product", "b_dew") - stored, c.bonuses.empty() ? 1 : 0);
    }
}

// A float of the kind data whose text is no number ("nan", "inf") is passed over, the value
// before kept: it would reach the plant's life, the products' angles and so the saved game,
// whose reader refuses numbers that are not finite.
TEST_F(VegetationTest, KindValuesThatAreNoNumbersKeepTheValueBefore) {
    const std::shared_ptr<Vegetation> romashka = plant();
    auto flower = std::make_shared<Product>();
    flower->set_name("p_romashka_1");
    // Plant values live in one property manager and product values in another, so each row names
    // its manager. The function reads the value from the live object, which shows that a change
    // reaches it.
    struct Case {
        const char* manager;
        const char* group;
        const char* key;
        std::function<float()> value;
    };
    using tovek::tandry::common_property_manager_id;
    using tovek::tandry::lang_property_manager_id;
    const Case cases[] = {
        {lang_property_manager_id, "root/vegetations/romashka", "life", [&] { return romashka->max_life(); }},
        {lang_property_manager_id, "root/vegetations/romashka/nodes/node_2", "base_angle",
         [&] { return romashka->products().nodes()[1]->base_angle; }},
        {lang_property_manager_id, "root/vegetations/romashka/products/product_1", "probability",
         [&] { return romashka->products().available()[0]->probability; }},
        {common_property_manager_id, "root/products/p_romashka_1", "orientation_min", [&] { return flower->orientation_min(); }},
        {common_property_manager_id, "root/products/p_romashka_1", "orientation_max", [&] { return flower->orientation_max(); }},
        {common_property_manager_id, "root/products/p_romashka_1", "orientation_to_zero",
         [&] { return flower->orientation_to_zero(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/@" + c.key);
        tovek::properties::Property* property =
            tovek::tandry::property_manager_by_id(c.manager)->find_properties(c.group)->find_property(c.key);
        ASSERT_NE(property, nullptr);
        // A good number is set first. It proves that the property is the one the object reads, and
        // gives a known value that the bad texts must leave in place.
        property->set_value("2.5");
        ASSERT_EQ(c.value(), 2.5f) << "a number is taken at once";
        for (const char* text : {"nan", "inf", "-inf", "NaN"}) {
            property->set_value(text);
            EXPECT_EQ(c.value(), 2.5f) << text;
        }
    }
}

TEST_F(VegetationTest, TheBonusesOfTheRegistry) {
    tovek::harvora::BonusRegistry& bonuses = world_.game().bonuses();
    // An unknown name gives no bonus object.
    EXPECT_FALSE(bonuses.create("rain_dance"));
    // Each call makes a new object, so two uses of one bonus cannot share state.
    EXPECT_NE(bonuses.create("add_water"), bonuses.create("add_water"));
    // Four of five units: one add_water fits, the second finds the barrel full.
    farm().inventory().remove(tovek::harvora::Water(), 1);
    farm().inventory().remove_taken();
    // The unknown name in the middle is passed over and the rest still run. The water goes from 4
    // to 5, and the second add_water finds no room.
    bonuses.apply_all(world_.game(), {"add_water", "rain_dance", "add_water"});
    EXPECT_EQ(water(), 5);
    EXPECT_NEAR(farm().water_storage().fill(), 1.0f, 1e-6);

    // pour_all waters only the thirsty, and spends nothing.
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    farm().update(0.01f);
    bonuses.apply_all(world_.game(), {"pour_all"});
    // The plant was not thirsty, so the bonus did not count as a watering and all three are still
    // to come.
    EXPECT_EQ(romashka->upgrade_left(), 3.0f);
    ASSERT_TRUE(run_until([&] { return romashka->is_hungry(); }));
    bonuses.apply_all(world_.game(), {"pour_all"});
    EXPECT_FALSE(romashka->is_hungry());
    // The plant has been watered, yet the five units are untouched, unlike after a click.
    EXPECT_EQ(water(), 5);
    bonuses.apply_all(world_.game(), {"new_product_all"});
    EXPECT_TRUE(romashka->has_products());
}

TEST_F(VegetationTest, TheRecordReadsBackToTheSameBytes) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    // The state is chosen to fill the record: a product on a node and the thirst both have to come
    // back.
    ASSERT_TRUE(run_until([&] { return romashka->has_products() && romashka->is_hungry(); }));
    const std::string record = field_test::written([&](tovek::io::OStream& out) {
        // Written through the base type, so the stream has to record the object's type, and
        // reading makes a plant again without being told.
        out << std::static_pointer_cast<tovek::io::Object>(romashka);
    });
    std::shared_ptr<tovek::io::Object> object;
    EXPECT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { in >> object; }), "");
    const auto copy = std::dynamic_pointer_cast<Vegetation>(object);
    ASSERT_TRUE(copy);
    // Compared exactly, since a float that lost digits on the way would also change the bytes
    // written below.
    EXPECT_EQ(copy->water_left(), romashka->water_left());
    EXPECT_TRUE(copy->is_hungry());
    EXPECT_EQ(copy->products().product_list().size(), romashka->products().product_list().size());
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { out << object; }), record);

    // Every third length is tried, up to at least two bytes short of the whole record.
    for (std::size_t size = 0; size + 1 < record.size(); size += 3) {
        std::shared_ptr<tovek::io::Object> cut;
        EXPECT_NE(field_test::read_failure(record.substr(0, size), [&](tovek::io::IStream& in) { in >> cut; }), "")
            << size;
    }
}

TEST_F(VegetationTest, EachTickRunsThePlantsBeforeTheListenersUpdate) {
    class Order : public tovek::harvora::GameEventsListener {
    public:
        void on_update(float) override { lines.push_back("update"); }
        void on_vegetation_poured(Vegetation*) override { lines.push_back("poured"); }
        std::vector<std::string> lines;
    } order;
    world_.game().events().add_listener(&order);
    farm().start_day();
    farm().update(0.01f);
    farm().update(0.01f);
    // The listener lives in this test only, so it is taken off before it goes out of scope.
    world_.game().events().remove_listener(&order);
    // Only the first tick waters the plant, and its line stands before that tick's update.
    // Listeners may therefore count on plants that have already moved on by one step.
    EXPECT_EQ(order.lines, std::vector<std::string>({"poured", "update", "update"}));
}

TEST_F(VegetationTest, ProductKindsAreChosenByTheirWeights) {
    // The kind's data is changed in the skin, and the plant on the farm has to take it over.
    const std::string products = "root/vegetations/romashka/products";
    world_.skin().set(products, "available_products", "2");
    world_.skin().set(products + "/product_1", "product", "p_romashka_1");
    world_.skin().set(products + "/product_2", "product", "p_romashka_2");
    world_.skin().set(products + "/product_2", "probability", "3");
    const std::shared_ptr<Vegetation> romashka = plant();
    ASSERT_EQ(romashka->products().available().size(), 2u);
    // Grows a product and takes it off again each time. Without the removal both nodes would soon
    // be taken and nothing more could grow.
    const auto count_second = [&](int grown) {
        int second = 0;
        for (int i = 0; i < grown; ++i) {
            romashka->products().grow_product();
            const auto& list = romashka->products().product_list();
            // The name is looked at before remove_product(), which takes that product out of the
            // list.
            second += std::string(list.back()->name()) == "p_romashka_2";
            romashka->products().remove_product(list.back().get());
        }
        return second;
    };
    const int second = count_second(400);
    // The window lies 30 either side of 300, three quarters of 400, the share of a weight of 3
    // against 1. The draw is random, so an exact number cannot be asked for.
    EXPECT_GT(second, 270);
    EXPECT_LT(second, 330);

    world_.skin().set(products + "/product_1", "probability", "0");
    world_.skin().set(products + "/product_2", "probability", "0");
    EXPECT_EQ(count_second(20), 20) << "with every weight 0 the last entry is taken";
}

// A drawn entry whose "product" is empty grows nothing; the last entry stands in only when no
// entry was drawn.
TEST_F(VegetationTest, AnEntryWithoutAProductGrowsNothing) {
    const std::string products = "root/vegetations/romashka/products";
    world_.skin().set(products, "available_products", "2");
    world_.skin().set(products + "/product_1", "product", "");
    world_.skin().set(products + "/product_2", "product", "p_romashka_2");
    // With weight 0 for the second entry every draw takes the first one, whose product is empty.
    world_.skin().set(products + "/product_2", "probability", "0");
    const std::shared_ptr<Vegetation> romashka = plant();
    // An entry without a product still counts as an entry, so it keeps its share of the draws.
    ASSERT_EQ(romashka->products().available().size(), 2u);
    for (int i = 0; i < 20; ++i) romashka->products().grow_product();
    EXPECT_TRUE(romashka->products().product_list().empty());
    EXPECT_TRUE(romashka->products().has_free_node());
}

TEST_F(VegetationTest, ChangingTheNodeCountTakesProductsOffDroppedNodesAndAddsFreeOnes) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    ASSERT_TRUE(run_until([&] { return !romashka->products().has_free_node(); }));
    world_.skin().set("root/vegetations/romashka/nodes", "nodes_count", "1");
    // The dropped node takes its product with it, from the slots and from the product list alike.
    // The first node keeps its own, so no node is free.
    EXPECT_EQ(romashka->products().slots().size(), 1u);
    EXPECT_EQ(romashka->products().product_list().size(), 1u);
    EXPECT_FALSE(romashka->products().has_free_node());
    world_.skin().set("root/vegetations/romashka/nodes", "nodes_count", "3");
    // Two empty slots are added behind the taken one, and the poses grow with them, so that slots
    // and poses can be used with the same index.
    EXPECT_EQ(romashka->products().slots().size(), 3u);
    EXPECT_TRUE(romashka->products().has_free_node());
    EXPECT_EQ(romashka->products().poses().size(), 3u);
}

TEST_F(VegetationTest, ASavedUpgradeBeyondTheKindsIsClampedWhenRead) {
    const std::shared_ptr<Vegetation> romashka = plant();
    const std::string record = field_test::written([&](tovek::io::OStream& out) {
        out << std::static_pointer_cast<tovek::io::Object>(romashka);
    });
    // Changed after the record was written, so the number in it is above what the kind now allows
    // at the moment of reading.
    world_.skin().set("root/vegetations/romashka", "upgrade", "1");
    std::shared_ptr<tovek::io::Object> object;
    EXPECT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { in >> object; }), "");
    const auto copy = std::dynamic_pointer_cast<Vegetation>(object);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->upgrade_left(), 1.0f) << "3 saved, the kind now upgrades after 1";
}

TEST_F(VegetationTest, TheThirstSilhouetteIsMadeOnlyWhenItsRedChanges) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    auto frame = farm_test::plain(800, 600, 0xFF000000u);
    Lumo::Graphics graphics(frame.get());
    // The plant is updated once before its draw base is read, so the base belongs to the state
    // that is drawn.
    const Point2I base = [&] {
        farm().update(0.01f);
        return romashka->draw_base();
    }();
    const auto red_at_centre = [&] {
        romashka->draw(graphics);
        // The frame is 800 pixels wide, so a row starts at y * 800. The red lies in bits 16 to 23
        // of a pixel.
        return (frame->GetBits()[(base.y + 30) * 800 + base.x + 20] >> 16) & 0xFF;
    };
    const std::uint32_t plain_red = red_at_centre();
    // The first drawing makes one silhouette, even for a plant that is not thirsty.
    EXPECT_EQ(romashka->tint_builds(), 1u);
    red_at_centre();
    EXPECT_EQ(romashka->tint_builds(), 1u) << "kept while its red is the same";
    // Below a tenth of its period the plant is deep in thirst, so the red has clearly risen and
    // the margin of 60 is not a matter of rounding.
    ASSERT_TRUE(run_until([&] { return romashka->water_left() < romashka->water_period() * 0.1f; }));
    const std::uint32_t thirsty_red = red_at_centre();
    EXPECT_GT(thirsty_red, plain_red + 60);
    EXPECT_EQ(romashka->tint_builds(), 2u);
    red_at_centre();
    EXPECT_EQ(romashka->tint_builds(), 2u);
}

TEST_F(VegetationTest, AFlyingProductsRecordReadsBackAndAFallingOneLandsAtOnce) {
    auto bluebell = std::make_shared<Vegetation>();
    bluebell->set_name("bluebell");
    world_.game().add_item(bluebell);
    farm().set_ridges(3, 1);
    ASSERT_TRUE(farm().plant_vegetation(bluebell));
    farm().start_day();
    ASSERT_TRUE(run_until([&] { return !farm().flying_products().empty(); }));
    // A reference into the farm's list. The farm is not updated after this, so the flight stays in
    // the air and the reference stays good.
    const tovek::harvora::FlyingProduct& falling = farm().flying_products().front();
    ASSERT_FALSE(falling.has_landed());
    const std::string record = field_test::written([&](tovek::io::OStream& out) { write_flying_product(out, falling); });

    tovek::harvora::FlyingProduct read;
    EXPECT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { read_flying_product(in, read); }), "");
    ASSERT_TRUE(read.product());
    EXPECT_EQ(std::string(read.product()->name()), "b_dew");
    EXPECT_EQ(read.occupant_id(), falling.occupant_id());
    ASSERT_TRUE(read.vegetation());
    // The record carries the plant that threw the product, and it is read back with its kind.
    EXPECT_EQ(std::string(read.vegetation()->name()), "bluebell");
    ASSERT_TRUE(read.controller());
    // The landing shows only after follow(), so it is called before has_landed() is asked.
    read.follow();
    EXPECT_TRUE(read.has_landed()) << "a flight read from a record has landed";
    // The product's own position is in whole pixels, and the flight has taken over exactly that
    // place.
    EXPECT_EQ(read.position().x, static_cast<float>(read.product()->position().x));

    // Every fifth length is tried, each on a new object, so no cut can profit from what an earlier
    // one left.
    for (std::size_t size = 0; size + 1 < record.size(); size += 5) {
        tovek::harvora::FlyingProduct cut;
        EXPECT_NE(field_test::read_failure(record.substr(0, size), [&](tovek::io::IStream& in) { read_flying_product(in, cut); }), "");
        EXPECT_FALSE(cut.product()) << "a failed read leaves it as it was";
    }
}

TEST_F(VegetationTest, OnA3DSurfaceProductsAreTurnedOnTheirNodes) {
    farm().start_day();
    const std::shared_ptr<Vegetation> romashka = plant();
    // Both nodes must be filled, because the lean is that of the second node's product.
    ASSERT_TRUE(run_until([&] { return !romashka->products().has_free_node(); }));
    for (int tick = 0; tick < 20; ++tick) farm().update(0.01f);  // fully grown
    const auto yellow_pixels = [&](bool three_d) {
        auto frame = farm_test::plain(800, 600, 0xFF000000u);
        Lumo::Graphics graphics(frame.get());
        // This flag is the only difference between the two drawings; the plant is not updated
        // between them.
        graphics.destIs3D = three_d;
        romashka->products().draw(graphics, romashka->draw_base());
        // The pixels are copied out, since the frame is gone when the lambda returns.
        std::vector<std::uint32_t> pixels(frame->GetBits(), frame->GetBits() + 800 * 600);
        // The products' green summed: their area, whatever filtering a turn brings to the edges.
        long long green = 0;
        for (const std::uint32_t pixel : pixels) green += (pixel >> 8) & 0xFF;
        return std::make_pair(green, pixels);
    };
    const auto [upright, upright_pixels] = yellow_pixels(false);
    const auto [turned, turned_pixels] = yellow_pixels(true);
    // Two products of 10 by 12 pixels with a green of 0xE0 (224) on black give 240 * 224 = 53760.
    EXPECT_EQ(upright, 2 * 10 * 12 * 0xE0);
    // Turning blends the edges, so the sum is not exact. More than half of the upright one is
    // enough to show that the products were drawn.
    EXPECT_GT(turned, upright / 2) << "turned, not lost";
    EXPECT_NE(turned_pixels, upright_pixels) << "the second node's product leans by its base angle";
}

}  // namespace
