// The farm's helper on a manual clock: its weights and choices, the whistle's pause and memory,
// the poke and its boost, ties and a full storage, its record; and its targets: gathering with
// room for two of three products, watering after the player, the attack and its replanning,
// a walk without a path, the icon.
#include "game/zeda/helper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/game_random.h"
#include "game/world/events_broadcaster.h"
#include "game/world/save_slot.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "platform/clock.h"
#include "tests/game/zeda/bug_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using tovek::harvora::Helper;
using tovek::harvora::HelperTargetAttackBug;
using tovek::harvora::HelperTargetWalk;
using tovek::harvora::Vegetation;
using tovek::harvora::WayCell;
using tovek::math::Point2F;
using tovek::math::Point2I;

// Runs the farm's helper in a world whose time moves only when a test moves it. SetUp leaves the
// game on a farm with the helper already on it. Timers read the manual clock while updates take
// seconds, so run() and run_helper() advance both by 10 ms a step; a test that moves the clock
// alone lets timers pass while everything stands still. run() updates the whole farm, run_helper()
// only the helper. Most tests first empty the ridges, then offer the helper just the work they are
// about.
class HelperTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        clock_.set_counter_frequency(1'000'000'000);
        world_ = std::make_unique<bug_test::BugWorld>();
        // The loader reads world_ when it is called, so the world has to exist before the helper
        // asks for anything. The helper is given to the game before the farm is entered, which is
        // how it comes to stand on it.
        helper_ = std::make_shared<Helper>([this](const std::string& id) { return world_->shelf().load(id); });
        world_->game().set_helper(helper_);
        world_->game().enter_zeda();
    }
    void TearDown() override {
        // The reverse of SetUp: the fixture's hold on the helper goes first, because its loader
        // points into the world, and the base's part is taken down last.
        helper_.reset();
        world_.reset();
        SoundFixture::TearDown();
    }
    tovek::harvora::Zeda& farm() { return world_->farm(); }
    // Farm updates of 10 ms, the clock moving with them.
    void run(int updates) {
        for (int i = 0; i < updates; ++i) {
            clock_.advance_ms(10);
            farm().update(0.01f);
        }
    }
    // Helper updates alone.
    void run_helper(int updates) {
        for (int i = 0; i < updates; ++i) {
            clock_.advance_ms(10);
            helper_->update(0.01f);
        }
    }
    // Plants already on the farm would be candidates for gathering or watering and would compete
    // with the task under test.
    void clear_plants() {
        for (const auto& ridge : farm().ridges())
            ridge->set_vegetation(nullptr);
    }
    // The link is set in both directions: the ridge shares ownership of the plant, while the plant
    // is given its ridge as a bare pointer.
    std::shared_ptr<Vegetation> plant_on(const std::shared_ptr<tovek::harvora::Ridge>& ridge) {
        auto plant = std::make_shared<Vegetation>();
        plant->set_name("romashka");
        ridge->set_vegetation(plant);
        plant->set_ridge(ridge.get());
        return plant;
    }

    // Members are destroyed in reverse order, so the clock and its installation, declared first,
    // last longer than the world and the helper that read the time.
    platform::ManualClock clock_{1'000'000};
    platform::ScopedClock scoped_{clock_};
    std::unique_ptr<bug_test::BugWorld> world_;
    std::shared_ptr<Helper> helper_;
};

TEST_F(HelperTest, ANewHelperStandsOnAFreeCellWithItsDefaults) {
    ASSERT_EQ(helper_->zeda(), &farm());
    const auto& map = farm().way_map();
    // Going from point to cell and back returns the same point only when the point is a cell's
    // own, so this holds for a placed helper and fails for one between cells.
    const Point2I at(static_cast<int>(helper_->position().x), static_cast<int>(helper_->position().y));
    EXPECT_EQ(map.cell_to_point(map.node_at(at)), at) << "on a cell's point";
    EXPECT_GE(helper_->occupant(), 0);
    EXPECT_EQ(helper_->speed(), 100);
    EXPECT_EQ(helper_->click_radius(), 25);
    EXPECT_EQ(helper_->icon_offset(), tovek::math::Vector2I(3, -47));
    const auto weights = helper_->task_chooser().weights();
    for (const float weight : weights)
        EXPECT_FLOAT_EQ(weight, 0.1f);
    EXPECT_TRUE(helper_->is_boosted()) << "boosted for its first 5 s";
    EXPECT_FALSE(helper_->can_be_poked());
    EXPECT_FALSE(helper_->can_whistle());
    // The 10000 added to y puts the helper behind everything else in the draw order, which means
    // it is drawn on top.
    EXPECT_EQ(helper_->draw_priority(), static_cast<int>(helper_->position().y) + 10000);
}

