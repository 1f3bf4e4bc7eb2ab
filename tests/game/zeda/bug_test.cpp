// Bugs on the field and their mover: hits, deaths, items and experience, the transformation of
// a reincorn type, the draw key, the hint, the record; walking, eating with its sound, wandering
// and the bad steps that move nothing.
#include "game/zeda/bug.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/object_stream.h"
#include "game/world/events_broadcaster.h"
#include "game/world/item_kinds.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "tandry/spots/animation_spot.h"
#include "tests/game/zeda/bug_test_support.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using tovek::harvora::Bug;
using tovek::harvora::Ridge;
using tovek::harvora::Vegetation;
using tovek::harvora::WayCell;
using tovek::harvora::WayPath;
using tovek::math::Point2F;
using tovek::math::Point2I;

// Drives bugs on a test farm step by step and checks what hits, deaths, transformations, saved
// records and walks leave behind. A journal listens to the game's events, so a test can compare
// what was raised with the state of the bug itself. The fixture brings up the sound manager first
// and the farm second, and takes them down in the reverse order. Most tests spawn a bug through
// the world and then update that bug alone, so the rest of the farm stands still unless a test
// calls the farm's own field step.
class HitJournal : public tovek::harvora::GameEventsListener {
public:
    // The journal keeps plain pointers for comparison and owns no bug; a test must hold its own
    // shared pointer for as long as it uses them.
    void on_bug_hit(Bug* bug, float damage) override { hits.emplace_back(bug, damage); }
    void on_bug_die(Bug* bug) override { deaths.push_back(bug); }
    std::vector<std::pair<Bug*, float>> hits;
    std::vector<Bug*> deaths;
};

class BugTest : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // The attack sound is made known before the world exists, so the name is already there
        // when the first bug could ask for it.
        sound_->known["data\\sounds\\bug_attack"] = 7;
        world_ = std::make_unique<bug_test::BugWorld>();
        world_->game().events().add_listener(&journal_);
    }
    void TearDown() override {
        // The listener has to leave while the game still exists, because the broadcaster belongs
        // to the world released on the next line.
        world_->game().events().remove_listener(&journal_);
        // The world goes before the sound fixture does: a bug still eating stops its sound as it
        // is destroyed, and that needs the sound manager.
        world_.reset();
        SoundFixture::TearDown();
    }
    tovek::harvora::Zeda& farm() { return world_->farm(); }
    // Updates the one bug and not the farm, so a dead bug is not erased and no other bug or plant
    // moves on. With the default step, 100 updates are one second.
    void run(const std::shared_ptr<Bug>& bug, int updates, float dt = 0.01f) {
        for (int i = 0; i < updates; ++i)
            bug->update(dt);
    }
    // The installed ridge that carries the start plant.
    std::shared_ptr<Ridge> planted_ridge() {
        // Gives the first installed ridge that has a plant, or null when none has, which is why
        // callers assert on the result.
        for (const auto& ridge : farm().ridges())
            if (ridge->vegetation())
                return ridge;
        return nullptr;
    }
    // Counts playing instances over all sounds, whichever bug started them.
    int playing_sounds() {
        int playing = 0;
        for (const auto& instance : sound_->instances)
            playing += instance->playing ? 1 : 0;
        return playing;
    }

    std::unique_ptr<bug_test::BugWorld> world_;
    HitJournal journal_;
};

// A hit works in two phases: hit() takes the life, raises the event and rewinds the hit spots, and
// the next update puts the bug into the hit state. The snail's hit lasts 0.3 s, which sets the
// update counts below.
TEST_F(BugTest, AHitTakesLifeRestartsTheHitAnimationAndFreezesTheBugUntilItEnds) {
    auto bug = world_->spawn("snail", {600, 200});
    ASSERT_NE(bug, nullptr);
    run(bug, 10);
    const Point2F before = bug->position();
    bug->hit(2.5f);
    EXPECT_FLOAT_EQ(bug->life(), 2.5f);
    ASSERT_EQ(journal_.hits.size(), 1u);
    EXPECT_EQ(journal_.hits[0], std::make_pair(bug.get(), 2.5f));
    for (const auto& spot : bug->hit_set()) {
        EXPECT_TRUE(spot->is_playing());
        EXPECT_FLOAT_EQ(spot->time(), 0.0f);
    }
    // The hit is merely requested here; the single update that follows turns the request into the
    // state.
    EXPECT_TRUE(bug->hit_requested());
    run(bug, 1);
    EXPECT_TRUE(bug->hit_state());
    // Addresses are compared, so the bug must be showing the hit set itself and not one that looks
    // equal.
    EXPECT_EQ(&bug->current_animation(), &bug->hit_set());
    // With the update before, 26 updates make 0.26 s, still inside the 0.3 s pass. Ten more make
    // 0.36 s and end it.
    run(bug, 25);
    EXPECT_EQ(bug->position(), before) << "frozen while hit";
    run(bug, 10);
    EXPECT_FALSE(bug->hit_state()) << "the 0.3 s pass has ended";
    run(bug, 10);
    EXPECT_NE(bug->position(), before) << "walking again";
}

