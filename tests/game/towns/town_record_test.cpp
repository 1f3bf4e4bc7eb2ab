/*
 * Checks the saved form of towns and their quest managers byte by byte, and what loading such
 * records gives back. The usual path is to build a TownGame, drive its manager through refresh,
 * conditions and store_state, write the record to a string, then compare it with hand-built Bytes
 * or read it into a second SimpleTown on the same game. Hand-made records cover an older version,
 * stale names and damaged data. Later tests cover where towns get their texts, the finished flag,
 * and whole game saves that embed town records.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "game/base/resource_cache.h"
#include "game/towns/quest_manager.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/game_file.h"
#include "game/zeda/zeda.h"
#include "tandry/controls/control.h"
#include "tandry/controls/static_controls.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_state.h"
#include "tandry/skin/skin.h"
#include "tests/game/towns/town_test_support.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using game_world_test::Bytes;
using game_world_test::written_record;
using tovek::harvora::QuestManager;
using tovek::harvora::SimpleTown;
using tovek::harvora::TraderData;
using tovek::tandry::quests::QuestStatus;

// Two managers with equal strings here agree in all that the writer saves, which is how the tests
// below compare states without looking at single fields.
std::string manager_record(const QuestManager& manager) {
    return written_record([&](tovek::io::OStream& out) { write_quest_manager(out, manager); });
}

std::string registry_record(const tovek::tandry::quests::QuestRegistry& registry) {
    return written_record([&](tovek::io::OStream& out) { tovek::tandry::quests::write_quest_registry(out, registry); });
}

// The farm snapshot part of a record, as store_state keeps it from the test farm.
Bytes& stored_farm(Bytes& bytes, tovek::harvora::Zeda& farm, std::int32_t money) {
    // Appends to the given bytes and returns the same object, so the call can end a chain. Storage
    // counts and the three switches are read from the farm at this moment, so the result matches a
    // record only if the farm has not changed since its store_state. The money is passed in,
    // because tests also build records whose amount is not the farm's.
    return bytes.i32(1)
        .byte(1)
        .i32(farm.water_storage().barrel_count())
        .i32(farm.water_storage().max_barrels())
        .i32(farm.product_storage().box_count())
        .i32(farm.product_storage().max_boxes())
        .byte(0)
        .byte(farm.can_buy_well())
        .byte(farm.buy_water_enabled())
        .byte(farm.manual_work_enabled())
        .i32(money)
        .i32(3)
        .i32(4)
        .text("")
        .i32(0)
        .byte(0)
        .byte(0)
        .byte(0)
        .byte(0)
        .byte(0)
        .byte(1)
        .byte(0)
        .byte(0)
        .byte(0);
}

// Builds the whole version 1 record by hand, so a change in the order or width of a field shows up
// here even if writer and reader change together, which a round trip would not notice.
TEST(QuestManagerRecord, BytesOfOffersDelaysSnapshotAndFarm) {
    town_test::TownGame world;
    QuestManager& manager = world.manager();
    manager.refresh();
    // The first question about a delay starts it and answers false. That leaves one delay in the
    // record, "w" with 0 as its number.
    EXPECT_TRUE(manager.check_condition({"day_delay", {{"delay", "1"}, {"id", "w"}}}) == false);
    manager.take_snapshot();
    manager.store_state();
    Bytes expected;
    expected.i32(1).i32(0).i32(1).text("farmer");
    expected.i32(1).text("farmer").i32(1).text("q1").i32(1).text("intro");
    expected.i32(1).text("w").i32(0);
    expected.i32(1).text("q1");
    expected.byte(0);
    // One snapshot entry for q1 and "intro", ending in a bit count of 2 and the bits 1 and 0. They
    // match the two answers of "intro": the first has no condition, the second needs 1000 money
    // and the farm has 60.
    expected.i32(1).text("q1").i32(1).text("intro").i32(0).text("intro").i32(2).byte(1).byte(0);
    stored_farm(expected, world.farm(), 60);
    EXPECT_EQ(manager_record(manager), expected.str());
}

TEST(QuestManagerRecord, WriteReadWriteGivesTheSameBytesAndResolvedOffers) {
    town_test::TownGame world;
    world.manager().refresh();
    world.manager().check_condition({"day_delay", {{"delay", "2"}, {"id", "d"}}});
    world.manager().store_state();
    const std::string record = town_test::town_record(world.town());

    // Made without a name, since the record supplies it. The game is shared with the saved town,
    // so both see the same day and the same quest document.
    SimpleTown loaded(world.game());
    ASSERT_TRUE(town_test::read_town_record(loaded, record));
    EXPECT_EQ(town_test::town_record(loaded), record);
    QuestManager::SubQuestSet offered;
    ASSERT_TRUE(loaded.quest_manager().holder_sub_quests("farmer", offered));
    ASSERT_EQ(offered.size(), 1u);
    // Compares the pointer, not the name: an offer still pointing into another registry would have
    // the right name and yet not belong to the loaded town.
    EXPECT_EQ(*offered.begin(), loaded.quests().find("q1")->sub_quest("intro")) << "points into the rebuilt registry";
    EXPECT_TRUE(loaded.quest_manager().changed());
    EXPECT_EQ(loaded.quest_manager().zeda_snapshot(), world.manager().zeda_snapshot());
}

// One holder offered sub-quests of two quests, started in an order that is neither the
// document's nor the names': they are offered and saved in the document's order, and a record
// that lists them otherwise loads to that same order and bytes.
TEST(QuestManagerRecord, OffersFollowTheDocumentBeforeAndAfterLoading) {
    // Three possible orders differ here. Starting order is mid, alpha, zeta; name order is alpha,
    // mid, zeta with q_a ahead of q_z; the document has zeta, alpha, mid with q_z first. A set
    // sorted by either of the first two would fail the comparison.
    town_test::TownGame world(
        "<quests>"
        "<q_z enabled_sub_quests=\"mid; alpha; zeta\"><sub_quests>"
        "<zeta holder=\"farmer\"/><alpha holder=\"farmer\"/><mid holder=\"farmer\"/></sub_quests></q_z>"
        "<q_a enabled_sub_quests=\"beta\"><sub_quests><beta holder=\"farmer\"/></sub_quests></q_a>"
        "</quests>");
    world.manager().refresh();
    // Walks the set in its own iteration order, which is what is being tested, and gives an empty
    // list when the holder has no offers.
    const auto offered_names = [](const QuestManager& manager) {
        std::vector<std::string> names;
        QuestManager::SubQuestSet offered;
        if (manager.holder_sub_quests("farmer", offered))
            for (const auto* sub_quest : offered) names.push_back(sub_quest->quest()->name() + "/" + sub_quest->name());
        return names;
    };
    const std::vector<std::string> document{"q_z/zeta", "q_z/alpha", "q_z/mid", "q_a/beta"};
    EXPECT_EQ(offered_names(world.manager()), document);

    const std::string record = town_test::town_record(world.town());
    Bytes listed;
    listed.text("q_z").i32(3).text("zeta").text("alpha").text("mid");
    // Has to stop the test when the list is missing, because the position found is used for the
    // replacement below.
    ASSERT_NE(record.find(listed.str()), std::string::npos) << "the saved list is the document's order";

    // The same names in another order in the saved list (their bytes only move).
    Bytes shuffled;
    shuffled.text("q_z").i32(3).text("mid").text("zeta").text("alpha");
    std::string other = record;
    other.replace(record.find(listed.str()), listed.str().size(), shuffled.str());
    // The untouched record runs as well as the reordered one. Both must save again as the
    // untouched bytes, so loading restores the order rather than keeping the one it read.
    for (const std::string& saved : {record, other}) {
        SimpleTown loaded(world.game());
        ASSERT_TRUE(town_test::read_town_record(loaded, saved));
        EXPECT_EQ(offered_names(loaded.quest_manager()), document);
        EXPECT_EQ(town_test::town_record(loaded), record);
    }
}

// A delay of 2 is first asked on day n and saved on day n+1. The loaded manager answers false on
// day n+1 and true on day n+2. Had loading started the count afresh, only one day would have
// passed by n+2 and the last check would fail.
TEST(QuestManagerRecord, DayDelayCountsAcrossSaveAndLoad) {
    town_test::TownGame world;
    const tovek::tandry::quests::QuestCommand wait{"day_delay", {{"delay", "2"}, {"id", "w"}}};
    EXPECT_FALSE(world.manager().check_condition(wait));
    world.game().start_new_day();
    SimpleTown loaded(world.game());
    ASSERT_TRUE(town_test::read_town_record(loaded, town_test::town_record(world.town())));
    EXPECT_FALSE(loaded.quest_manager().check_condition(wait));
    world.game().start_new_day();
    EXPECT_TRUE(loaded.quest_manager().check_condition(wait));
}

TEST(QuestManagerRecord, VersionZeroHasNoFarmSnapshot) {
    town_test::TownGame world;
    // Gives the manager a farm snapshot first, so that the comparison with a default ZedaSnapshot
    // shows that reading an old record clears what was there.
    world.manager().store_state();
    Bytes version_0;
    // The data ends after the empty snapshot list. A reader that went on to expect the farm part
    // of version 1 would run out of bytes and fail the stream.
    version_0.i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).text("q1").byte(1).i32(0);
    tovek::harvora::SimpleTown& town = world.town();
    std::stringbuf buffer(version_0.str());
    tovek::io::IStream in(&buffer);
    // With no exceptions enabled, a bad read is reported by failed() instead of leaving the test
    // by a throw.
    in.exceptions(0);
    read_quest_manager(in, town.quest_manager());
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(town.quest_manager().zeda_snapshot(), tovek::harvora::ZedaSnapshot{});
    EXPECT_EQ(town.quest_manager().enabled_quests(), (std::list<std::string>{"q1"}));
    EXPECT_TRUE(town.quest_manager().changed());
}

// Names unknown to the current document are not damage: the stream stays good and only the entries
// that cannot be resolved are left out.
TEST(QuestManagerRecord, OffersTheDocumentNoLongerHasAreDropped) {
    town_test::TownGame world;
    Bytes record;
    record.i32(1).i32(0).i32(2).text("farmer").text("ghost");
    // Covers an unknown sub-quest in a known quest ("gone" in q1) and an unknown quest (q9). On
    // the next line "ghost" has nothing but an unknown quest, so the holder itself disappears from
    // holder_names too.
    record.i32(2).text("farmer").i32(2).text("q1").i32(2).text("intro").text("gone").text("q9").i32(1).text("x");
    record.text("ghost").i32(1).text("q9").i32(1).text("y");
    record.i32(0).i32(0).byte(0).i32(0);
    stored_farm(record, world.farm(), 5);
    std::stringbuf buffer(record.str());
    tovek::io::IStream in(&buffer);
    in.exceptions(0);
    QuestManager& manager = world.manager();
    read_quest_manager(in, manager);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(manager.holder_names(), (std::set<std::string>{"farmer"}));
    ASSERT_EQ(manager.all_holder_sub_quests().size(), 1u);
    EXPECT_EQ(manager.all_holder_sub_quests().at("farmer"),
              (QuestManager::SubQuestSet{world.town().quests().find("q1")->sub_quest("intro")}));
}

// A record of version 1 without holders, offers, delays or quests, up to its snapshot.
Bytes until_snapshot() { return Bytes().i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).byte(0); }

// The same with one snapshot entry whose bit count follows.
Bytes with_snapshot_entry() { return until_snapshot().i32(1).text("q").i32(1).text("s").i32(0).text("s"); }

// Each case breaks a different place of the record: a count larger than the bytes left, a negative
// count, a bit count given directly, one given after the marker -2, and a farm part that ends
// after its third field. The reader must fail the stream for each and leave the manager as it was.
TEST(QuestManagerRecord, DamagedRecordsFailTheStream) {
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"holder count beyond the data", Bytes().i32(1).i32(0).i32(100000)},
        {"negative offers count", Bytes().i32(1).i32(0).i32(0).i32(-5)},
        {"bit count beyond the data", with_snapshot_entry().i32(2000000000)},
        {"bit marker with a real count beyond the data", with_snapshot_entry().i32(-2).i32(50)},
        {"cut short", until_snapshot().i32(0).i32(1).byte(1).i32(3)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        town_test::TownGame world;
        // Puts an offer into the manager beforehand. With an empty manager, a reader that cleared
        // its state before noticing the damage would still pass the comparison at the end.
        world.manager().refresh();
        const std::string before = manager_record(world.manager());
        std::stringbuf buffer(bytes.str());
        tovek::io::IStream in(&buffer);
        in.exceptions(0);
        read_quest_manager(in, world.manager());
        EXPECT_TRUE(in.failed());
        EXPECT_EQ(manager_record(world.manager()), before) << "nothing of a damaged record is taken";
    }
}

TEST(TownRecord, BytesOfATownWithTraders) {
    town_test::TownGame world;
    SimpleTown& town = world.town();
    TraderData trader;
    trader.name = "Bob";
    trader.groups = {"food", "tools"};
    // Listed with "tools" first, while the expected bytes have "food" first: the pairs are saved
    // in sorted order, not in the order they were given.
    trader.buy = {{"tools", "apple"}, {"food", "apple"}};
    town.traders()["bob"] = trader;
    Bytes expected;
    expected.i32(0).i32(0).text("location_1").i32(1).text("bob");
    expected.i32(0).text("Bob").i32(2).text("food").text("tools");
    expected.i32(2).text("food").text("apple").text("tools").text("apple");
    expected.i32(0);
    // The registry and manager parts come from their own writers, so this test fixes only the
    // town's own fields and the order of these two parts after them.
    expected.raw(registry_record(town.quests())).raw(manager_record(town.quest_manager()));
    EXPECT_EQ(town_test::town_record(town), expected.str());
}

TEST(TownRecord, WithoutTradersTheCountIsZeroAndTheSamePairTwiceReadsOnce) {
    town_test::TownGame world;
    SimpleTown& town = world.town();
    const std::string record = town_test::town_record(town);
    // The 26 bytes are two numbers of 4, the name as a 4-byte length and 10 characters, and the
    // trader count of 4: 8 + 14 + 4.
    EXPECT_EQ(record.substr(0, 26), Bytes().i32(0).i32(0).text("location_1").i32(0).str());

    Bytes twice;
    twice.i32(0).i32(0).text("location_1").i32(1).text("t");
    // The goods count says 2 and both pairs are g and i. The reader has to consume both to stay
    // aligned with what follows, yet keeps one.
    twice.i32(0).text("T").i32(0).i32(2).text("g").text("i").text("g").text("i").i32(0);
    twice.raw(registry_record(town.quests())).raw(manager_record(town.quest_manager()));
    SimpleTown loaded(world.game());
    ASSERT_TRUE(town_test::read_town_record(loaded, twice.str()));
    ASSERT_EQ(loaded.traders().size(), 1u);
    EXPECT_EQ(loaded.traders().at("t").buy, (TraderData::Goods{{"g", "i"}}));
    EXPECT_EQ(loaded.name(), "location_1");
}

// Reading a town happens in stages that depend on each other. The manager's offers are resolved to
// sub-quests of the registry, so they must be read after the document has rebuilt it; otherwise
// they would point at objects that are gone or lack the document's changes.
TEST(TownRecord, ReloadTakesTheSavedStateThenTheDocumentThenTheManagerThenTheTexts) {
    town_test::TownGame world;
    SimpleTown& town = world.town();
    EXPECT_EQ(town.quests().find("q1")->header(), L"The first") << "texts read when the town is made";
    town.quest_manager().refresh();
    // Walk the first answer of "intro": it moves on to "deliver" and sets the progress text.
    auto* intro = town.quests().find("q1")->sub_quest("intro");
    intro->dialog()->question(0)->answer(0)->run_actions(town.quest_manager());
    ASSERT_EQ(town.quests().find("q1")->detail(), L"Bring it");
    const std::string record = town_test::town_record(town);

    // The document changed since: q3 is new.
    world.world().data().write("xml/locations/location_1_quests.xml",
                               std::string(town_test::quests_xml)
                                   .replace(std::string(town_test::quests_xml).rfind("</quests>"), 9,
                                            "<q3 enabled_sub_quests=\"\"/></quests>"));
    // The record was written before q3 existed, so finding q3 shows that the document is read
    // again on loading. The detail was "Bring it" when saved and is empty afterwards, so that text
    // does not survive the rebuild.
    SimpleTown loaded(world.game());
    ASSERT_TRUE(town_test::read_town_record(loaded, record));
    const auto* q1 = loaded.quests().find("q1");
    ASSERT_NE(q1, nullptr);
    EXPECT_TRUE(q1->enabled()) << "the saved state";
    EXPECT_EQ(q1->detail(), L"") << "rebuilt from the document, the quest waits for its next \"set_detail\"";
    EXPECT_NE(loaded.quests().find("q3"), nullptr) << "the document";
    EXPECT_EQ(q1->header(), L"The first") << "the texts";
    QuestManager::SubQuestSet offered;
    ASSERT_TRUE(loaded.quest_manager().holder_sub_quests("farmer", offered));
    EXPECT_EQ(offered, (QuestManager::SubQuestSet{q1->sub_quest("deliver")}));
}

// After start-up the main skin holds the language document the entry chose: the towns take
// their texts from that parse (the skin's edits included) instead of reading the file again.
TEST(TownTexts, TheMainSkinsParseOfTheLanguageDocumentServesTheTowns) {
    town_test::TownGame world;
    // Chosen before the skin is created, because the skin parses the file that is set at that
    // time. The file is rewritten only afterwards, so the words "The first" and "On disk" tell
    // which source a town used.
    tovek::tandry::set_text_file("xml/en/en.xml");
    tovek::tandry::create_skin(nullptr);
    ASSERT_NE(tovek::tandry::skin()->texts_document(), nullptr);
    std::string on_disk = town_test::texts_xml;
    on_disk.replace(on_disk.find("The first"), 9, "On disk");
    world.world().data().write("xml/en/en.xml", on_disk);
    // The text document has no header for q2, so "Smithy" can reach a town only through the skin.
    tovek::tandry::skin()->set_text("root/quests/location_1/quests/q2/@header", L"Smithy");

    const SimpleTown town(world.game(), "location_1");
    EXPECT_EQ(town.quests().find("q1")->header(), L"The first") << "the skin's parse, not the file read again";
    EXPECT_EQ(town.quests().find("q2")->header(), L"Smithy") << "the skin's texts as they are now";

    // A skin made from another text file does not serve; neither does none.
    tovek::tandry::set_text_file("xml/en/other.xml");
    world.world().data().write("xml/en/other.xml", on_disk);
    const SimpleTown other(world.game(), "location_1");
    EXPECT_EQ(other.quests().find("q1")->header(), L"On disk") << "the document the entry chose, through the cache";
    // Back to the file the skin was made from, so that the missing skin is the only reason the
    // next town does not get its texts there.
    tovek::tandry::set_text_file("xml/en/en.xml");
    tovek::tandry::release_skin();
    world.world().data().renew_resources();
    const SimpleTown without(world.game(), "location_1");
    EXPECT_EQ(without.quests().find("q1")->header(), L"On disk") << "without a skin the cache reads the file";
    EXPECT_EQ(without.quests().find("q2")->header(), L"") << "the edit lived in the skin only";
}

// Finishing twice and resetting once must leave the town unfinished, so the state is a flag and
// not a count of requests.
TEST(TownRecord, FinishedIsSetOnceAndCleared) {
    town_test::TownGame world;
    SimpleTown& town = world.town();
    EXPECT_FALSE(town.is_finished());
    town.update(0.01f);
    EXPECT_FALSE(town.is_finished()) << "no bar, no menu request";
    town.finish();
    town.finish();
    EXPECT_TRUE(town.is_finished());
    town.reset_finished();
    EXPECT_FALSE(town.is_finished());
}

}  // namespace

namespace {

TEST(GameTowns, TheSavedGameHoldsTheTownCountThenEachTownInNameOrder) {
    game_world_test::DataFolder data;
    data.write("xml/language_id.xml", "<language lang=\"en\"/>");
    data.write("xml/en/en.xml", town_test::texts_xml);
    data.write("xml/locations/location_1_quests.xml", town_test::quests_xml);
    tovek::harvora::GameParts parts = game_world_test::fake_parts(nullptr, data.common());
    parts.make_town = [](tovek::harvora::Game& game, const std::string& name) {
        return std::make_shared<SimpleTown>(game, name);
    };
    // Loading makes a town before its name is known, hence this second factory without a name; the
    // town's record then fills it in.
    parts.make_town_for_loading = [](tovek::harvora::Game& game) { return std::make_shared<SimpleTown>(game); };
    tovek::harvora::Game game("adventure", parts);
    // location_2 is made first on purpose, while the expected bytes have location_1 first. Order
    // of creation would therefore not pass.
    game.town("location_2");
    static_cast<SimpleTown&>(*game.town("location_1")).quest_manager().refresh();
    const std::string saved = written_record([&](tovek::io::OStream& out) { write_game(out, game); });
    const std::string towns = Bytes().i32(2).str() + town_test::town_record(*game.town("location_1")) +
                              town_test::town_record(*game.town("location_2"));
    EXPECT_NE(saved.find(towns), std::string::npos);

    tovek::harvora::Game loaded(parts);
    std::stringbuf buffer(saved);
    tovek::io::IStream in(&buffer);
    in.exceptions(0);
    read_game(in, loaded);
    ASSERT_FALSE(in.failed());
    // Checked before any call of town() on the loaded game, since town() makes a missing town on
    // first use and would hide one that was not loaded.
    ASSERT_EQ(loaded.towns().size(), 2u);
    EXPECT_EQ(written_record([&](tovek::io::OStream& out) { write_game(out, loaded); }), saved);
    EXPECT_EQ(static_cast<SimpleTown&>(*loaded.town("location_1")).quest_manager().holder_names(),
              (std::set<std::string>{"farmer"}));
}

TEST(GameTowns, ADamagedTownRecordFailsTheGamesLoad) {
    game_world_test::DataFolder data;
    tovek::harvora::GameParts parts = game_world_test::fake_parts(nullptr, data.common());
    parts.make_town = [](tovek::harvora::Game& game, const std::string& name) {
        return std::make_shared<SimpleTown>(game, name);
    };
    parts.make_town_for_loading = [](tovek::harvora::Game& game) { return std::make_shared<SimpleTown>(game); };
    tovek::harvora::Game game("adventure", parts);
    game.town("location_1");
    std::string saved = written_record([&](tovek::io::OStream& out) { write_game(out, game); });
    const std::string town = town_test::town_record(*game.town("location_1"));
    const auto at = saved.find(town);
    ASSERT_NE(at, std::string::npos);
    // The trader count of the town says 2^31 - 1.
    saved.replace(at + 8 + 4 + 10, 4, Bytes().i32(0x7fffffff).str());
    tovek::harvora::Game loaded(parts);
    std::stringbuf buffer(saved);
    tovek::io::IStream in(&buffer);
    in.exceptions(0);
    // The failure arises deep inside one town's record and has to reach the stream of the whole
    // game, which is what the caller checks.
    read_game(in, loaded);
    EXPECT_TRUE(in.failed());
}

}  // namespace