TEST_F(HelperTest, WithDefaultWeightsALoneBugIsTakenAboutOneChoiceInTen) {
    clear_plants();
    auto bug = world_->spawn("snail", {600, 300});
    int attacks = 0;
    int choices = 0;
    for (int i = 0; i < 400; ++i) {
        // Clearing the target and updating by 0 s forces a new choice without letting time pass or
        // the helper move.
        helper_->task_chooser().clear_target();
        helper_->task_chooser().update(0.0f);
        ++choices;
        if (helper_->task_chooser().current_kind() == tovek::harvora::helper_task_attack)
            ++attacks;
    }
    // The bounds are 20 and 80 of 400 choices. At one in ten about 40 are expected with a
    // deviation of 6, so the band is wide enough for chance and still tells 0.1 from a weight of 0
    // or 1.
    EXPECT_GT(attacks, choices / 20);
    EXPECT_LT(attacks, choices / 5);
}

TEST_F(HelperTest, AWhistleStandsTheHelperThenShunsTheWhistledKindForTenSeconds) {
    clear_plants();
    // The life is set before the bug is spawned and is large enough that the helper's hits cannot
    // remove the bug during the test.
    world_->world().skin().set("root/bugs/snail", "life", "100000");
    auto bug = world_->spawn("snail", {600, 300});
    // With 2 the test can count on a single choice taking the bug, which the default weights do
    // only about once in ten.
    world_->world().skin().set("root/common/helper", "start_skill_prob", "2");
    // 1,010 ms pass first, since a new helper cannot be whistled at yet.
    run_helper(101);
    ASSERT_TRUE(helper_->can_whistle());
    helper_->task_chooser().clear_target();
    run_helper(1);
    ASSERT_EQ(helper_->task_chooser().current_kind(), tovek::harvora::helper_task_attack);
    helper_->whistle();
    EXPECT_FALSE(helper_->can_whistle());
    EXPECT_EQ(helper_->task_chooser().target(), nullptr);
    // 74 updates are 740 ms, just short of the pause; the two after them reach 760 ms, and the
    // helper chooses again.
    run_helper(74);
    EXPECT_EQ(helper_->task_chooser().target(), nullptr) << "it stands for 750 ms";
    run_helper(2);
    ASSERT_NE(helper_->task_chooser().target(), nullptr);
    EXPECT_EQ(helper_->task_chooser().current_kind(), tovek::harvora::helper_task_none) << "the bug weighs 0";
    // Five forced choices, one second apart, reach 5.76 s after the whistle. The 600 updates that
    // follow bring it to 11.76 s, past the ten seconds, and the same bug is chosen again.
    for (int i = 0; i < 5; ++i) {
        helper_->task_chooser().clear_target();
        run_helper(100);
        EXPECT_NE(helper_->task_chooser().current_kind(), tovek::harvora::helper_task_attack) << i;
    }
    run_helper(600);
    helper_->task_chooser().clear_target();
    run_helper(1);
    EXPECT_EQ(helper_->task_chooser().current_kind(), tovek::harvora::helper_task_attack) << "remembered 10 s";
}

TEST_F(HelperTest, APokeIsAcceptedEveryFifteenSecondsAndBoostsForFive) {
    clear_plants();
    // Only the clock moves in this test, no update runs, so the helper stays at this point and it
    // can be used for both the cursor and the click.
    const Point2I at(static_cast<int>(helper_->position().x), static_cast<int>(helper_->position().y));
    EXPECT_EQ(farm().cursor_kind_at(at), 0) << "not yet";
    clock_.advance_ms(15001);
    EXPECT_EQ(farm().cursor_kind_at(at), 4);
    farm().click(at);
    EXPECT_FALSE(helper_->can_be_poked());
    EXPECT_TRUE(helper_->is_boosted());
    EXPECT_FLOAT_EQ(helper_->attack_value(), 2.0f);
    // 4,999 ms is still inside the boost and 5,001 ms is past it. The 10,000 ms added afterwards
    // make 15,001 ms since the poke, when the next one is accepted.
    clock_.advance_ms(4999);
    EXPECT_TRUE(helper_->is_boosted());
    clock_.advance_ms(2);
    EXPECT_FALSE(helper_->is_boosted());
    EXPECT_FLOAT_EQ(helper_->attack_value(), 1.0f);
    clock_.advance_ms(10000);
    EXPECT_TRUE(helper_->can_be_poked());
}