// The hit of 6 exceeds the snail's life of 5, so life must stop at exactly 0 instead of going to
// -1. Death and drop happen inside hit() itself, before any update.
TEST_F(BugTest, AKillingHitLeavesNoLifeKillsAtOnceAndDropsTheItemsWhereTheBugIs) {
    world_->game().enable_bug_item("lost_key", 2);
    auto bug = world_->spawn("snail", {600, 200});
    bug->hit(6.0f);
    EXPECT_EQ(bug->life(), 0.0f);
    EXPECT_TRUE(bug->is_dead());
    ASSERT_EQ(farm().dropped_items().size(), 1u);
    // Dropped items are keyed by their occupant number in the way map, which is how the check
    // below finds the cells the item blocks.
    const auto& [occupant, item] = *farm().dropped_items().begin();
    EXPECT_EQ(std::string(item->name()), "lost_key");
    EXPECT_EQ(item->position(), Point2I(600, 200)) << "the flight starts at the bug";
    EXPECT_FALSE(farm().way_map().is_passable(
        farm().way_map().node_at(farm().way_map().cell_to_point(farm().way_map().occupants().at(occupant).front()))));

    bug->hit(1.0f);
    EXPECT_EQ(journal_.hits.size(), 1u) << "a bug without life takes no hit and raises nothing";

    // Death marks the bug, while erasing it from the farm waits for the field step.
    farm().update_field(0.01f);
    EXPECT_FALSE(farm().has_bugs()) << "erased at the next field step";
}

// The snail's type lists lost_key, but this test never enables that item in the game, so the list
// alone drops nothing.
TEST_F(BugTest, AnItemTheGameNoLongerLetsBugsDropIsNotDropped) {
    auto bug = world_->spawn("snail", {600, 200});
    bug->hit(5.0f);
    EXPECT_TRUE(bug->is_dead());
    EXPECT_TRUE(farm().dropped_items().empty());
}

// The caterpillar has life 2, a hit of 0.2 s and a reincorn of 0.5 s. Reaching life 0 starts that
// sequence in place of a death, so no item falls and no death is raised until the butterfly it
// becomes is killed.
TEST_F(BugTest, AReincornTypeTransformsAfterItsHitAndReincornAnimations) {
    world_->game().enable_bug_item("lost_key", 1);
    auto bug = world_->spawn("caterpillar", {600, 200});
    ASSERT_NE(bug, nullptr);
    EXPECT_EQ(bug->reincorn(), "butterfly");
    EXPECT_EQ(bug->reincorn_set().size(), 8u);
    bug->hit(3.0f);
    EXPECT_EQ(bug->life(), 0.0f);
    EXPECT_FALSE(bug->is_dead()) << "its transformation is still to come";
    EXPECT_TRUE(farm().dropped_items().empty());
    EXPECT_TRUE(journal_.deaths.empty());
    run(bug, 1);
    EXPECT_TRUE(bug->hit_state()) << "the killing hit shows once more";
    // 26 updates make 0.26 s, past the 0.2 s hit, so the reincorn set has taken over.
    run(bug, 25);
    EXPECT_FALSE(bug->hit_state());
    EXPECT_EQ(&bug->current_animation(), &bug->reincorn_set());
    bug->hit(1.0f);
    EXPECT_EQ(journal_.hits.size(), 1u) << "a transforming bug cannot be hit";
    // Another 0.52 s is longer than the whole 0.5 s reincorn, so the change is complete whatever
    // part of it had already run.
    run(bug, 52);
    EXPECT_EQ(bug->name(), "butterfly");
    EXPECT_FLOAT_EQ(bug->life(), 3.0f);
    // Experience adds up over the change: the butterfly's 7 plus the caterpillar's 5, so the
    // player loses nothing by the detour.
    EXPECT_EQ(bug->exp(), 7 + 5);
    EXPECT_EQ(bug->items(), std::vector<std::string>{"lost_key"});
    // The butterfly names no further type, so its next killing hit is a real death.
    EXPECT_TRUE(bug->reincorn_set().empty());
    EXPECT_FALSE(bug->is_dead());
    ASSERT_FALSE(sound_->loadedNames.empty());
    EXPECT_NE(std::find(sound_->loadedNames.begin(), sound_->loadedNames.end(), "data\\sounds\\bug_changing"),
              sound_->loadedNames.end());
    bug->hit(3.0f);
    EXPECT_TRUE(bug->is_dead());
    EXPECT_EQ(farm().dropped_items().size(), 1u) << "the new type's items drop at its death";
}

