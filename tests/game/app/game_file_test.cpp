// The saved game: the record of a small game written by hand in every version, the save slot's
// loads and saves, damaged saves kept aside, failed saves keeping the old file, saves killed
// half-way, and round trips.
#include "game/world/game_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/game_random.h"
#include "game/world/game.h"
#include "game/world/game_holder.h"
#include "game/world/item_kinds.h"
#include "game/world/save_slot.h"
#include "platform/message_box.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recorded_message_boxes.h"

namespace {

using game_world_test::Bytes;
using game_world_test::DataFolder;
using game_world_test::FakeZeda;
using game_world_test::Journal;
using namespace tovek::harvora;

// The whole file is copied through its stream buffer in binary. A file that can't be opened gives
// an empty string instead of an error, so a comparison with the bytes of a real save still fails.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the whole file in place, and the bytes are flushed when the stream closes on return.
// Unlike a save made by the slot, this touches nothing else: a ".check" or ".bak" already beside
// the file stays as it was and may no longer agree with it.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The hand-written file of a small game: every field, no farm, town or helper. `cuts` receives
// the offset after each field.
struct SmallGame {
    // The defaults make a sound file of version 2. A test changes one field to get an older file
    // or one particular kind of damage, and everything else stays well formed.
    std::int32_t version = 2;
    std::string location = "";
    // Loading drops "debug", so a file written back from this one has only "met_mayor". The tests
    // that compare saved bytes set the marks to that first.
    std::vector<std::string> marks = {"debug", "met_mayor"};
    std::string weapon_class = Weapon::stream_name;
    std::string holder_class = GameHolder::stream_name;
    std::int32_t farm_count = 0;

    // Writes the fields in the order the loader reads them. The damage test picks entries of
    // `cuts` by their index, so a field or a `cut()` added here shifts the indexes after it and
    // the table there must follow. Those indexes hold for version 2 only, since older versions
    // leave out fields and have fewer cuts.
    std::string bytes(std::vector<std::size_t>* cuts = nullptr) const {
        Bytes b;
        // Without a list to fill this does nothing, so the same code serves callers that want only
        // the bytes.
        const auto cut = [&] {
            if (cuts) cuts->push_back(b.size());
        };
        // The 17 characters of the name and a 4-byte number make a header of 21 bytes, so the
        // first cut is 21 and the game's version starts there.
        b.raw("tovek::io::Stream").i32(2);
        cut();
        b.i32(version);
        cut();
        b.new_object(2, holder_class, 0, Bytes().i32(0)).count_block(3, 0);
        cut();
        b.text("adventure");
        cut();
        b.i32(farm_count);
        cut();
        b.i32(0);
        cut();
        b.i32(0).text(location).byte(0).byte(0);
        cut();
        // The weapon's body starts with two versions, its own (1) and that of the inventory item
        // it is built on (0). The damage test counts on the second one lying 4 bytes after the
        // first.
        const Bytes weapon = Bytes().i32(1).i32(0).byte(0).text("simple_sword").f32(1.5f).i32(10).text("sword");
        b.i32(0).i32(1).text("weapon").i32(0).i32(1).text("simple_sword").i32(1).new_object(4, weapon_class, 0, weapon).count_block(5, 2);
        cut();
        // The weapon in hand is written as a reference to the numbers 4 and 5 given to the
        // inventory's weapon just above, not as a second copy. After loading, both must be the
        // same object.
        b.shared_reference(4, 5);
        cut();
        b.i32(120);
        cut();
        // Version 0 has no field for the money earned, and the loader then takes the money itself,
        // here 120.
        if (version > 0) {
            b.i32(300);
            cut();
        }
        b.i32(3).i32(150).i32(1).i32(1);
        cut();
        b.i32(1).text("location_1").i32(1).text("location_1");
        cut();
        b.i32(1).text("lost_key").i32(2);
        cut();
        b.i32(1).text("old");
        cut();
        b.i32(0).i32(0).i32(0).i32(1).text("trade").i32(1);
        cut();
        b.i32(0).i32(0).i32(0);
        cut();
        // The count comes first and is taken from the list, so a test can change the marks without
        // touching anything else.
        b.i32(static_cast<std::int32_t>(marks.size()));
        for (const std::string& mark : marks) b.text(mark);
        cut();
        b.i32(0).i32(1).text("town_location_1").i32(1).text("town_talker").i32(0);
        cut();
        b.byte(1);
        cut();
        // The totals of the bug items came with version 2. Files of version 0 or 1 go straight on
        // to the last byte and load with a total of 0.
        if (version > 1) {
            b.i32(1).text("lost_key").i32(5);
            cut();
        }
        // No cut is recorded after this last byte, so cutting the file at any recorded offset
        // leaves it incomplete.
        b.byte(0);
        return b.str();
    }
};

// Each test gets its own data folder, saves folder and journal. Further SaveSlot objects opened on
// the same saves folder play the part of the next start of the program: they know only what is on
// disk.
class GameFileTest : public ::testing::Test {
protected:
    SaveSlot& slot() {
        // Made at the first call and kept for the rest of the test, so the game in it lives on
        // between calls until a load or a new game replaces it.
        if (!slot_) slot_ = std::make_unique<SaveSlot>(saves_.path(), game_world_test::fake_parts(&journal_, data_.common()));
        return *slot_;
    }
    std::string file() const { return saves_.file("adventure.game"); }
    // A new game on its farm, a day played and saved; the day it is.
    std::int32_t save_a_played_day() {
        slot().new_game("adventure");
        slot().game()->set_location_name("location_1");
        slot().game()->enter_zeda();
        slot().game()->start_new_day();
        // An ASSERT can't be used here, because it returns without a value and this function has
        // to return the day.
        EXPECT_TRUE(slot().save());
        return slot().game()->day();
    }