TEST_F(HelperTest, OfTwoRidgesAtEqualDistanceTheFirstInTheFarmsListIsTheCandidate) {
    clear_plants();
    const auto& ridges = farm().ridges();
    auto first = plant_on(ridges.front());
    auto second = plant_on(*std::next(ridges.begin()));
    first->grow_product_now();
    second->grow_product_now();
    world_->world().skin().set("root/common/helper", "start_skill_prob", "2");
    // The tie needs both ridges at the same height and an even sum of their x; with an odd sum the
    // division would put the helper half a pixel nearer to one of them.
    const int middle = (ridges.front()->position().x + (*std::next(ridges.begin()))->position().x) / 2;
    const std::string record = field_test::Bytes().i32(0).f32(static_cast<float>(middle)).f32(450.0f).i32(-1).i32(1);
    // The order matters: the helper leaves the farm, reads its place from the record, and rejoins.
    // Entering instead of rejoining would put it on a random cell and lose the tie.
    helper_->leave_zeda();
    ASSERT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { helper_->read(in); }), "");
    helper_->rejoin_zeda(farm());
    ASSERT_EQ(helper_->position().x, static_cast<float>(middle));
    // A single update makes the choice while the helper is still at the middle.
    run_helper(1);
    ASSERT_EQ(helper_->task_chooser().current_kind(), tovek::harvora::helper_task_product);
    auto* task = dynamic_cast<tovek::harvora::HelperTargetGatherProductOnVegetation*>(helper_->task_chooser().target());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->vegetation(), first);
}

TEST_F(HelperTest, AFullProductStorageMakesNoProductACandidate) {
    clear_plants();
    auto plant = plant_on(farm().ridges().front());
    plant->grow_product_now();
    world_->world().skin().set("root/common/helper", "start_skill_prob", "2");
    for (int i = 0; i < farm().product_storage_capacity(); ++i) {
        auto product = std::make_shared<tovek::harvora::Product>();
        product->set_name("p_romashka_1");
        world_->game().add_item(product);
    }
    // With the setting at 2 a ripe product would be taken at the first choice if it were a
    // candidate; twenty forced choices make sure that its absence is not chance.
    for (int i = 0; i < 20; ++i) {
        helper_->task_chooser().clear_target();
        run_helper(1);
        EXPECT_NE(helper_->task_chooser().current_kind(), tovek::harvora::helper_task_product);
    }
}

// A game read on its farm puts the helper back where it stood; every farm entered (the next
// day's, another farm's) places it on a random free cell.
TEST_F(HelperTest, ARecordsPlaceIsKeptOnlyOnTheFarmItWasSavedOn) {
    // Between two cells, where a walk stops: no placing puts the helper there.
    const Point2F saved(253.5f, 447.25f);
    // Version, x, y, occupant and direction, each of four bytes, which is the 20 bytes expected of
    // the written record below. The direction 9 is outside the known ones on purpose, and both
    // coordinates are exact in a float, so the position can be compared for equality.
    const std::string record = field_test::Bytes().i32(0).f32(saved.x).f32(saved.y).i32(-1).i32(9);
    const struct {
        const char* way;
        bool rejoin;
    } ways[] = {{"back on the farm it was saved on", true}, {"entering a farm", false}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        auto loaded = std::make_shared<Helper>([this](const std::string& id) { return world_->shelf().load(id); });
        ASSERT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { loaded->read(in); }), "");
        EXPECT_EQ(loaded->direction(), 1) << "a direction outside the sets becomes right";
        if (w.rejoin)
            loaded->rejoin_zeda(farm());
        else
            loaded->enter_zeda(farm());
        EXPECT_EQ(loaded->zeda(), &farm());
        if (w.rejoin) {
            EXPECT_EQ(loaded->position(), saved);
            EXPECT_EQ(loaded->occupant(), -1) << "the cell of the saved way map";
        } else {
            EXPECT_NE(loaded->position(), saved) << "placed anew";
            const auto& map = farm().way_map();
            const Point2I at(static_cast<int>(loaded->position().x), static_cast<int>(loaded->position().y));
            EXPECT_EQ(map.cell_to_point(map.node_at(at)), at) << "on a cell";
            EXPECT_GE(loaded->occupant(), 0);
        }
        const std::string written = field_test::written([&](tovek::io::OStream& out) { loaded->write(out); });
        EXPECT_EQ(written.size(), 20u);
    }

    // A record with version 1 instead of 0 is read just the same.
    auto loaded = std::make_shared<Helper>([this](const std::string& id) { return world_->shelf().load(id); });
    const std::string failure = field_test::read_failure(field_test::Bytes().i32(1).f32(0).f32(0).i32(0).i32(0),
                                                         [&](tovek::io::IStream& in) { loaded->read(in); });
    EXPECT_EQ(failure, "") << "the version is not looked at";
}