// The snail's click radius is 25. A click at x = 605 lies 5 px from both near bugs and 200 px from
// the far one.
TEST_F(BugTest, ThePlayersClickHitsEveryBugInReachAndAKillGivesExperience) {
    auto first = world_->spawn("snail", {600, 200});
    auto second = world_->spawn("snail", {610, 200});
    auto far = world_->spawn("snail", {600, 400});
    const int experience = world_->game().experience();
    EXPECT_EQ(farm().cursor_kind_at({605, 200}), 6);
    EXPECT_TRUE(farm().bug_hint_shown());
    farm().click({605, 200});
    // The damage is read from the weapon in hand, so the expected lives follow its attack value.
    const float attack = world_->game().weapon()->attack();
    EXPECT_FLOAT_EQ(first->life(), 5.0f - attack);
    EXPECT_FLOAT_EQ(second->life(), 5.0f - attack);
    EXPECT_FLOAT_EQ(far->life(), 5.0f);
    // These clicks are 10 px from the second bug, still within its radius, so it may die along
    // with the first. The checks below therefore allow one or two deaths and at least 4
    // experience. The bound of ten ends the loop if the attack stops working.
    for (int i = 0; i < 10 && !first->is_dead(); ++i)
        farm().click({600, 200});
    ASSERT_TRUE(first->is_dead());
    EXPECT_EQ(journal_.deaths.size(), second->is_dead() ? 2u : 1u);
    EXPECT_GE(world_->game().experience(), experience + 4);

    // Switching manual work off must change both the cursor and the click, so the bug neither
    // looks hittable nor is hit.
    farm().set_manual_work_enabled(false);
    EXPECT_EQ(farm().cursor_kind_at({600, 400}), 0);
    farm().click({600, 400});
    EXPECT_FLOAT_EQ(far->life(), 5.0f) << "without manual work no bug is hit";
}

// The pictures are 41 wide, so half the frame is 20 in whole numbers, and y = 100.7 counts as 100:
// the key is 120. Rounding y would give 121.
TEST_F(BugTest, TheDrawKeyIsHalfTheFrameWidthPlusTheTruncatedY) {
    auto bug = world_->spawn("snail", {600, 100});
    // Its record puts it at y = 100.7.
    const std::string record = field_test::Bytes().i32(0).str("snail").f32(5.0f).i32(0).f32(600.0f).f32(100.7f).i32(-1);
    // The record is read over the spawned bug because spawning takes whole pixels and could not
    // give a fractional y. An empty failure text means the read succeeded.
    ASSERT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { tovek::harvora::read_bug(in, *bug); }),
              "");
    EXPECT_EQ(bug->draw_priority(), 20 + 100);
}

// 290 updates are 2.9 s and 20 more make 3.1 s. The margin on both sides keeps the test
// independent of how the float steps add up.
TEST_F(BugTest, TheHintIsQueuedOnceThreeSecondsAfterTheBugCame) {
    auto bug = world_->spawn("snail", {600, 200});
    const auto queued = [&] {
        const auto& queues = world_->game().tutorial().queues();
        const auto found = queues.find("zeda_location_1");
        // A location without a queue yet counts as zero hints.
        return found == queues.end() ? 0
                                     : static_cast<int>(std::count(found->second.begin(), found->second.end(), "bug"));
    };
    run(bug, 290);
    EXPECT_EQ(queued(), 0);
    run(bug, 20);
    EXPECT_EQ(queued(), 1);
    Point2I balloon;
    // The hint must also have a position to point at; which one is not checked.
    ASSERT_TRUE(world_->game().tutorial().hint_position("zeda_location_1", "bug", balloon));
    run(bug, 500);
    EXPECT_EQ(queued(), 1);
}