    // The order matters: members are destroyed from last to first, so the slot goes before the
    // journal, the saves folder and the data it was made from.
    DataFolder data_;
    test_support::TempFolder saves_{"harvora-saves"};
    test_support::RecordedMessageBoxes boxes_;
    Journal journal_;
    std::unique_ptr<SaveSlot> slot_;
};

// Reads every field back through the game's own methods, then saves and compares the bytes, so a
// field read and written with the same mistake is still caught by the values expected here.
TEST_F(GameFileTest, ASmallGameWrittenByHandLoadsAndSavesBack) {
    write_file(file(), SmallGame().bytes());
    ASSERT_TRUE(slot().load("adventure"));
    Game& game = *slot().game();
    EXPECT_EQ(game.kind(), "adventure");
    EXPECT_EQ(game.money(), 120);
    EXPECT_EQ(game.money_earned(), 300);
    EXPECT_EQ(game.day(), 3);
    EXPECT_EQ(game.experience(), 150);
    EXPECT_EQ(game.level(), 1);
    EXPECT_EQ(game.skill_points(), 1);
    EXPECT_TRUE(game.town_enabled("location_1"));
    EXPECT_TRUE(game.zeda_enabled("location_1"));
    EXPECT_EQ(game.bug_item_remaining("lost_key"), 2);
    EXPECT_EQ(game.bug_item_total("lost_key"), 5);
    EXPECT_EQ(game.reserved_names(), (std::set<std::string>{"old"}));
    EXPECT_EQ(game.skills().level("trade"), 1);
    EXPECT_TRUE(game.comics_shown());
    EXPECT_EQ(game.marks(), (std::set<std::string>{"met_mayor"})) << "the mark \"debug\" is dropped on load";
    EXPECT_TRUE(game.item_creator().contains("lost_key")) << "quest items of the bug counters";
    ASSERT_NE(game.weapon(), nullptr);
    // Compares addresses, not contents: a weapon loaded as a copy of the inventory's would have
    // equal values and still fail.
    EXPECT_EQ(game.inventory().find(*game.weapon()).get(), game.weapon()) << "the weapon is the inventory's";
    EXPECT_EQ(game.weapon()->cursor(), "sword");
    EXPECT_EQ(game.holder()->game(), &game);
    EXPECT_EQ(game.helper(), nullptr);
    EXPECT_EQ(game.tutorial().queues().at("town_location_1"), (std::list<std::string>{"town_talker"}));

    ASSERT_TRUE(slot().save());
    SmallGame saved;
    saved.marks = {"met_mayor"};
    EXPECT_EQ(read_file(file()), saved.bytes()) << "every field written back as read";
    EXPECT_TRUE(platform::shown_message_boxes().empty());
}

TEST_F(GameFileTest, OlderVersionsLoad) {
    // Version 3 gets the same fields as version 2, because the record writer only asks whether the
    // version is above 0 and above 1.
    const struct {
        std::int32_t version;
        std::int32_t earned;
        std::int32_t total;
    } cases[] = {{0, 120, 0}, {1, 300, 0}, {2, 300, 5}, {3, 300, 5}};  // a later version reads as 2
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        SmallGame old;
        old.version = c.version;
        // As an older version wrote it: without a check beside it or its .bak.
        write_file(file(), old.bytes());
        // The save at the end of each round leaves files beside the game, and from the second
        // round on they would belong to other bytes than those just written by hand.
        std::remove((file() + ".check").c_str());
        std::remove((file() + ".bak.check").c_str());
        ASSERT_TRUE(slot().load("adventure"));
        EXPECT_EQ(slot().game()->money_earned(), c.earned) << "version 0: money earned = money";
        EXPECT_EQ(slot().game()->bug_item_total("lost_key"), c.total) << "before version 2: no totals";
        ASSERT_TRUE(slot().save());
        SmallGame now;
        now.marks = {"met_mayor"};
        // A file of version 0 can't come back as the version 2 default, since the money earned and
        // the totals were never in it. The expected bytes are therefore made from the default by
        // replacing just these two places.
        if (c.version == 0) {
            std::string expected = now.bytes();
            // Written as version 2: money earned is the money, and the totals are empty.
            const std::string earned = Bytes().i32(120).i32(300).str();
            // The money and the money earned lie side by side, so searching for 120 followed by
            // 300 finds the pair, and 120 twice takes its place.
            expected.replace(expected.find(earned), earned.size(), Bytes().i32(120).i32(120).str());
            const std::string total = Bytes().i32(1).text("lost_key").i32(5).byte(0).str();
            // The total of 5 tells this list from the earlier one for the same item, which holds
            // 2. One entry becomes a count of 0, and the last byte of the file stays.
            expected.replace(expected.rfind(total), total.size(), Bytes().i32(0).byte(0).str());
            EXPECT_EQ(read_file(file()), expected);
        }
    }
}

