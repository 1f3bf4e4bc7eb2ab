// The farm's record in the saved game: every version a reader knows, the same bytes after a
// write, a read and a write, the document's obstacles counted once however often a farm is
// saved and loaded, a changed document taking effect, and records the reader refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "game/base/resource_cache.h"
#include "game/world/item_kinds.h"
#include "game/zeda/controller.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tests/game/zeda/bug_test_support.h"

namespace {

using tovek::harvora::Zeda;
using tovek::math::Point2I;

// One field of the record: the version that brought it and its writer.
struct RecordField {
    // A field is left out of records older than this. The list keeps the order of the bytes and
    // not of the versions: the field of version 2 comes last, after those of versions 1, 3 and 4.
    std::int32_t since;
    std::function<void(tovek::io::OStream&)> write;
};

// The record's fields in order, as a writer of the given version lays them out.
std::vector<RecordField> record_fields(Zeda& farm, std::int32_t version) {
    using tovek::io::OStream;
    // A ridge list is its count as a 32-bit number and then the ridges. The installed, waiting and
    // spare lists share this form.
    auto ridges = [](OStream& out, const std::list<std::shared_ptr<tovek::harvora::Ridge>>& list) {
        out << static_cast<std::int32_t>(list.size());
        for (const auto& ridge : list)
            tovek::harvora::write_ridge(out, *ridge);
    };
    return {
        {0, [=](OStream& out) { out << version; }},
        {0, [&](OStream& out) { out << farm.location_name() << farm.day_length() << farm.time_left(); }},
        {0, [](OStream& out) { out << std::int32_t{0} << std::int32_t{0}; }},
        {0, [&](OStream& out) { tovek::harvora::write_way_map(out, farm.way_map()); }},
        {0,
         [&](OStream& out) {
             out << static_cast<std::int32_t>(farm.bouquet_orders().size());
             for (const auto& order : farm.bouquet_orders())
                 tovek::harvora::write_bouquet(out, order);
             // The counter shares a field with the orders, so cutting the record by fields never
             // parts the two.
             out << farm.bouquet_counter();
         }},
        {0, [&](OStream& out) { tovek::harvora::write_bug_arriver(out, farm.bug_arriver()); }},
        {0, [&](OStream& out) { farm.inventory().write(out); }},
        {0, [&](OStream& out) { tovek::harvora::write_controller_list(out, farm.controllers()); }},
        {0,
         [&](OStream& out) {
             out << static_cast<std::int32_t>(farm.flying_products().size());
             for (const auto& flying : farm.flying_products())
                 tovek::harvora::write_flying_product(out, flying);
         }},
        {0, [&](OStream& out) { farm.water_storage().write(out); }},
        {0, [&](OStream& out) { farm.product_storage().write(out); }},
        {0,
         [&](OStream& out) {
             out << static_cast<std::int32_t>(farm.dropped_items().size());
             for (const auto& [occupant, item] : farm.dropped_items()) {
                 // The occupant is the key under which the farm keeps the item, so it goes before
                 // the item and must come back the same after a load.
                 out << occupant;
                 tovek::io::write_shared_ptr(out, item);
             }
         }},
        {0, [&](OStream& out) { tovek::harvora::write_day_weather(out, farm.day_weather()); }},
        {0,
         [&](OStream& out) {
             out << static_cast<std::int32_t>(farm.buyable_vegetations().size());
             for (const auto& name : farm.buyable_vegetations())
                 out << name;
         }},
        {1, [&](OStream& out) { out << farm.can_buy_well(); }},
        {3, [&](OStream& out) { out << farm.buy_water_enabled(); }},
        {4, [&](OStream& out) { out << farm.manual_work_enabled(); }},
        {0, [](OStream& out) { out << false; }},
        {0,
         [&](OStream& out) {
             out << static_cast<std::int32_t>(farm.bugs().size());
             for (const auto& bug : farm.bugs())
                 tovek::harvora::write_bug(out, *bug);
         }},
        {0,
         [&](OStream& out) {
             out << static_cast<std::int32_t>(farm.obstacles().size());
             for (const auto& obstacle : farm.obstacles())
                 tovek::harvora::write_obstacle(out, *obstacle);
         }},
        {0,
         [&](OStream& out) {
             out << static_cast<std::int32_t>(farm.dynamic_obstacles().size());
             for (const auto& [name, obstacle] : farm.dynamic_obstacles()) {
                 // Unlike the plain obstacles above, these carry their name, by which a load can
                 // match them to the document even after a rename.
                 out << name;
                 tovek::harvora::write_obstacle(out, *obstacle);
             }
         }},
        {0, [&](OStream& out) { ridges(out, farm.ridges()); }},
        {0, [&](OStream& out) { ridges(out, farm.uninstalled_ridges()); }},
        {2, [&](OStream& out) { ridges(out, farm.spare_ridges()); }},
    };
}

// The record of the version, cut after its first `fields` fields (all by default).
std::string record_of(Zeda& farm, std::int32_t version, std::size_t fields = 100) {
    // Built from the single writers and not from write_zeda, so comparing the two checks the order
    // and the completeness of the farm's own writer. The default of 100 fields is far above the 24
    // that exist.
    return field_test::written([&](tovek::io::OStream& out) {
        std::size_t written = 0;
        for (const RecordField& field : record_fields(farm, version)) {
            // A skipped field does not count towards `fields`. A version 0 record therefore has 20
            // fields in all, the 24 less those brought by versions 1 to 4.
            if (field.since > version)
                continue;
            // The count is compared before it grows, so `fields` of 0 stops ahead of the version
            // number and gives an empty record.
            if (written++ == fields)
                return;
            field.write(out);
        }
    });
}

std::string written_farm(const Zeda& farm) {
    return field_test::written([&](tovek::io::OStream& out) { tovek::harvora::write_zeda(out, farm); });
}

class ZedaRecordTest : public ::testing::Test {
protected:
    ZedaRecordTest() {
        // A busy farm: two bugs walking, a dropped key, a product in flight, the well placed.
        Zeda& farm = world_.farm();
        farm.start_day();
        world_.game().enable_bug_item("lost_key", 3);
        auto doomed = world_.spawn("snail", {600, 200});
        // The hit kills this snail, which leaves the lost key on the field and two living bugs.
        // The key was enabled before the hit so that the snail could drop it.
        doomed->hit(10.0f);
        world_.spawn("snail", {650, 450});
        world_.spawn("caterpillar", {700, 300});
        for (int i = 0; i < 50; ++i)
            farm.update(0.01f);
        farm.place_dynamic_obstacle("well");
        const auto plant = farm.planted().front();
        auto product = std::make_shared<tovek::harvora::Product>();
        product->set_name("p_romashka_1");
        // Thrown after the ticks above, so that it is still in the air when a test saves the farm.
        // Any update placed after this could let it land, and the flying list would then be empty.
        farm.drop_flying_product(Point2I(400, 300), 300, product, *plant);
    }

