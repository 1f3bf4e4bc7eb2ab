// The waves of bugs: one bug per update from a group, waiting while the arrive cells are
// blocked, pauses stretched by the weather, waiting for a clear field, the pests key, the new
// day, the names to load ahead and the record with its old versions.
#include "game/zeda/bug_arriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/object_stream.h"
#include "tests/game/zeda/bug_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using tovek::harvora::BugArriver;
using tovek::math::Point2I;

// Positions on free cells of the fixture's field, right of the ridges.
std::string arriver_xml(const std::string& waves, int count) {
    // The count is passed apart from the waves, since it is a property of its own; it has to match
    // the number of wave elements given.
    return "<bug_arriver waves_count=\"" + std::to_string(count) +
           "\"><arrive_positions pos_1=\"700; 300\" pos_2=\"700; 450\"/><waves>" + waves + "</waves></bug_arriver>";
}

// Groups are counted by their slashes, which works because group_xml writes a self-closing element
// with exactly one. Two groups give groups_count 2; a slash inside a bug name would be counted as
// well.
std::string wave_xml(int number, const std::string& key, const std::string& delay, const std::string& groups) {
    char name[16];
    // The number is padded to five digits, so 1 becomes wave.00001, which fits the 16 bytes with
    // its end mark. The closing tag reuses the same text.
    std::snprintf(name, sizeof name, "wave.%05d", number);
    const auto count = std::count(groups.begin(), groups.end(), '/');
    return std::string("<") + name + " key=\"" + key + "\" delay=\"" + delay + "\" groups_count=\"" +
           std::to_string(count) + "\">" + groups + "</" + name + ">";
}

// Bug names are separated by semicolons, and a name may repeat to bring several bugs of one type.
std::string group_xml(int number, const std::string& bugs, const std::string& delay) {
    char name[16];
    std::snprintf(name, sizeof name, "group.%05d", number);
    return std::string("<") + name + " bugs=\"" + bugs + "\" delay=\"" + delay + "\"/>";
}

class BugArriverTest : public tandry_test::SoundFixture {
protected:
    // Each test calls this first; waves(), run() and the other helpers use world_ without checking
    // it.
    void make_world(const std::string& waves, int count) {
        world_ = std::make_unique<bug_test::BugWorld>(arriver_xml(waves, count));
    }
    void TearDown() override {
        // The world goes before the base fixture is torn down, so nothing in it outlives what that
        // fixture set up.
        world_.reset();
        SoundFixture::TearDown();
    }
    BugArriver& waves() { return world_->farm().bug_arriver(); }
    // Updates the waves alone; newly made bugs step off their arrive cells.
    void run(int updates, float dt = 0.01f) {
        // The cells are released after every single update, so that a bug made in one update does
        // not block the arrive cells for the next. At the default step 100 updates make one
        // second.
        for (int i = 0; i < updates; ++i) {
            waves().update(dt);
            for (const auto& bug : world_->farm().bugs())
                bug->release_cells();
        }
    }
    std::vector<std::string> bug_names() {
        std::vector<std::string> names;
        for (const auto& bug : world_->farm().bugs())
            names.push_back(bug->name());
        return names;
    }
    // The hits are followed by a field update of zero time, after which the tests expect no bugs
    // on the field; the pauses of the waves do not advance by it.
    void kill_all() {
        for (const auto& bug : world_->farm().bugs())
            bug->hit(1000.0f);
        world_->farm().update_field(0.0f);
    }

    std::unique_ptr<bug_test::BugWorld> world_;
};