// Each damaged file differs from a sound one in one respect, so a failure points at a single rule
// of the loader. Nothing is ever saved in this folder, so there is no ".bak" to fall back on and
// every load has to fail.
TEST_F(GameFileTest, DamagedSavesAreKeptAsideAndThePlayerIsTold) {
    std::vector<std::size_t> cuts;
    const std::string whole = SmallGame().bytes(&cuts);
    struct Damage {
        std::string what;
        std::string bytes;
    };
    std::vector<Damage> damages;
    // The 21 recorded offsets give 21 files that end exactly between two fields, from the bare
    // header up to the file that lacks only its last byte.
    for (std::size_t cut : cuts) damages.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut)});
    damages.push_back({"cut inside the weapon", whole.substr(0, whole.find("sword") + 2)});
    SmallGame huge;
    // The count promises a million farms, but no farm record follows it.
    huge.farm_count = 1000000;
    damages.push_back({"a huge farm count", huge.bytes()});
    SmallGame slash;
    slash.location = "../location_1";
    damages.push_back({"a location name with '/'", slash.bytes()});
    SmallGame unknown;
    unknown.weapon_class = "class tovek::harvora::Nothing";
    damages.push_back({"an unknown class", unknown.bytes()});
    SmallGame wrong;
    // The weapon's class is one the loader knows, unlike the name in the case before, so this file
    // has to be refused because the object doesn't fit the place of a holder.
    wrong.holder_class = Weapon::stream_name;
    damages.push_back({"a holder of the wrong class", wrong.bytes()});
    SmallGame farms;
    farms.farm_count = 1;
    damages.push_back({"a farm record that is not there", farms.bytes()});
    // A version below 0, which no writer writes, in each record of the small game: where the
    // record's version starts.
    const std::size_t holder_version =
        cuts[2] - Bytes().count_block(3, 0).size() - 4;  // the holder's body is its version alone
    // A lone 1 occurs in many places of the file, so the search takes in the versions, the byte
    // and the name that follow it.
    const std::size_t weapon_version = whole.find(Bytes().i32(1).i32(0).byte(0).text("simple_sword").str());
    // Each cut is the end of one field and so the start of the next: cuts[0] is 21, where the
    // game's version lies. The 18 of the inventory section is 4 bytes of version, 4 of section
    // count, 4 of name length and the 6 letters of "weapon".
    const struct {
        const char* record;
        std::size_t at;
    } versions[] = {
        {"saved game", cuts[0]},      {"game holder", holder_version},
        {"location", cuts[5]},        {"inventory", cuts[6]},
        {"inventory section", cuts[6] + 18},  // after the version, one section and its name "weapon"
        {"weapon", weapon_version},   {"inventory item", weapon_version + 4},
        {"skill table", cuts[14]},    {"skill events", cuts[15]},
        {"tutorial", cuts[17]},
    };
    for (const auto& version : versions) {
        std::string bytes = whole;
        // Four bytes replace four, so everything after them keeps its place and the version is the
        // only thing wrong.
        bytes.replace(version.at, 4, Bytes().i32(-1).str());
        damages.push_back({std::string("version -1 of the ") + version.record, bytes});
    }
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        platform::clear_shown_message_boxes();
        data_.renew_resources();
        write_file(file(), d.bytes);
        // A ".broken" file from the round before would hide a load that failed to move this one
        // aside.
        std::remove((file() + ".broken").c_str());
        EXPECT_FALSE(slot().load("adventure"));
        EXPECT_FALSE(slot().has_game());
        EXPECT_EQ(slot().name(), "");
        EXPECT_FALSE(platform::exists(file())) << "moved aside";
        EXPECT_EQ(read_file(file() + ".broken"), d.bytes) << "kept, never deleted";
        ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
        EXPECT_NE(platform::shown_message_boxes()[0].text.find("adventure.game"), std::string::npos)
            << platform::shown_message_boxes()[0].text;
    }
}