    // A farm made for loading, with the record read into it: "" when it read.
    std::string read_into(std::shared_ptr<Zeda>& loaded, const std::string& record) {
        // The farm is made without a location name, because the name comes from the record. The
        // caller gets the farm even when reading fails, so the returned text must be checked
        // before the farm is used.
        loaded = std::make_shared<Zeda>(world_.game());
        return field_test::read_failure(record,
                                        [&](tovek::io::IStream& in) { tovek::harvora::read_zeda(in, *loaded); });
    }

    bug_test::BugWorld world_;
};

TEST_F(ZedaRecordTest, TheWriterLaysOutEveryFieldOfTheNewestVersion) {
    Zeda& farm = world_.farm();
    // These three make sure the lists are not empty. With empty lists the comparison below would
    // pass without covering how bugs, items and flying products are laid out.
    ASSERT_EQ(farm.bugs().size(), 2u);
    ASSERT_EQ(farm.dropped_items().size(), 1u);
    ASSERT_EQ(farm.flying_products().size(), 1u);
    EXPECT_EQ(written_farm(farm), record_of(farm, 4));
}

TEST_F(ZedaRecordTest, WriteReadWriteGivesTheSameBytesAndTheSameFarm) {
    Zeda& farm = world_.farm();
    // A product still in flight lands when read: its record says so from then on.
    std::shared_ptr<Zeda> landed;
    ASSERT_EQ(read_into(landed, written_farm(farm)), "");
    // The comparison starts from the farm that was read once, since the bytes of the original
    // still hold the product in flight and would differ.
    const std::string first = written_farm(*landed);
    std::shared_ptr<Zeda> loaded;
    ASSERT_EQ(read_into(loaded, first), "");
    // Compared inside EXPECT_TRUE, so a failure does not print two long binary records.
    EXPECT_TRUE(written_farm(*loaded) == first) << "write, read, write: the same bytes";
    EXPECT_EQ(loaded->location_name(), "location_1");
    EXPECT_EQ(loaded->way_map(), farm.way_map());
    EXPECT_EQ(loaded->bugs().size(), 2u);
    EXPECT_EQ(loaded->bugs().front()->life(), farm.bugs().front()->life());
    EXPECT_EQ(loaded->bouquet_order_count(), farm.bouquet_order_count()) << "no order is added on load";
    EXPECT_EQ(loaded->obstacles().size(), farm.obstacles().size());
    EXPECT_EQ(loaded->bug_arriver().current_wave(), farm.bug_arriver().current_wave());
    // Taking the first item relies on the key the fixture's dead snail dropped; with no item there
    // would be nothing to dereference.
    const auto& [occupant, item] = *loaded->dropped_items().begin();
    EXPECT_EQ(std::string(item->name()), "lost_key");
    EXPECT_EQ(loaded->dropped_items().begin()->first, farm.dropped_items().begin()->first);
    // The loaded farm lives on: its bugs walk, its day runs.
    for (int i = 0; i < 100; ++i)
        loaded->update(0.01f);
}

TEST_F(ZedaRecordTest, ManySavesAndLoadsCountTheDocumentsObstaclesOnce) {
    std::shared_ptr<Zeda> farm = std::static_pointer_cast<Zeda>(world_.game().current_zeda());
    // Copied before the first save, so every cycle is measured against the untouched farm and not
    // against the one before it.
    const auto counters = farm->way_map().counters();
    const std::size_t obstacles = farm->obstacles().size();
    for (int cycle = 0; cycle < 4; ++cycle) {
        std::shared_ptr<Zeda> loaded;
        ASSERT_EQ(read_into(loaded, written_farm(*farm)), "") << cycle;
        EXPECT_EQ(loaded->way_map().counters(), counters) << cycle;
        EXPECT_EQ(loaded->obstacles().size(), obstacles) << cycle;
        // The next cycle saves the farm just loaded. An obstacle counted twice on load would
        // therefore add up from cycle to cycle and show at the first one.
        farm = loaded;
    }
    EXPECT_EQ(farm->obstacles().front()->image_name(), "rock");
}

TEST_F(ZedaRecordTest, EveryOlderVersionReadsWithTheDefaultsOfWhatItLacks) {
    Zeda& farm = world_.farm();
    // All three default to true when a record lacks them. Set to false here, a true after loading
    // can only come from the default and a false only from the record.
    farm.set_can_buy_well(false);
    farm.set_buy_water_enabled(false);
    farm.set_manual_work_enabled(false);
    const std::string newest = written_farm(farm);
    struct Case {
        std::int32_t version;
        bool can_buy_well;
        bool buy_water;
        bool manual_work;
    };
    // Each row follows the versions that brought the fields: 1 the well's sale, 3 the water's
    // sale, 4 manual work. Version 2 brought only the spare ridges, so its row equals that of
    // version 1.
    const Case cases[] = {{0, true, true, true},
                          {1, false, true, true},
                          {2, false, true, true},
                          {3, false, false, true},
                          {4, false, false, false}};
    for (const Case& c : cases) {
        std::shared_ptr<Zeda> loaded;
        ASSERT_EQ(read_into(loaded, record_of(farm, c.version)), "") << c.version;
        EXPECT_EQ(loaded->can_buy_well(), c.can_buy_well) << c.version;
        EXPECT_EQ(loaded->buy_water_enabled(), c.buy_water) << c.version;
        EXPECT_EQ(loaded->manual_work_enabled(), c.manual_work) << c.version;
        // This farm has no spare ridges, so the list is empty both where the record holds it and
        // where it lacks it.
        EXPECT_TRUE(loaded->spare_ridges().empty()) << c.version;
        // The first four bytes are the version number. An old record is thus saved back in the
        // newest form.
        EXPECT_EQ(written_farm(*loaded).substr(0, 4), newest.substr(0, 4)) << "written as version 4";
    }
}

// The records of every version read; with HARVORA_WRITE_ZEDA_SEEDS naming a folder they are
// also written there, as the fuzz target's seeds.
TEST_F(ZedaRecordTest, RecordsOfEveryVersionReadAsFuzzSeeds) {
    Zeda& farm = world_.farm();
    // Of four ridges two are installed and one waits, which leaves one spare, so records from
    // version 2 on carry a spare list with something in it.
    farm.set_ridges(2, 1);
    // Null when the variable is not set; the records are then read and nothing is written.
    const char* folder = std::getenv("HARVORA_WRITE_ZEDA_SEEDS");
    for (std::int32_t version = 0; version <= Zeda::record_version; ++version) {
        const std::string record = record_of(farm, version);
        std::shared_ptr<Zeda> loaded;
        EXPECT_EQ(read_into(loaded, record), "") << version;
        if (folder) {
            // The folder must exist already, as opening a file does not make one. Binary mode
            // keeps the bytes from being changed as line ends on platforms that do so.
            std::ofstream seed(std::string(folder) + "/version_" + std::to_string(version), std::ios::binary);
            seed << record;
        }
    }
}

TEST_F(ZedaRecordTest, SpareRidgesComeBackFromVersionTwo) {
    Zeda& farm = world_.farm();
    farm.set_ridges(1, 1);
    // Four ridges exist; one installed and one waiting leave two spare. The counts after loading
    // must split the same way.
    ASSERT_EQ(farm.spare_ridges().size(), 2u);
    std::shared_ptr<Zeda> loaded;
    ASSERT_EQ(read_into(loaded, written_farm(farm)), "");
    EXPECT_EQ(loaded->spare_ridges().size(), 2u);
    EXPECT_EQ(loaded->installed_ridge_count(), 1);
    EXPECT_EQ(loaded->uninstalled_ridges().size(), 1u);
}

TEST_F(ZedaRecordTest, ARecordCutAtAnyFieldIsRefused) {
    Zeda& farm = world_.farm();
    const std::size_t fields = record_fields(farm, 4).size();
    // A cut of 0 gives an empty record, and a cut of 23 lacks only the spare ridges, the last of
    // the 24 fields.
    for (std::size_t cut = 0; cut < fields; ++cut) {
        std::shared_ptr<Zeda> loaded;
        EXPECT_NE(read_into(loaded, record_of(farm, 4, cut)), "") << "cut after " << cut << " fields";
    }
    const std::string whole = written_farm(farm);
    // Cuts by single bytes go over the last 40 bytes, so the record also ends inside a value and
    // not just between fields. The record must be at least 40 bytes long, or the unsigned
    // subtraction would wrap.
    for (std::size_t cut = whole.size() - 40; cut < whole.size(); ++cut) {
        std::shared_ptr<Zeda> loaded;
        EXPECT_NE(read_into(loaded, whole.substr(0, cut)), "") << cut;
    }
}

// A record of a later version is read as the newest the reader knows; the farm writes that one.
TEST_F(ZedaRecordTest, ALaterVersionIsReadAsVersionFour) {
    Zeda& farm = world_.farm();
    // Read once, so that a product in flight has landed in the bytes.
    std::shared_ptr<Zeda> landed;
    ASSERT_EQ(read_into(landed, written_farm(farm)), "");
    const std::string whole = written_farm(*landed);
    // One version just past the newest and one far past it, so there is no upper bound that only
    // the next version would meet.
    for (const std::int32_t version : {5, 1000}) {
        SCOPED_TRACE(version);
        std::shared_ptr<Zeda> loaded;
        // Only the four bytes of the version change; the rest is a plain version 4 record.
        // Equality with `whole` afterwards also shows that 4 is written back in their place.
        const std::string later = field_test::Bytes().i32(version).text() + whole.substr(4);
        ASSERT_EQ(read_into(loaded, later), "");
        EXPECT_EQ(written_farm(*loaded), whole);
    }
}

TEST_F(ZedaRecordTest, RecordsTheReaderCannotTrustAreRefusedWithTheirProblem) {
    Zeda& farm = world_.farm();
    const std::string whole = written_farm(farm);
    // The 26 bytes skipped are the version (4), the name's length (4), "location_1" (10), the
    // day's length (4) and the time left (4). A saved farm with a name of another length would
    // need another offset.
    const auto with_head = [&](const field_test::Bytes& head) {
        // The record after its first three fields, behind another head.
        return head.text() + whole.substr(4 + 4 + 10 + 4 + 4);
    };
    struct Case {
        const char* what;
        std::string record;
        const char* message;
    };
    // Two records stop at the name, since the reader refuses them there: an empty name, and a
    // length of 100000 with no text behind it. The last one writes 17 fields, up to manual work,
    // and then a 1 where the plain record has false, which announces a well that never follows.
    const Case cases[] = {
        {"a path for a name", with_head(field_test::Bytes().i32(4).str("../x_1____").f32(60).f32(10)),
         "not a valid location name"},
        {"no name", field_test::Bytes().i32(4).str(""), "not a valid location name"},
        {"an endless day", with_head(field_test::Bytes().i32(4).str("location_1").f32(INFINITY).f32(10)), "not finite"},
        {"a long name", field_test::Bytes().i32(4).i32(100000), "invalid count"},
        {"a well cut short", record_of(farm, 4, 17) + std::string(1, '\1'), "well"},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Zeda> loaded;
        const std::string failure = read_into(loaded, c.record);
        EXPECT_TRUE(field_test::contains(failure, c.message)) << c.what << ": " << failure;
    }
}

// Values the farm's own play never gives, read as they stand and saved back the same: a bug's
// life below 0, a box or barrel limit below 0.
TEST_F(ZedaRecordTest, NegativeLivesAndLimitsLoadAndSaveAsTheyAre) {
    // The places of the storages' and the bugs' fields in the newest record.
    constexpr std::size_t water_storage_field = 9;
    // These are positions in the list of record_fields, counted from 0 with the version first. A
    // field put in ahead of them shifts them, and the cases below would then overwrite the wrong
    // one.
    constexpr std::size_t product_storage_field = 10;
    constexpr std::size_t bugs_field = 18;
    std::shared_ptr<Zeda> landed;
    ASSERT_EQ(read_into(landed, written_farm(world_.farm())), "");
    Zeda& farm = *landed;
    ASSERT_FALSE(farm.bugs().empty());
    // Gives a writer for a storage's field in which only the limit is made up; the other values
    // come from the farm. The writer keeps a reference to the storage, so the landed farm must
    // outlive it, as it does here.
    const auto storage = [](const tovek::harvora::LevelStorage& levels, std::int32_t limit) {
        return [&levels, limit](tovek::io::OStream& out) {
            out << std::int32_t{2} << static_cast<std::int32_t>(levels.count() - 1) << levels.fill() << limit;
        };
    };
    struct Case {
        const char* what;
        std::size_t field;
        std::function<void(tovek::io::OStream&)> write;
        std::function<void(const Zeda&)> check;
    };
    const Case cases[] = {
        {"a bug's life below 0", bugs_field,
         [&](tovek::io::OStream& out) {
             out << static_cast<std::int32_t>(farm.bugs().size());
             for (const auto& bug : farm.bugs()) {
                 // A bug is written out by hand here because write_bug would take the life from
                 // the bug itself. The first bug gets -2.5 and the others keep their own life.
                 out << std::int32_t{0} << bug->name() << (bug == farm.bugs().front() ? -2.5f : bug->life());
                 tovek::harvora::write_bug_mover(out, bug->mover());
             }
         },
         [](const Zeda& loaded) { EXPECT_EQ(loaded.bugs().front()->life(), -2.5f); }},
        {"a barrel limit below 0", water_storage_field, storage(farm.water_storage(), -7),
         [](const Zeda& loaded) { EXPECT_EQ(loaded.water_storage().limit(), -7); }},
        {"a box limit below 0", product_storage_field, storage(farm.product_storage(), -1),
         [](const Zeda& loaded) { EXPECT_EQ(loaded.product_storage().limit(), -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = field_test::written([&](tovek::io::OStream& out) {
            // Every field except the chosen one comes from the farm, so a difference after loading
            // can only stem from the odd value.
            const std::vector<RecordField> fields = record_fields(farm, Zeda::record_version);
            for (std::size_t i = 0; i < fields.size(); ++i)
                (i == c.field ? c.write : fields[i].write)(out);
        });
        std::shared_ptr<Zeda> loaded;
        ASSERT_EQ(read_into(loaded, record), "");
        c.check(*loaded);
        // If the reader raised the value to 0 or to some limit, the bytes saved back would differ.
        EXPECT_TRUE(written_farm(*loaded) == record) << "saved back as read";
        // A further second of play, to show that the farm keeps running with such a value.
        for (int i = 0; i < 100; ++i)
            loaded->update(0.01f);
    }
}

TEST_F(ZedaRecordTest, AChangedDocumentTakesEffectOnLoad) {
    Zeda& farm = world_.farm();
    const std::string saved = written_farm(farm);
    // The rock moved, the well moved and is now "spring", the pail (not placed) is now "bucket",
    // the day is shorter than what is left of it.
    std::string document = farm_test::location_1_xml;
    // If the text is not found, replace throws, so a change to the shared document cannot silently
    // turn a case into one that changes nothing.
    const auto replace = [&](const std::string& from, const std::string& to) {
        document.replace(document.find(from), from.size(), to);
    };
    replace("<zeda time=\"60\">", "<zeda time=\"5\">");
    replace("position=\"100 100\" dimensions=\"50 30\"", "position=\"100 150\" dimensions=\"50 30\"");
    replace("<dynamic_obstacle name=\"well\" position=\"300 50\"",
            "<dynamic_obstacle name=\"well\" removed=\"spring\" position=\"500 50\"");
    replace("<dynamic_obstacle name=\"pail\"", "<dynamic_obstacle name=\"pail\" removed=\"bucket\"");
    // The record was saved before this, so the load below meets an old record and a new document.
    // The resources are renewed after the write and before the farm is made, so that the farm sees
    // the new text.
    world_.world().data().write("xml/locations/location_1.xml", document);
    world_.world().data().renew_resources();

    std::shared_ptr<Zeda> loaded;
    ASSERT_EQ(read_into(loaded, saved), "");
    // The document now gives 5, less than the saved time left. The day's length must not be below
    // that time, so it takes the time left.
    EXPECT_FLOAT_EQ(loaded->day_length(), farm.time_left()) << "raised to the time left";
    const auto& map = loaded->way_map();
    // The rock was 30 high from y 100 and now starts at y 150. The two places do not overlap, so
    // the old one must be free and the new one blocked.
    EXPECT_TRUE(map.is_passable(map.node_at(Point2I(100, 100))));
    EXPECT_FALSE(map.is_passable(map.node_at(Point2I(100, 150))));
    EXPECT_TRUE(map.is_passable(map.node_at(Point2I(325, 65)))) << "the well left its old place";
    // The middle of the well's new place, 25 in and 25 down from (500, 50).
    EXPECT_FALSE(map.is_passable(map.node_at(Point2I(525, 75))));
    EXPECT_EQ(loaded->dynamic_obstacles().count("well"), 0u);
    ASSERT_EQ(loaded->dynamic_obstacles().count("spring"), 1u) << "a placed obstacle lives under its new name";
    // Taken off and placed again in the document's order: now before the first box, which was
    // placed before it when the farm was new.
    const auto& placed = loaded->obstacles();
    const auto spring = std::find(placed.begin(), placed.end(), loaded->dynamic_obstacles().at("spring"));
    const auto box = std::find(placed.begin(), placed.end(), loaded->dynamic_obstacles().at("box_1"));
    // Both must be found first, since the distance to the end would pass for a place in the order.
    ASSERT_NE(spring, placed.end());
    ASSERT_NE(box, placed.end());
    EXPECT_LT(std::distance(placed.begin(), spring), std::distance(placed.begin(), box));
    EXPECT_EQ(loaded->dynamic_obstacles().count("pail"), 0u);
    EXPECT_EQ(loaded->dynamic_obstacles().count("bucket"), 0u) << "an unplaced obstacle is kept under neither name";
    loaded->place_dynamic_obstacle("bucket");
    EXPECT_TRUE(map.is_passable(map.node_at(Point2I(375, 90))));
}

}  // namespace