// One picture the type needs is marked missing, so making the bug fails. The farm must report it
// in a single box, return false and keep neither the bug nor its cells.
TEST_F(BugTest, ATypeThatCannotBeMadeIsReportedAndNotAdded) {
    test_support::RecordedMessageBoxes boxes;
    world_->shelf().missing.insert("data/bugs/ghost/move/up");
    EXPECT_FALSE(farm().spawn_bug("ghost", {600, 200}));
    EXPECT_FALSE(farm().has_bugs());
    const auto shown = platform::shown_message_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].text, "Can't init bug: ghost");
    EXPECT_EQ(farm().way_map().occupants().size(), 0u) << "the dropped bug freed its cells";
}

// Writes a wounded bug and reads it into a fresh one. The life of 3.5 shows that the record's
// value wins over the type's full 5, which setting the type would give.
TEST_F(BugTest, ARecordReadsBackWithItsLifeAndRefusesWhatItCannotTrust) {
    auto bug = world_->spawn("snail", {600, 200});
    bug->hit(1.5f);
    const std::string bytes =
        field_test::written([&](tovek::io::OStream& out) { tovek::harvora::write_bug(out, *bug); });
    auto loaded = std::make_shared<Bug>(&farm());
    ASSERT_EQ(field_test::read_failure(bytes, [&](tovek::io::IStream& in) { tovek::harvora::read_bug(in, *loaded); }),
              "");
    EXPECT_EQ(loaded->name(), "snail");
    EXPECT_FLOAT_EQ(loaded->life(), 3.5f) << "below max life";
    EXPECT_FLOAT_EQ(loaded->max_life(), 5.0f);
    EXPECT_EQ(loaded->position(), bug->position());
    // The occupant number comes back from the record, so the bug stays tied to the square already
    // in the way map.
    EXPECT_EQ(loaded->mover().occupant(), bug->mover().occupant());
    EXPECT_TRUE(loaded->path().empty());
    // The record holds the type's name and no animation, so the hit spots have to be made again
    // from the type.
    EXPECT_EQ(loaded->hit_set().size(), 8u);

    struct Case {
        const char* what;
        std::string record;
        const char* message;
    };
    // Builds a record by hand, letting each case spoil one value and keep the rest plausible.
    const auto record = [](std::int32_t version, float life, std::int32_t mover_version, float x) -> std::string {
        return field_test::Bytes().i32(version).str("snail").f32(life).i32(mover_version).f32(x).f32(10.0f).i32(3);
    };
    const Case cases[] = {
        {"no number of life", record(0, std::nanf(""), 0, 5.0f), "not finite"},
        {"an endless position", record(0, 2.0f, 0, INFINITY), "not finite"},
    };
    for (const Case& c : cases) {
        auto target = std::make_shared<Bug>(&farm());
        const std::string failure =
            field_test::read_failure(c.record, [&](tovek::io::IStream& in) { tovek::harvora::read_bug(in, *target); });
        EXPECT_TRUE(field_test::contains(failure, c.message)) << c.what << ": " << failure;
        // The name stands before the bad value in the record, so an empty name shows that a
        // refused read leaves the bug untouched.
        EXPECT_EQ(target->name(), "") << c.what;
    }
}

// A bug made without a farm reads its type and goes again without touching any field.
TEST_F(BugTest, ABugWithoutAFarmReadsItsTypeAndGoesWithoutBlockingAnything) {
    // A copy taken before the bug exists, to compare with the map after the inner block has
    // destroyed it.
    const auto occupants = farm().way_map().occupants();
    {
        Bug bug(nullptr);
        bug.set_name("snail");
        EXPECT_FLOAT_EQ(bug.max_life(), 5.0f);
        EXPECT_EQ(bug.zeda(), nullptr);
        bug.mover().occupy();
        EXPECT_EQ(bug.mover().occupant(), -1) << "no square to block";
    }
    EXPECT_EQ(farm().way_map().occupants(), occupants);
}

// The mover.