TEST_F(GameFileTest, AFailedSaveKeepsTheOldFileAndTheGame) {
    slot().new_game("adventure");
    ASSERT_TRUE(slot().save());
    const std::string old_bytes = read_file(file());
    slot().game()->add_money(1000);
    {
        // Sixteen bytes can't hold even the 21-byte header, so the save must fail while writing.
        // The limit ends with this block, which lets the save further down succeed.
        test_support::FileSizeLimit limit(16);
        EXPECT_FALSE(slot().save());
    }
    EXPECT_EQ(read_file(file()), old_bytes) << "the old file stays";
    // The 150 the game started with and the 1000 added: the failed save takes nothing back.
    EXPECT_EQ(slot().game()->money(), 1150) << "the game in memory stays usable";
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_NE(platform::shown_message_boxes()[0].text.find("could not be saved"), std::string::npos);
    EXPECT_TRUE(slot().save());
    // The backup is the first save, so the failed attempt in between neither replaced it nor left
    // a partial file in its place.
    EXPECT_EQ(read_file(file() + ".bak"), old_bytes) << "the previous save is kept as .bak";
}

// Every bit of a saved game is covered by its check: a flipped bit that would still read as a
// game is caught, the file is kept aside, the day before comes back from the ".bak" and the
// player is told which day that is.
TEST_F(GameFileTest, AFlippedBitIsCaughtAndTheBackupRestoresTheDayBefore) {
    const std::int32_t day_before = save_a_played_day();
    const std::int32_t money_before = slot().game()->money();
    // The second save moves the first one to ".bak", which is why the backup holds `day_before`
    // and `money_before`.
    slot().game()->start_new_day();
    slot().game()->set_money(651);
    ASSERT_TRUE(slot().save());
    std::string flipped = read_file(file());
    const std::size_t money = flipped.find(Bytes().i32(651).str());
    ASSERT_NE(money, std::string::npos);
    // The lowest byte is stored first, so this changes the last bit of the number: 651 is 0x28B,
    // its low byte 0x8B becomes 0x8A, and 0x28A is 650.
    flipped[money] ^= 0x01;  // 651 reads as 650

    // Without its check (as an older version wrote it) the damage loads as a sound game.
    test_support::TempFolder older("harvora-saves-older");
    write_file(older.file("adventure.game"), flipped);
    // A separate folder with neither a check nor a backup shows that the loader alone can't notice
    // this damage, so it is the check that catches it below.
    SaveSlot unchecked(older.path(), game_world_test::fake_parts(&journal_, data_.common()));
    ASSERT_TRUE(unchecked.load("adventure"));
    EXPECT_EQ(unchecked.game()->money(), 650);

    write_file(file(), flipped);
    SaveSlot next_start(saves_.path(), game_world_test::fake_parts(&journal_, data_.common()));
    ASSERT_TRUE(next_start.exists("adventure"));
    ASSERT_TRUE(next_start.load("adventure"));
    EXPECT_EQ(next_start.game()->day(), day_before);
    EXPECT_EQ(next_start.game()->money(), money_before);
    EXPECT_EQ(read_file(file() + ".broken"), flipped) << "kept aside";
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const std::string told = platform::shown_message_boxes()[0].text;
    EXPECT_NE(told.find("adventure.game.broken\""), std::string::npos) << told;
    EXPECT_NE(told.find("adventure.game.bak\""), std::string::npos) << told;
    EXPECT_NE(told.find("the game of day " + std::to_string(day_before) + " was restored"), std::string::npos) << told;

    // The restored day saves and loads again without a word.
    ASSERT_TRUE(next_start.save());
    // The message about the restored day is still recorded and would make the last expectation
    // fail.
    platform::clear_shown_message_boxes();
    SaveSlot after(saves_.path(), game_world_test::fake_parts(&journal_, data_.common()));
    ASSERT_TRUE(after.load("adventure"));
    EXPECT_EQ(after.game()->day(), day_before);
    EXPECT_TRUE(platform::shown_message_boxes().empty());
}

