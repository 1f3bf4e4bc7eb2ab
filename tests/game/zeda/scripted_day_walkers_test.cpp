// The scripted farm day with walkers: snail waves arrive, the player hits the bugs in reach,
// the helper works the field on a manual clock (10 ms an update). Its digest matches its golden
// text (HARVORA_UPDATE_GOLDEN=1 rewrites it), and the farm saved at the day boundary reads back
// to the same digest and saves again to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "game/zeda/helper.h"
#include "game/zeda/path_walk.h"
#include "platform/clock.h"
#include "tests/game/zeda/bug_test_support.h"
#include "tests/game/zeda/golden_digest.h"
#include "tests/game/zeda/scripted_day.h"

namespace {

using tovek::harvora::Zeda;

const std::string walkers_golden = std::string(HARVORA_TEST_FIXTURES) + "/game/zeda/scripted_day_walkers.txt";

// Two waves of snails on location_1, arriving right of the ridges.
const char* const snail_waves =
    "<bug_arriver waves_count=\"2\"><arrive_positions pos_1=\"700; 300\" pos_2=\"700; 450\"/><waves>"
    "<wave.00001 delay=\"3\" groups_count=\"2\"><group.00001 bugs=\"snail; snail\" delay=\"2\"/>"
    "<group.00002 bugs=\"snail\" delay=\"1\"/></wave.00001>"
    "<wave.00002 delay=\"2\" groups_count=\"1\"><group.00001 bugs=\"snail; snail; snail\" delay=\"1\"/></wave.00002>"
    "</waves></bug_arriver>";

// The farm's walkers and way map, floats exact.
std::string walkers_digest(const Zeda& farm) {
    std::ostringstream out;
    // The bugs are written in the order the farm holds them, so a mere change of that order
    // changes the digest too.
    for (const auto& bug : farm.bugs()) {
        out << "bug " << bug->name() << " (" << farm_test::exact(bug->position().x) << ","
            << farm_test::exact(bug->position().y) << ") life " << farm_test::exact(bug->life()) << " path "
            << bug->path().size() << (bug->mover().eating() ? " eating" : "") << "\n";
    }
    out << "waves " << farm.bug_arriver().current_wave() << " next " << farm.bug_arriver().next_wave() << " released "
        << farm.bug_arriver().groups_released() << " timer " << farm_test::exact(farm.bug_arriver().active_wave().timer)
        << "\n";
    out << "dropped " << farm.dropped_items().size() << "\n";
    // The counters are added up in 64 bits, so many large 32-bit counters cannot overflow the
    // total. The sum shows marks left behind or lost, but not a mark that moved from one cell to
    // another.
    long long counted = 0;
    for (const std::int32_t counter : farm.way_map().counters())
        counted += counter;
    out << "way map " << counted << " next occupant " << farm.way_map().next_occupant_id() << "\n";
    return out.str();
}

std::string helper_digest(const tovek::harvora::Helper& helper) {
    std::ostringstream out;
    out << "helper (" << farm_test::exact(helper.position().x) << "," << farm_test::exact(helper.position().y)
        << ") kind " << helper.task_chooser().current_kind() << " direction " << helper.direction() << "\n";
    return out.str();
}

std::string record_of_farm(const Zeda& farm) {
    return field_test::written([&](tovek::io::OStream& out) { tovek::harvora::write_zeda(out, farm); });
}

struct WalkersRun {
    std::string digest;
    std::string saved;         // the farm's record at the day boundary
    // Taken at the same moment as the record, so that it can be compared with the digest of the
    // farm read from that record.
    std::string saved_digest;  // its digest then
    std::string loaded_digest;
    std::string resaved;
    std::size_t most_bugs = 0;  // on the field at once
};

// Plays two farm days from a fixed start. Each pass handles a finished day, lets the player act on
// every 40th tick, then moves the clock and the farm on by one step. At the first day's end the
// farm is also saved, read into a second farm and saved again.
WalkersRun run_walkers_day() {
    platform::ManualClock clock(1'000'000);
    clock.set_counter_frequency(1'000'000'000);
    // The clock and its scope are declared before the world, so they are destroyed after it and
    // the manual clock outlasts everything that runs on it.
    platform::ScopedClock scoped(clock);
    bug_test::BugWorld world(snail_waves);
    tovek::harvora::Game& game = world.game();
    Zeda& farm = world.farm();
    // The loader given to the helper refers to the local world, so the helper must not load
    // through it once this function has returned.
    auto helper =
        std::make_shared<tovek::harvora::Helper>([&world](const std::string& id) { return world.shelf().load(id); });
    game.set_helper(helper);
    game.enter_zeda();
    game.set_money(200);
    farm.start_day();
    WalkersRun run;
    bool second_day = false;
    // At most 9000 steps of 0.01 s, 90 s of farm time, so a day that never ends cannot hang the
    // test.
    for (int tick = 0; tick < 9000; ++tick) {
        if (farm.day_over()) {
            if (second_day)
                break;
            // The order matters: the old day is closed and its taken items removed before the next
            // day starts, and the record is made before start_new_day() changes the game any
            // further.
            game.events().day_end();
            game.remove_taken_items();
            farm.start_day();
            // The farm as the new day's save holds it.
            run.saved = record_of_farm(farm);
            run.saved_digest = walkers_digest(farm);
            // The second farm is built on the same game but is only read, digested and written.
            // The run goes on with the first farm.
            auto loaded = std::make_shared<Zeda>(game);
            const std::string failure = field_test::read_failure(
                run.saved, [&](tovek::io::IStream& in) { tovek::harvora::read_zeda(in, *loaded); });
            // A function that returns a value cannot use the ASSERT macros, so a failed read is
            // reported here and the run goes on.
            EXPECT_EQ(failure, "");
            run.loaded_digest = walkers_digest(*loaded);
            run.resaved = record_of_farm(*loaded);
            game.start_new_day();
            second_day = true;
        }
        if (tick % 40 == 0) {
            farm_test::player_round(farm);
            // The positions are copied first, because a click can change the farm's bugs while a
            // loop over them is still running.
            std::vector<tovek::math::Point2I> bugs;
            for (const auto& bug : farm.bugs())
                bugs.push_back(tovek::harvora::rounded_point(bug->position()));
            for (const auto& point : bugs)
                farm.click(point);
        }
        // The clock and the farm must move by the same amount, 10 ms and 0.01 s, or the helper and
        // the field would drift apart.
        clock.advance_ms(10);
        farm.update(0.01f);
        run.most_bugs = std::max(run.most_bugs, farm.bugs().size());
    }
    run.digest = farm_test::farm_digest(world.world()) + walkers_digest(farm) + helper_digest(*helper);
    // The game lets go of the helper while the world its loader refers to still exists.
    game.set_helper(nullptr);
    return run;
}

TEST(ScriptedDayWalkers, TheDigestMatchesItsGolden) {
    farm_test::expect_golden_digest(run_walkers_day().digest, walkers_golden);
}

TEST(ScriptedDayWalkers, TheDaysSaveReadsBackAndSavesToTheSameBytes) {
    const WalkersRun run = run_walkers_day();
    ASSERT_FALSE(run.saved.empty());
    EXPECT_EQ(run.loaded_digest, run.saved_digest);
    // Compared as a bool, so that a failure does not print two binary records. Equal bytes also
    // cover fields that the digest leaves out.
    EXPECT_TRUE(run.resaved == run.saved) << "the loaded farm saves to the same bytes";
    EXPECT_EQ(run_walkers_day().digest, run.digest) << "two runs are equal";
    EXPECT_GE(run.most_bugs, 2u) << "the waves brought snails";
    // Two empty digests would be equal as well, so this makes sure there was something to compare.
    EXPECT_NE(run.saved_digest.find("waves"), std::string::npos);
    EXPECT_NE(run.digest.find("helper ("), std::string::npos);
}

}  // namespace