TEST_F(BugTest, AStepWalksAlongThePathAndTakesTheCellsItReaches) {
    // Cells lie 25 px apart here, with cell (2, 0) at x = 50. A path is given by hand and the
    // mover is updated directly, so the walk is the one written down.
    auto bug = world_->spawn("snail", {0, 0});
    farm().set_manual_work_enabled(true);
    bug->mover().set_path(WayPath{WayCell(0, 0), WayCell(1, 0), WayCell(2, 0)}, Point2I(50, 0));
    // Nothing planted to choose: the start plant is taken off first.
    for (const auto& ridge : farm().ridges())
        ridge->set_vegetation(nullptr);
    bug->mover().update(0.8f);  // 50 px/s: 40 px
    // The 40 px are used up across cells: 0 to the start cell, 25 to the next, and the remaining
    // 15 towards the cell at 50.
    EXPECT_FLOAT_EQ(bug->position().x, 40.0f);
    EXPECT_FLOAT_EQ(bug->position().y, 0.0f);
    ASSERT_EQ(bug->path().size(), 1u) << "the start cell at distance 0 and the first cell are off";
    EXPECT_EQ(bug->path().front(), WayCell(2, 0));
    EXPECT_EQ(bug->mover().direction(), 1) << "right";
    EXPECT_EQ(farm().way_map().occupants().at(bug->mover().occupant()).front(), WayCell(2, 0))
        << "the square lies around the cell walked to";
}

TEST_F(BugTest, StepsThatAreNoPositiveLengthMoveNothing) {
    for (const auto& ridge : farm().ridges())
        ridge->set_vegetation(nullptr);
    for (const float dt : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        auto bug = world_->spawn("snail", {0, 0});
        // The path leaves out the start cell, since a cell at distance 0 could be taken off
        // without any movement and would blur the size check below.
        bug->mover().set_path(WayPath{WayCell(1, 0), WayCell(2, 0)}, Point2I(50, 0));
        bug->mover().update(dt);
        EXPECT_EQ(bug->position(), Point2F(0.0f, 0.0f)) << dt;
        EXPECT_EQ(bug->path().size(), 2u) << dt;
        // Starting the day clears the field, so the next bug does not meet the last one's blocked
        // cells.
        farm().start_day();
    }
    auto still = world_->spawn("snail", {0, 0});
    // The speed is changed after the bug was made, and a valid step of 1 s must then still move it
    // nowhere.
    world_->world().skin().set("root/bugs/snail", "speed", "0");
    EXPECT_EQ(still->speed(), 0) << "followed live";
    still->mover().set_path(WayPath{WayCell(1, 0), WayCell(2, 0)}, Point2I(50, 0));
    still->mover().update(1.0f);
    EXPECT_EQ(still->position(), Point2F(0.0f, 0.0f));
}

// The next cell is blocked after the path was set, so the mover has to notice it while walking. It
// takes off the start cell at distance 0, finds (25, 0) taken and gives up; a free cell would have
// let it go 5 px.
TEST_F(BugTest, ABlockedNextCellDropsThePathAndTheTarget) {
    auto bug = world_->spawn("snail", {0, 0});
    for (const auto& ridge : farm().ridges())
        ridge->set_vegetation(nullptr);
    bug->mover().set_path(WayPath{WayCell(0, 0), WayCell(1, 0), WayCell(2, 0)}, Point2I(50, 0));
    farm().way_map().add_occupant(Point2I(25, 0), 0);
    bug->mover().update(0.1f);
    EXPECT_TRUE(bug->path().empty());
    EXPECT_EQ(bug->position(), Point2F(0.0f, 0.0f)) << "it stops at the cell it reached";
    EXPECT_EQ(bug->mover().target(), nullptr);
}