TEST_F(BugArriverTest, TheDefinitionsComeFromTheLocationsProperties) {
    make_world(wave_xml(1, "", "4", group_xml(1, "snail; caterpillar; snail", "2") + group_xml(2, "snail", "1")) +
                   wave_xml(2, "autumn", "1", group_xml(1, "butterfly", "1")),
               2);
    ASSERT_EQ(waves().waves().size(), 2u);
    EXPECT_EQ(waves().arrive_positions(), (std::vector<Point2I>{{700, 300}, {700, 450}}));
    const auto& first = *waves().waves()[0];
    EXPECT_FLOAT_EQ(first.delay, 4.0f);
    ASSERT_EQ(first.groups.size(), 2u);
    EXPECT_EQ(first.groups[0]->bugs, (std::vector<std::string>{"snail", "caterpillar", "snail"}));
    // The names are those of the waves with the current pests key, each once: the snail is listed
    // three times but appears once, and the butterfly waits for its own key.
    EXPECT_EQ(waves().bug_names(), (std::set<std::string>{"caterpillar", "snail"}));
    waves().set_pests_key("autumn");
    EXPECT_EQ(waves().bug_names(), (std::set<std::string>{"butterfly"}));

    // The reference taken above is read again after the change, so the definition has to be
    // updated in place.
    world_->world().skin().set("root/locations/location_1/bug_arriver/waves/wave.00001/group.00001", "bugs", "x");
    EXPECT_EQ(first.groups[0]->bugs, std::vector<std::string>{"x"}) << "followed live";
    world_->world().skin().set("root/locations/location_1/bug_arriver", "waves_count", "1");
    EXPECT_EQ(waves().waves().size(), 1u);
}

// Traced at 0.01 s an update: the first starts the wave, the next three each take one name from
// the group, and then the pause of 0.05 s runs. After four more updates 0.04 s have passed and the
// group is still pending; after two more it is released. The check skips the exact fifth update,
// where rounding could decide.
TEST_F(BugArriverTest, AGroupReleasesOneBugAnUpdateThenPausesForItsDelay) {
    make_world(wave_xml(1, "", "1", group_xml(1, "a; b; a", "0.05")), 1);
    // The first wave starts on the first update although its delay is 1 s.
    run(1);
    EXPECT_EQ(waves().current_wave(), 0);
    EXPECT_EQ(waves().active_wave().pending.size(), 1u);
    tovek::harvora::Zeda& farm = world_->farm();
    // The types a and b have no pictures: each is reported and counts as released.
    world_->shelf().missing = {"data/bugs/a/move/up", "data/bugs/b/move/up"};
    run(3);
    EXPECT_TRUE(waves().active_wave().pending.front().bugs.empty());
    EXPECT_FALSE(farm.has_bugs());
    run(4);
    EXPECT_EQ(waves().groups_released(), 0) << "0.05 s of pause";
    run(2);
    EXPECT_EQ(waves().groups_released(), 1);
    EXPECT_TRUE(waves().active_wave().pending.empty());
}

TEST_F(BugArriverTest, BugsOfTheGroupComeInARandomOrderOfTheirNames) {
    make_world(wave_xml(1, "", "1", group_xml(1, "snail; caterpillar; snail", "1")), 1);
    // One update starts the wave and three release the three bugs. The names are sorted before the
    // comparison because their order is random.
    run(4);
    auto names = bug_names();
    ASSERT_EQ(names.size(), 3u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"caterpillar", "snail", "snail"}));
    for (const auto& bug : world_->farm().bugs()) {
        const Point2I at(static_cast<int>(bug->position().x), static_cast<int>(bug->position().y));
        EXPECT_TRUE(at == Point2I(700, 300) || at == Point2I(700, 450));
    }
}

// Both arrive positions are occupied. The 200 updates make 2 s, twice the pause of the group, so a
// pause that ran while the group was held would show in the delay.
TEST_F(BugArriverTest, BlockedArriveCellsHoldTheGroupAndItsPause) {
    make_world(wave_xml(1, "", "1", group_xml(1, "snail", "1")), 1);
    auto& map = world_->farm().way_map();
    const int first = map.add_occupant({700, 300}, 0);
    const int second = map.add_occupant({700, 450}, 0);
    run(200);
    EXPECT_FALSE(world_->farm().has_bugs());
    ASSERT_EQ(waves().active_wave().pending.size(), 1u);
    EXPECT_FLOAT_EQ(waves().active_wave().pending.front().delay, 1.0f) << "the pause has not started";
    map.remove_occupant(first);
    map.remove_occupant(second);
    run(2);
    EXPECT_TRUE(world_->farm().has_bugs());
}