// The helper of a game saved on its farm and of one saved between two days (the day over, the
// farm left), each read back through the save slot: the first stands where it stood and keeps
// its cell; the second is placed anew on the farm of the next day, and the hint the farm then
// queues for it points where it stands there.
TEST_F(HelperTest, ThroughTheSaveTheHelperKeepsItsPlaceOnlyInAGameSavedOnItsFarm) {
    test_support::TempFolder saves("harvora-helper-saves");
    // The parts are a copy of the world's with one change: a loaded game needs a way to make the
    // helper that its record is read into.
    tovek::harvora::GameParts parts = world_->world().parts();
    const auto make_helper = [this] {
        return std::make_shared<Helper>([this](const std::string& id) { return world_->shelf().load(id); });
    };
    parts.make_helper_for_loading = [make_helper](tovek::harvora::Game&) { return make_helper(); };
    for (const bool on_farm : {true, false}) {
        SCOPED_TRACE(on_farm ? "saved on the farm" : "saved between two days");
        tovek::harvora::SaveSlot slot(saves.path(), parts);
        slot.new_game("adventure");
        tovek::harvora::Game& game = *slot.game();
        // The hint is looked up under "zeda_location_1" at the end, so the name has to be set
        // before the game is saved.
        game.set_location_name("location_1");
        auto hand = make_helper();
        game.set_helper(hand);
        auto& field = static_cast<tovek::harvora::Zeda&>(*game.enter_zeda());
        field.start_day();
        // Until it stops between two cells, where no placing puts it.
        const auto on_cell = [&field](const Point2F& at) {
            const Point2I point(static_cast<int>(at.x), static_cast<int>(at.y));
            return at == Point2F(static_cast<float>(point.x), static_cast<float>(point.y)) &&
                   field.way_map().cell_to_point(field.way_map().node_at(point)) == point;
        };
        // The helper walks alone: the farm queues no hint for it in this game.
        for (int i = 0; i < 1000 && on_cell(hand->position()); ++i) {
            clock_.advance_ms(10);
            hand->update(0.01f);
        }
        const Point2F stood = hand->position();
        ASSERT_FALSE(on_cell(stood));
        // Taken while the helper is still on the farm, since in the second round the farm is left
        // before the save.
        const std::int32_t cell = hand->occupant();
        if (!on_farm)
            game.leave_zeda();
        ASSERT_TRUE(slot.save());

        // A second slot on the same folder reads the game back from the file, not from the objects
        // that are still alive in the first.
        tovek::harvora::SaveSlot other(saves.path(), parts);
        ASSERT_TRUE(other.load("adventure"));
        tovek::harvora::Game& loaded = *other.game();
        auto* back = dynamic_cast<Helper*>(loaded.helper());
        ASSERT_NE(back, nullptr);
        if (on_farm) {
            EXPECT_EQ(back->zeda(), loaded.current_zeda().get());
            EXPECT_EQ(back->position(), stood);
            EXPECT_EQ(back->occupant(), cell);
            continue;
        }
        EXPECT_EQ(back->zeda(), nullptr) << "on no farm between two days";
        auto& next = static_cast<tovek::harvora::Zeda&>(*loaded.enter_zeda());
        EXPECT_EQ(back->zeda(), &next);
        EXPECT_NE(back->position(), stood) << "placed anew on the next day's farm";
        EXPECT_TRUE(on_cell(back->position()));
        EXPECT_GE(back->occupant(), 0);
        next.start_day();
        next.update(0.01f);
        // The position is read after the update because that update may both queue the hint and
        // move the helper. It can then lie between whole pixels, hence the rounding in the
        // comparison.
        const Point2F placed = back->position();
        Point2I pointed;
        ASSERT_TRUE(loaded.tutorial().hint_position("zeda_location_1", "helper", pointed));
        EXPECT_EQ(pointed, tovek::harvora::rounded_point(placed)) << "the hint points where the helper stands";
    }
}