TEST_F(BugTest, ABugWalksBelowThePlantedRidgeFacesUpAndEatsAtItsAttackRate) {
    const auto ridge = planted_ridge();
    ASSERT_NE(ridge, nullptr);
    const auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
    auto bug = world_->spawn("snail", {ridge->position().x, ridge->position().y + 120});
    // The bound of 1000 updates is 10 s, in which a snail at 50 px/s could walk 500 px; the ridge
    // is 120 px away.
    for (int i = 0; i < 1000 && !bug->mover().eating(); ++i)
        bug->update(0.01f);
    ASSERT_TRUE(bug->mover().eating());
    EXPECT_EQ(bug->mover().target(), ridge);
    EXPECT_EQ(bug->mover().direction(), 2) << "up, to the ridge";
    const auto& map = farm().way_map();
    // The goal shares the ridge's column and, as y grows downwards, lies past its lower edge.
    EXPECT_EQ(map.node_at(bug->mover().goal()).column, map.node_at(ridge->position()).column);
    EXPECT_GT(bug->mover().goal().y, ridge->position().y + ridge->dimensions().height / 2) << "the free cell below";
    const float life = plant->life();
    // One second of eating at attack 3 takes 3 life. The plant itself is not updated, so it loses
    // life to the bug alone; the tolerance covers a hundred small float subtractions.
    run(bug, 100);
    EXPECT_NEAR(plant->life(), life - 3.0f, 1e-3f);
    EXPECT_EQ(playing_sounds(), 1) << "the attack sound loops while it eats";
}

// Each eating bug has its own sound handle. With a shared one, the first bug to stop would silence
// the other.
TEST_F(BugTest, TwoEatingBugsPlayTwoAttackSoundsEachStoppingWithItsBug) {
    const auto ridge = planted_ridge();
    ASSERT_NE(ridge, nullptr);
    auto first = world_->spawn("snail", {ridge->position().x, ridge->position().y + 120});
    auto second = world_->spawn("snail", {ridge->position().x + 100, ridge->position().y - 100});
    for (int i = 0; i < 2000 && !(first->mover().eating() && second->mover().eating()); ++i) {
        first->update(0.01f);
        second->update(0.01f);
    }
    ASSERT_TRUE(first->mover().eating() && second->mover().eating());
    // The sound starts with the first update spent eating.
    first->update(0.01f);
    second->update(0.01f);
    EXPECT_NE(first->mover().attack_sound(), second->mover().attack_sound());
    EXPECT_EQ(playing_sounds(), 2);
    // Nobody tells the bugs that the plant is gone; each finds out in its own next update and then
    // stops its own sound.
    ridge->set_vegetation(nullptr);
    first->update(0.01f);
    EXPECT_FALSE(first->mover().eating());
    EXPECT_EQ(playing_sounds(), 1) << "the second still eats, as far as it knows";
    second->update(0.01f);
    EXPECT_EQ(playing_sounds(), 0);
}

// With no plant left to choose, an update with an empty path picks a new goal, so every pass of
// the loop is a fresh walk. The goal has to be the last cell of the path.
TEST_F(BugTest, WithNothingPlantedABugWandersToFreeCellsRightOfTheEighthColumn) {
    for (const auto& ridge : farm().ridges())
        ridge->set_vegetation(nullptr);
    auto bug = world_->spawn("snail", {400, 500});
    for (int walk = 0; walk < 5; ++walk) {
        bug->update(0.01f);
        ASSERT_FALSE(bug->path().empty());
        const WayCell goal = farm().way_map().node_at(bug->mover().goal());
        EXPECT_GE(goal.column, 8);
        EXPECT_EQ(goal, bug->path().back());
        for (int i = 0; i < 5000 && !bug->path().empty(); ++i)
            bug->update(0.01f);
        // Exact equality holds because the last step puts the bug on the goal itself, without
        // overshooting.
        EXPECT_EQ(bug->position(),
                  Point2F(static_cast<float>(bug->mover().goal().x), static_cast<float>(bug->mover().goal().y)));
        EXPECT_FALSE(std::isnan(bug->position().x));
    }
}

TEST_F(BugTest, ABugGoingAwayFreesItsCellsAndStopsItsSound) {
    const auto ridge = planted_ridge();
    auto bug = world_->spawn("snail", {ridge->position().x, ridge->position().y + 120});
    for (int i = 0; i < 1000 && !bug->mover().eating(); ++i)
        bug->update(0.01f);
    // The sound starts with the first update spent eating, one after the update that ended the
    // loop.
    run(bug, 1);
    ASSERT_EQ(playing_sounds(), 1);
    const auto occupants = farm().way_map().occupants().size();
    // The test lets go of its own reference first. Otherwise the bug would outlive the farm's list
    // and keep both its cells and its sound.
    bug.reset();
    farm().start_day();
    EXPECT_FALSE(farm().has_bugs());
    EXPECT_EQ(farm().way_map().occupants().size(), occupants - 1);
    EXPECT_EQ(playing_sounds(), 0);
}

}  // namespace