TEST_F(BugArriverTest, TheNextWaveWaitsForAClearFieldAndThenTheWavesDelayTimesTheWeather) {
    make_world(wave_xml(1, "", "4", group_xml(1, "snail", "4")), 1);
    // Set before the first update, because the factor is applied by the time the wave is running:
    // both the pause of the group and the delay of the wave become 4 * 0.5 = 2 s.
    world_->world().skin().set("root/common/whether/normal", "bug_arrive", "0.5");
    run(2);
    ASSERT_TRUE(world_->farm().has_bugs());
    EXPECT_FLOAT_EQ(waves().active_wave().pending.front().delay, 2.0f) << "4 s of pause at 0.5";
    EXPECT_FLOAT_EQ(waves().active_wave().timer, 2.0f);
    // 201 updates are 2.01 s, just past the pause of 2 s.
    run(201);
    EXPECT_TRUE(waves().active_wave().pending.empty());
    EXPECT_EQ(waves().groups_released(), 1);
    // 100 s pass with the snail alive, and the timer must still hold its full 2 s: it counts only
    // on a clear field.
    run(10000);
    EXPECT_TRUE(waves().active_wave().pending.empty()) << "no new wave while a bug lives";
    EXPECT_FLOAT_EQ(waves().active_wave().timer, 2.0f);
    kill_all();
    ASSERT_FALSE(world_->farm().has_bugs());
    // 1.95 s after the field is cleared the wave is still due; ten more updates bring 2.05 s, and
    // the only wave starts again.
    run(195);
    EXPECT_TRUE(waves().active_wave().pending.empty());
    run(10);
    EXPECT_EQ(waves().active_wave().pending.size(), 1u) << "the next wave";
}

// The groups have no bugs and the delays are zero, so waves follow one another without pictures or
// a field to clear. Numbers of waves count from 0 here: the first and third wave have the empty
// key and play as 0 and 2, and wave 1 is passed over.
TEST_F(BugArriverTest, WavesOfThePestsKeyPlayInTurnAndAnotherKeyAbandonsTheRunningWave) {
    make_world(wave_xml(1, "", "0", group_xml(1, "", "0")) + wave_xml(2, "x", "0", group_xml(1, "", "0")) +
                   wave_xml(3, "", "0", group_xml(1, "", "0")),
               3);
    std::vector<int> played;
    // A change of the next wave marks that a wave has started, and the current one is then noted.
    // The limit of 40 updates ends the loop if the waves stall.
    for (int i = 0; i < 40 && played.size() < 4; ++i) {
        const int before = waves().next_wave();
        run(1);
        if (waves().next_wave() != before)
            played.push_back(waves().current_wave());
    }
    EXPECT_EQ(played, (std::vector<int>{0, 2, 0, 2}));

    waves().set_pests_key("none");
    run(5);
    EXPECT_EQ(waves().current_wave(), -1) << "no wave has the key";
    EXPECT_TRUE(waves().active_wave().pending.empty());

    waves().set_pests_key("x");
    run(1);
    EXPECT_EQ(waves().current_wave(), 1);
}

TEST_F(BugArriverTest, ANewDayEndsThePendingPause) {
    make_world(wave_xml(1, "", "5", group_xml(1, "snail", "30")), 1);
    // One update starts the wave, the second releases the snail and leaves the group in its pause
    // of 30 s.
    run(2);
    kill_all();
    ASSERT_EQ(waves().active_wave().pending.size(), 1u);
    // The new day sets both the pause of the group and the timer of the wave to zero. The next
    // update only finishes the group; it does not start another wave as well.
    world_->farm().start_day();
    EXPECT_FLOAT_EQ(waves().active_wave().pending.front().delay, 0.0f);
    EXPECT_FLOAT_EQ(waves().active_wave().timer, 0.0f);
    run(1);
    EXPECT_TRUE(waves().active_wave().pending.empty());
    EXPECT_EQ(waves().groups_released(), 1);
}