// A saved game edited by hand, read as it is (its check and its backup's check removed), whose
// version is -1: no writer writes that, so the file is damage, kept aside and told, and the game
// saved before it comes back from the ".bak".
TEST_F(GameFileTest, ANegativeVersionIsDamageAndTheBackupIsRead) {
    const std::int32_t day_before = save_a_played_day();
    // The day goes on before the second save, so the day loaded later tells the backup from the
    // edited file.
    slot().game()->start_new_day();
    ASSERT_TRUE(slot().save());
    std::string edited = read_file(file());
    // The 21 bytes before it are the header, 17 characters and a 4-byte number. Should the header
    // ever change length, the test stops here instead of damaging some other field.
    ASSERT_EQ(edited.substr(21, 4), Bytes().i32(game_record_version).str()) << "the version after the header";
    edited.replace(21, 4, Bytes().i32(-1).str());
    write_file(file(), edited);
    std::remove((file() + ".check").c_str());
    std::remove((file() + ".bak.check").c_str());

    SaveSlot next_start(saves_.path(), game_world_test::fake_parts(&journal_, data_.common()));
    ASSERT_TRUE(next_start.load("adventure"));
    EXPECT_EQ(next_start.game()->day(), day_before);
    EXPECT_EQ(read_file(file() + ".broken"), edited) << "kept aside";
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const std::string told = platform::shown_message_boxes()[0].text;
    EXPECT_NE(told.find("unsupported version -1"), std::string::npos) << told;
    EXPECT_NE(told.find("the game of day " + std::to_string(day_before) + " was restored"), std::string::npos) << told;
}

// A save cut short where the file system has no hard links leaves the old file as ".bak" and
// none under its name: the game is read from the ".bak", and the player told.
TEST_F(GameFileTest, AMissingSaveIsReadFromItsBackup) {
    const std::int32_t day = save_a_played_day();
    std::rename(file().c_str(), (file() + ".bak").c_str());
    // The check has to move along with its file, as the backup is compared with the check that
    // carries its own name.
    std::rename((file() + ".check").c_str(), (file() + ".bak.check").c_str());
    SaveSlot next_start(saves_.path(), game_world_test::fake_parts(&journal_, data_.common()));
    ASSERT_TRUE(next_start.exists("adventure")) << "the new-or-continue question sees the backup";
    ASSERT_TRUE(next_start.load("adventure"));
    EXPECT_EQ(next_start.game()->day(), day);
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_NE(platform::shown_message_boxes()[0].text.find("is missing"), std::string::npos);

    next_start.discard();
    EXPECT_FALSE(next_start.exists("adventure")) << "a discarded game leaves no backup to read";
}

TEST_F(GameFileTest, ASlotWithoutAFolderNeitherLoadsNorSaves) {
    SaveSlot nowhere("", game_world_test::fake_parts(&journal_, data_.common()));
    nowhere.new_game("adventure");
    EXPECT_FALSE(nowhere.save()) << "no folder: nothing is written anywhere";
    // A path put together from no folder, a slash and the file name would lie in the root folder,
    // so that is where a stray save is looked for.
    EXPECT_FALSE(platform::exists("/adventure.game"));
    EXPECT_EQ(platform::shown_message_boxes().size(), 1u) << "the player is told";
    EXPECT_FALSE(nowhere.exists("adventure"));
    EXPECT_FALSE(nowhere.load("adventure"));
}