TEST_F(HelperTest, TheFarmUpdatesDrawsAndHintsItsHelper) {
    // The helper's hint is queued by the farm's first update after the day starts; ten more
    // updates must not add it again.
    farm().start_day();
    run(1);
    const auto& queues = world_->game().tutorial().queues();
    ASSERT_EQ(queues.count("zeda_location_1"), 1u);
    const auto& queue = queues.at("zeda_location_1");
    EXPECT_EQ(std::count(queue.begin(), queue.end(), "helper"), 1);
    run(10);
    EXPECT_EQ(std::count(queue.begin(), queue.end(), "helper"), 1) << "queued once";
    EXPECT_NE(helper_->task_chooser().target(), nullptr) << "updated by the farm";
    tovek::harvora::DrawOrder order;
    farm().order_objects(order);
    bool drawn = false;
    for (std::size_t i = 0; i < order.size(); ++i)
        drawn = drawn || order.at(i) == helper_.get();
    EXPECT_TRUE(drawn);
    EXPECT_EQ(order.at(order.size() - 1), helper_.get()) << "above everything";
}

TEST_F(HelperTest, AHelperWithoutAFarmDoesNothing) {
    helper_->leave_zeda();
    const Point2F at = helper_->position();
    run_helper(100);
    EXPECT_EQ(helper_->position(), at);
    EXPECT_EQ(helper_->task_chooser().target(), nullptr);
}

// Targets.

TEST_F(HelperTest, GatheringAPlantTakesWhatTheStorageHasRoomForAndGivesExperience) {
    clear_plants();
    auto plant = plant_on(farm().ridges().front());
    plant->grow_product_now();
    plant->grow_product_now();
    ASSERT_EQ(plant->products().product_list().size(), 2u);
    // Room for one: the box holds 6.
    for (int i = 0; i < farm().product_storage_capacity() - 1; ++i) {
        auto product = std::make_shared<tovek::harvora::Product>();
        product->set_name("p_romashka_1");
        world_->game().add_item(product);
    }
    const int experience = world_->game().experience();
    tovek::harvora::HelperTargetGatherProductOnVegetation task(farm(), farm().way_map().node_at(Point2I(600, 500)),
                                                               plant);
    // An empty path counts as having arrived, so the next update gathers at once without any
    // walking.
    task.path().clear();
    task.update(0.01f);
    EXPECT_EQ(plant->products().product_list().size(), 1u) << "room for one of two";
    // The product's exp from the helper, and the farm's reward for a gather within the product's
    // first second: four times its exp.
    EXPECT_EQ(world_->game().experience(), experience + 3 + 4 * 3) << "the product's exp";
    EXPECT_TRUE(task.is_finished()) << "the storage is full";
}

TEST_F(HelperTest, AWateringTargetFinishesWhenThePlayerWateredFirst) {
    clear_plants();
    const auto ridge = farm().ridges().front();
    auto plant = plant_on(ridge);
    // At most 50 s of the plant's own time; only the plant is updated, so the helper cannot water
    // it first.
    for (int i = 0; i < 5000 && !plant->is_hungry(); ++i)
        plant->update(0.01f);
    ASSERT_TRUE(plant->is_hungry());
    tovek::harvora::HelperTargetPourVegetation task(farm(), farm().way_map().node_at(Point2I(600, 500)), ridge);
    // There is still a way to go, so the target is unfinished because of the thirsty plant and
    // turns finished only through the watering.
    ASSERT_FALSE(task.path().empty());
    EXPECT_FALSE(task.is_finished());
    plant->poured();
    EXPECT_TRUE(task.is_finished());
    // The ridge and the test both let go of the plant, and the target must then cope with a ridge
    // that has none.
    ridge->set_vegetation(nullptr);
    plant.reset();
    EXPECT_TRUE(task.is_finished()) << "no plant: finished, nothing dangles";
}