TEST_F(BugArriverTest, TheRecordKeepsTheProgressAndReadsItsOlderVersions) {
    make_world(wave_xml(1, "", "3", group_xml(1, "snail; snail", "2") + group_xml(2, "caterpillar", "1")), 1);
    waves().set_pests_key("");
    // The second update releases one of the two snails, so the first group is written with one
    // name left.
    run(2);
    const std::string bytes =
        field_test::written([&](tovek::io::OStream& out) { tovek::harvora::write_bug_arriver(out, waves()); });
    // The record opens with its version. The third number counts the groups still pending; each
    // has a number, the count of its names, the names and its pause. The timer of the wave follows
    // after the last group.
    EXPECT_EQ(bytes, std::string(field_test::Bytes()
                                     .i32(2)
                                     .i32(1)
                                     .i32(2)
                                     .i32(0)
                                     .i32(1)
                                     .str("snail")
                                     .f32(2.0f)
                                     .i32(0)
                                     .i32(1)
                                     .str("caterpillar")
                                     .f32(1.0f)
                                     .f32(3.0f)
                                     .str("")
                                     .i32(1)
                                     .str("")
                                     .i32(0)
                                     .i32(0)));
    // Gives the text of the failure, or an empty string when the record was read. It reads into
    // the same waves that the test goes on to check.
    const auto read = [&](const std::string& record) {
        return field_test::read_failure(record,
                                        [&](tovek::io::IStream& in) { tovek::harvora::read_bug_arriver(in, waves()); });
    };
    // Another key is set first, so that the equal bytes below prove the progress was restored by
    // the reading and not simply left in place.
    waves().set_pests_key("other");
    ASSERT_EQ(read(bytes), "");
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { tovek::harvora::write_bug_arriver(out, waves()); }),
              bytes);
    EXPECT_EQ(waves().waves().size(), 1u) << "the definitions come from the properties";

    waves().set_pests_key("other");
    // Version 1 ends after the timer and the next wave. It has no pests key, and reading it must
    // replace the key set just before by the empty one.
    const std::string version_1 = field_test::Bytes().i32(1).i32(0).i32(0).f32(1.5f).i32(7);
    ASSERT_EQ(read(version_1), "");
    EXPECT_EQ(waves().pests_key(), "");
    EXPECT_EQ(waves().next_wave(), 7);
    EXPECT_FLOAT_EQ(waves().active_wave().timer, 1.5f);

    struct Case {
        const char* what;
        std::string record;
        const char* message;
    };
    // The first two records announce 1000 groups and 50 names with no bytes behind them, and must
    // be refused by the count itself. The last stops after the first text that follows the timer,
    // where a whole record has four more values.
    const Case cases[] = {
        {"more groups than bytes", field_test::Bytes().i32(2).i32(1).i32(1000), "invalid count"},
        {"more names than bytes", field_test::Bytes().i32(2).i32(1).i32(1).i32(0).i32(50), "invalid count"},
        {"an endless timer", field_test::Bytes().i32(2).i32(1).i32(0).f32(INFINITY), "not finite"},
        {"a cut record", field_test::Bytes().i32(2).i32(1).i32(0).f32(1.0f).str(""), ""},
    };
    for (const Case& c : cases) {
        const std::string failure = read(c.record);
        // Checked apart from the message, since the cut record expects no particular text and
        // would otherwise pass without failing.
        EXPECT_NE(failure, "") << c.what;
        EXPECT_TRUE(field_test::contains(failure, c.message)) << c.what << ": " << failure;
    }
}

}  // namespace