// Puts something into many parts of the game, so that a part lost on the way shows up either in
// the values or in the bytes.
TEST_F(GameFileTest, ARoundTripKeepsTheStateAndTheBytes) {
    tovek::game_random().seed(11);
    slot().new_game("adventure");
    Game& game = *slot().game();
    game.set_location_name("location_1");
    game.enter_zeda();
    game.enable_zeda("location_1");
    game.add_money(45);
    game.add_experience(120);
    game.enable_bug_item("lost_key", 2);
    game.set_mark("met_mayor");
    game.tutorial().set_hint_position("zeda_location_1", "water", {10, 20});
    game.set_helper(std::make_shared<game_world_test::FakeHelper>(&journal_));
    game.town("location_2");
    game.skills().add("sell_goods", 0.1f);
    ASSERT_TRUE(slot().save());
    // Kept in memory because the second slot saves over the same file.
    const std::string first = read_file(file());

    // The first slot keeps its game, so the loaded one can be compared with the original and not
    // just with numbers written here.
    SaveSlot other(saves_.path(), game_world_test::fake_parts(&journal_, data_.common()));
    journal_.clear();
    ASSERT_TRUE(other.load("adventure"));
    Game& loaded = *other.game();
    EXPECT_EQ(loaded.money(), game.money());
    EXPECT_EQ(loaded.level(), game.level());
    EXPECT_TRUE(loaded.is_in_zeda());
    ASSERT_NE(loaded.helper(), nullptr);
    EXPECT_EQ(static_cast<game_world_test::FakeHelper*>(loaded.helper())->farm, "location_1")
        << "the helper is placed on its farm";
    EXPECT_EQ(loaded.zedas().size(), 1u);
    EXPECT_EQ(loaded.towns().size(), 1u);
    EXPECT_EQ(static_cast<FakeZeda&>(*loaded.zedas().at("location_1")).inventory().count("water", "water"), 4);
    EXPECT_EQ(loaded.tutorial().positions().at("zeda_location_1").at("water"), (tovek::math::Point2I{10, 20}));
    EXPECT_FLOAT_EQ(loaded.skills().value("sell_goods"), game.skills().value("sell_goods"));
    ASSERT_TRUE(other.save());
    EXPECT_EQ(read_file(file()), first) << "save, load, save: the same bytes";
}

TEST_F(GameFileTest, OneSeedGivesTheSameBytesTwice) {
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        // Seeded before the slot and the game are made, so any number drawn while making them is
        // the same in both runs.
        tovek::game_random().seed(5);
        SaveSlot fresh(saves_.file("run" + std::to_string(run)), game_world_test::fake_parts(&journal_, data_.common()));
        fresh.new_game("adventure");
        fresh.game()->set_location_name("location_1");
        // Puts a drawn number into the file itself, so the two runs can only agree if the
        // generator gave the same one.
        fresh.game()->add_money(tovek::game_random().next());
        ASSERT_TRUE(fresh.save());
        runs.push_back(read_file(fresh.file_path("adventure")));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// All fifty rounds use one folder without tidying it, so each child starts among the files the
// kills before it left behind.
TEST_F(GameFileTest, ASaveKilledHalfWayLeavesTheOldOrTheNewGame) {
    slot().new_game("adventure");
    ASSERT_TRUE(slot().save());
    // A generator of its own with a fixed seed gives the same waiting times on each run, though
    // where in a save the kill falls still depends on the system.
    tovek::GameRandom moments(3);
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE(kill);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end, so the child never gets back into the test framework, and only
            // the kill stops it. It changes its own copy of the game; the parent's stays as it
            // was.
            for (std::int32_t money = 0;; ++money) {
                slot().game()->set_money(money);
                slot().save();
            }
        }
        // Waits 5199 microseconds at the most, so that the kills fall at different moments of the
        // saving.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + moments.next() % 5000));
        ::kill(child, SIGKILL);
        // The child has to be gone before the folder is read, or it could still be writing during
        // the load.
        int status = 0;
        ::waitpid(child, &status, 0);
        SaveSlot check(saves_.path(), game_world_test::fake_parts(nullptr, data_.common()));
        EXPECT_TRUE(check.load("adventure"));
        EXPECT_FALSE(platform::exists(file() + ".broken")) << "the file always agrees with its check";
    }
    // Messages shown in a child stay in that child's memory, so these are only the parent's. None
    // at all means that no load had to turn to the backup.
    EXPECT_TRUE(platform::shown_message_boxes().empty());
    // What the kills left behind goes at the next start.
    platform::remove_stale_temporaries(saves_.path());
    std::vector<platform::DirectoryEntry> left;
    ASSERT_TRUE(platform::list_directory(saves_.path() + "/", left));
    for (const platform::DirectoryEntry& entry : left) EXPECT_EQ(entry.name.find(".tmp-"), std::string::npos) << entry.name;
}

}  // namespace