TEST_F(HelperTest, TheAttackPlansAgainOnlyWhenTheBugMovedMoreThanThirtyPixels) {
    clear_plants();
    auto bug = world_->spawn("snail", {600, 300});
    helper_->leave_zeda();
    helper_->enter_zeda(farm());
    HelperTargetAttackBug task(farm(), *helper_, farm().way_map().node_at(Point2I(300, 500)), bug);
    ASSERT_FALSE(task.is_finished());
    const Point2F planned = task.last_bug_position();
    // Moves the bug by reading a record into it that keeps its life and occupant and changes only
    // x. The distance counts from the planned position, not from where the bug is now, so 30 and
    // then 31 are both measured from the same plan.
    const auto move_bug = [&](float dx) {
        const std::string record = field_test::Bytes()
                                       .i32(0)
                                       .str("snail")
                                       .f32(bug->life())
                                       .i32(0)
                                       .f32(planned.x + dx)
                                       .f32(planned.y)
                                       .i32(bug->mover().occupant());
        ASSERT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { tovek::harvora::read_bug(in, *bug); }),
                  "");
    };
    // Exactly 30 pixels is still within the limit; the plan is renewed only above it.
    move_bug(30.0f);
    task.update(0.01f);
    EXPECT_EQ(task.last_bug_position(), planned) << "30 px: the plan stands";
    move_bug(31.0f);
    task.update(0.01f);
    EXPECT_FLOAT_EQ(task.last_bug_position().x, planned.x + 31.0f) << "31 px: planned again";
}

// Notes the update in which each hit and the death fall. It keeps a reference to the test's
// counter, so the counter has to outlive it and be the very variable that the loop advances.
class HitTimes : public tovek::harvora::GameEventsListener {
public:
    explicit HitTimes(const int& now) : now_(now) {}
    void on_bug_hit(tovek::harvora::Bug*, float damage) override { hits.emplace_back(now_, damage); }
    void on_bug_die(tovek::harvora::Bug*) override { death = now_; }
    std::vector<std::pair<int, float>> hits;
    int death = -1;

private:
    const int& now_;
};

TEST_F(HelperTest, FiveHitsKillABugOfFiveLifeAndTheLastGivesItsExperience) {
    clear_plants();
    auto bug = world_->spawn("snail", {600, 300});
    world_->world().skin().set("root/common/helper", "start_skill_prob", "2");
    // While boosted the helper hits for 2.0 instead of 1.0, and three hits would be enough for a
    // life of 5.
    clock_.advance_ms(6000);  // past the new helper's boost
    // It stands next to the bug, in range while it takes its place.
    helper_->leave_zeda();
    // This is 25 pixels to the left of the spawned bug; rejoining keeps the place, where entering
    // would not.
    const std::string record = field_test::Bytes().i32(0).f32(575.0f).f32(300.0f).i32(-1).i32(1);
    ASSERT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { helper_->read(in); }), "");
    helper_->rejoin_zeda(farm());
    int now = 0;
    HitTimes journal(now);
    world_->game().events().add_listener(&journal);
    const int experience = world_->game().experience();
    // One count is one update of 10 ms, so the limit is 30 s. The bug is not updated by the farm
    // here and stays in reach.
    for (now = 0; now < 3000 && !bug->is_dead(); ++now)
        run_helper(1);
    // Removed before the assertions, because a failing ASSERT leaves the test at once and the
    // journal is a local object.
    world_->game().events().remove_listener(&journal);
    ASSERT_TRUE(bug->is_dead()) << journal.hits.size() << " hits, kind " << helper_->task_chooser().current_kind()
                                << " at " << helper_->position().x << "," << helper_->position().y;
    ASSERT_EQ(journal.hits.size(), 5u);
    for (const auto& [when, damage] : journal.hits)
        EXPECT_FLOAT_EQ(damage, 1.0f);
    // Five hits have four gaps of 50 updates each, which makes 200; the upper bound leaves five
    // updates for rounding in the time steps.
    const int span = journal.hits.back().first - journal.hits.front().first;
    EXPECT_GE(span, 200) << "4 x 0.5 s";
    EXPECT_LE(span, 205);
    // The death is reported in the same update as the fifth hit, not in a later one.
    EXPECT_EQ(journal.death, journal.hits.back().first);
    EXPECT_EQ(world_->game().experience(), experience + 4);
}

TEST_F(HelperTest, AWalkWithoutAPathFinishesAtOnceAndShowsNoIcon) {
    auto& map = farm().way_map();
    // With every cell occupied no way leads anywhere, so the walk is built with an empty path and
    // must be finished before its first update.
    for (int column = 0; column < map.columns(); ++column)
        for (int row = 0; row < map.rows(); ++row)
            map.add_occupant(map.cell_to_point(column, row), 0);
    HelperTargetWalk walk(farm(), WayCell(0, 0));
    EXPECT_TRUE(walk.path().empty());
    EXPECT_TRUE(walk.is_finished());
    EXPECT_EQ(walk.icon(), nullptr);
    EXPECT_FLOAT_EQ(walk.speed_factor(), 1.0f);
}

}  // namespace
