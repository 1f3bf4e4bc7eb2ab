// High-score tables: the file byte for byte, the ranking, flagged rows, the cut to 10, the
// defaults of the language, and damaged files kept aside before the defaults are written.
#include "game/base/high_scores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/base/data_paths.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::harvora;
using game_app_test::int32;
using game_app_test::stream_header;
using game_app_test::text;

using Rows = std::vector<HighScoreEntry>;

// The expected layout of one row: a zero int32, the name, days, money, then a single flag byte.
// The tests that cut or flip bytes near the end of a table count back through this order.
std::string row_bytes(const HighScoreEntry& e) {
    return int32(0) + text(e.name) + int32(e.days) + int32(e.money) + std::string(1, e.flag ? '\1' : '\0');
}
// Builds the expected file without going through HighScoreTable, so reading and writing cannot
// drift together unnoticed. Rows keep the order given and are neither sorted nor cut.
std::string table_bytes(const Rows& rows) {
    std::string bytes = stream_header() + int32(static_cast<std::int32_t>(rows.size()));
    for (const auto& row : rows) bytes += row_bytes(row);
    return bytes;
}

// A data folder (the working folder) with default scores, and a per-user root.
class HighScoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_.write("xml/language_id.xml", "<language lang=\"en\"/>");
        ASSERT_TRUE(platform::set_current_directory(data_.path()));
        platform::forget_resolved_paths();
    }
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { platform::set_current_directory(working_folder_); }
    // Gives default rows to "adventure" alone, and must run before load(). An empty string leaves
    // the node without rows, so the table starts empty.
    void defaults(const std::string& rows) {
        data_.write("xml/en/default_scores_en.xml", "<root><scores><adventure>" + rows + "</adventure></scores></root>");
        platform::forget_resolved_paths();
    }
    // Makes a new table on each call, so a second load shows what lies on the disk and not what an
    // earlier table holds in memory.
    HighScoreTable load(const std::string& name = "adventure") {
        HighScoreTable table(paths_);
        table.load(name);
        return table;
    }
    std::string scores() const { return root_.read("profiles/adventure.hs"); }

    test_support::TempFolder data_{"harvora-scores-data"};
    test_support::TempFolder root_{"harvora-scores"};
    // The lambda holds its own copy of the path. root_ must stay declared above, since it is read
    // while this member is built.
    DataPaths paths_{[root = root_.path()] { return root; }};
    // Set during construction, before SetUp changes the directory, so it names the folder to go
    // back to.
    std::string working_folder_ = platform::current_directory();
    test_support::RecordedMessageBoxes boxes_;
};

TEST_F(HighScoresTest, TheFileIsReadAsStoredAndWrittenByteForByte) {
    // Unsorted and more than 10 rows: shown as stored until the next insertion.
    Rows stored;
    // Days fall from 20 (p0) to 9 (p11), the reverse of the ranking, and p3 alone is flagged:
    // sorting, cutting or losing the flag on load would each show.
    for (int i = 0; i < 12; ++i) stored.push_back({std::string(1, 'p').append(std::to_string(i)), 20 - i, 10 * i, i == 3});
    root_.write("profiles/adventure.hs", table_bytes(stored));
    HighScoreTable table = load();
    EXPECT_EQ(table.entries(), stored);
    EXPECT_EQ(table.size(), 12);
    ASSERT_TRUE(table.save());
    EXPECT_EQ(scores(), table_bytes(stored));

    // The marker -2 announces the real count. Written by hand, as an older version would:
    // without a check beside it or its .bak.
    root_.write("profiles/adventure.hs", stream_header() + int32(-2) + int32(1) + row_bytes({"Ann", 5, 10, false}));
    // The save above left a check made for the twelve-row file; beside these other bytes it would
    // call them damaged.
    std::filesystem::remove(root_.file("profiles/adventure.hs.check"));
    std::filesystem::remove(root_.file("profiles/adventure.hs.bak.check"));
    EXPECT_EQ(load().entries(), (Rows{{"Ann", 5, 10, false}}));
}

TEST_F(HighScoresTest, RowsAreRankedByDaysThenMoney) {
    defaults("");
    HighScoreTable table = load();
    // Fewer days rank first, and for equal days more money does. So b goes ahead of a (300 over
    // 100) and c ahead of both (4 days under 5); d equals b, now at index 1, and lands at 2, still
    // before a.
    EXPECT_EQ(table.insert({"a", 5, 100, false}), 0);
    EXPECT_EQ(table.insert({"b", 5, 300, false}), 0);
    EXPECT_EQ(table.insert({"c", 4, 50, false}), 0);
    EXPECT_EQ(table.insert({"d", 5, 300, false}), 2) << "after the row it ties";
    EXPECT_EQ(table.entries(), (Rows{{"c", 4, 50, false}, {"b", 5, 300, false}, {"d", 5, 300, false}, {"a", 5, 100, false}}));
    EXPECT_EQ(scores(), table_bytes(table.entries())) << "saved on every insertion";
}

TEST_F(HighScoresTest, TheTableKeepsTenRowsAndAnEntryBelowThemStillSaves) {
    defaults("");
    HighScoreTable table = load();
    for (int i = 0; i < 10; ++i) table.insert({std::string(1, 'p').append(std::to_string(i)), 10 + i, 0, false});
    const Rows ten = table.entries();
    // With the file gone, its return can only come from the next insertion, even though that one
    // leaves the rows unchanged.
    std::filesystem::remove(root_.file("profiles/adventure.hs"));
    EXPECT_EQ(table.insert({"late", 30, 0, false}), -1);
    EXPECT_EQ(table.entries(), ten);
    EXPECT_EQ(scores(), table_bytes(ten)) << "written all the same";
    // The rows run from p0 (10 days) to p9 (19 days). One day takes index 0, p9 becomes eleventh
    // and drops out, and p8 ends at index 9.
    EXPECT_EQ(table.insert({"fast", 1, 0, false}), 0);
    EXPECT_EQ(table.size(), 10);
    EXPECT_EQ(table.entry(9).name, "p8") << "the former tenth row is gone";
}

TEST_F(HighScoresTest, AFlaggedRowGivesWayToTheNextEntryOfItsName) {
    // Eleven rows as stored: the flagged row of Ann and ten better rows.
    Rows stored = {{"Ann", 3, 10, true}};
    for (int i = 0; i < 10; ++i) stored.push_back({std::string(1, 'p').append(std::to_string(i)), 10, 0, false});
    root_.write("profiles/adventure.hs", table_bytes(stored));
    HighScoreTable table = load();
    // Dropping the flagged Ann leaves ten rows of 10 days; the new Ann with 50 days ranks eleventh
    // and is cut, hence -1 with ten rows left.
    EXPECT_EQ(table.insert({"Ann", 50, 0, false}), -1) << "the new row does not make the table";
    EXPECT_EQ(table.size(), 10);
    EXPECT_EQ(table.entry(0).name, "p0") << "the flagged row of that name went anyway";

    EXPECT_EQ(table.insert({"Bo", 2, 0, true}), 0);
    // The flagged Bo goes first, leaving nine rows, and the new one makes ten again: Bo and p0 to
    // p8.
    EXPECT_EQ(table.insert({"Bo", 1, 5, false}), 0);
    EXPECT_EQ(table.entry(0), (HighScoreEntry{"Bo", 1, 5, false}));
    EXPECT_EQ(table.entry(1).name, "p0") << "the flagged Bo is gone";
    EXPECT_EQ(table.size(), 10);
}

TEST_F(HighScoresTest, WithoutAFileTheDefaultsAreRankedCutAndSaved) {
    std::string rows;
    for (int i = 0; i < 12; ++i)
        rows += "<e name=\"d" + std::to_string(i) + "\" days=\"" + std::to_string(30 - i) + "\" money=\"" +
                std::to_string(i) + "\"/>";
    // One row lacks its days and the other its name. The nameless one, with 1 day, would rank
    // first if it were taken, so d11 at index 0 shows that it is skipped.
    defaults(rows + "<e name=\"no days\" money=\"5\"/><e days=\"1\" money=\"1\"/>");
    HighScoreTable table = load();
    ASSERT_EQ(table.size(), 10);
    EXPECT_EQ(table.entry(0), (HighScoreEntry{"d11", 19, 11, false}));
    // Days run from 30 (d0) down to 19 (d11), so the ten best are d11 to d2, and d1 and d0 are
    // cut.
    EXPECT_EQ(table.entry(9), (HighScoreEntry{"d2", 28, 2, false}));
    EXPECT_EQ(scores(), table_bytes(table.entries()));
    EXPECT_TRUE(platform::shown_message_boxes().empty()) << "a missing file is no damage";

    HighScoreTable other = load("survival");
    EXPECT_EQ(other.size(), 0) << "no default node";
}

TEST_F(HighScoresTest, ADamagedFileIsKeptAsideBeforeTheDefaultsAreWritten) {
    defaults("<e name=\"Al\" days=\"7\" money=\"50\"/>");
    const std::string whole = table_bytes({{"Ann", 5, 10, false}, {"Bo", 6, 10, false}});
    // In turn: a last row two bytes short, a huge row count with no rows behind it, a negative
    // count other than the marker -2, a name length of 1000 with one byte following, and bytes
    // without a stream header.
    const std::string damaged[] = {
        whole.substr(0, whole.size() - 2),
        stream_header() + int32(0x40000000),
        stream_header() + int32(-7),
        stream_header() + int32(1) + int32(0) + int32(1000) + "x",
        "not a stream at all",
    };
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(i);
        // Clears the box of the round before, so that the count of one below belongs to this file.
        platform::clear_shown_message_boxes();
        root_.write("profiles/adventure.hs", damaged[i]);
        HighScoreTable table = load();
        EXPECT_EQ(table.entries(), (Rows{{"Al", 7, 50, false}}));
        // The first copy has no number and later ones count from 2: i = 1 gives ".broken.2" and i
        // = 4 gives ".broken.5".
        const std::string kept = i == 0 ? "profiles/adventure.hs.broken"
                                        : "profiles/adventure.hs.broken." + std::to_string(i + 1);
        EXPECT_EQ(root_.read(kept), damaged[i]) << "every damaged copy is kept";
        EXPECT_EQ(scores(), table_bytes(table.entries()));
        EXPECT_EQ(platform::shown_message_boxes().size(), 1u);
    }
}

// A table whose stream header is damaged reads from its first byte, where a zero row count
// says "no rows": zeros with rows behind them are damage, told and kept aside, as is a file of
// zeros; a flipped bit in a table written with its check is caught by the check, and the
// table's backup is read in its place.
TEST_F(HighScoresTest, AZeroedOrFlippedTableIsToldAndKeptAside) {
    defaults("<e name=\"Al\" days=\"7\" money=\"50\"/>");
    const std::string whole = table_bytes({{"Ann", 5, 10, false}, {"Bo", 6, 10, false}});
    const std::string zeroed[] = {
        std::string(whole.size(), '\0'),
        std::string(8, '\0') + whole.substr(8),
    };
    for (const std::string& bytes : zeroed) {
        platform::clear_shown_message_boxes();
        root_.write("profiles/adventure.hs", bytes);
        // The check saved in the round before would give the zeros away by itself; without it, the
        // reader has to recognise them from the contents.
        std::filesystem::remove(root_.file("profiles/adventure.hs.check"));
        EXPECT_EQ(load().entries(), (Rows{{"Al", 7, 50, false}}));
        ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
        // This text is also the start of "adventure.hs.broken.2", so it matches in both rounds;
        // the reads after the loop tell the two copies apart.
        EXPECT_NE(platform::shown_message_boxes()[0].text.find("adventure.hs.broken"), std::string::npos);
    }
    EXPECT_EQ(root_.read("profiles/adventure.hs.broken"), zeroed[0]);
    EXPECT_EQ(root_.read("profiles/adventure.hs.broken.2"), zeroed[1]);

    HighScoreTable table = load();
    // Each insertion saves. This one writes Ann and Al, and the next writes Bo, Ann and Al, which
    // makes the file with Ann and Al the backup.
    table.insert({"Ann", 5, 10, false});
    table.insert({"Bo", 4, 10, false});
    std::string flipped = scores();
    // Al ranks last with 7 days. The final byte is his flag and the four before it his money,
    // lowest byte first, so size - 5 is the low byte: 0x32 ^ 0x02 = 0x30. The row stays well
    // formed, so only the check can catch it.
    flipped[flipped.size() - 5] ^= 0x02;  // Al's money: 50 reads as 48
    root_.write("profiles/adventure.hs", flipped);
    platform::clear_shown_message_boxes();
    EXPECT_EQ(load().entries(), (Rows{{"Ann", 5, 10, false}, {"Al", 7, 50, false}})) << "the table before Bo";
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_NE(platform::shown_message_boxes()[0].text.find("adventure.hs.bak"), std::string::npos);
    EXPECT_EQ(root_.read("profiles/adventure.hs.broken.3"), flipped);
}

TEST_F(HighScoresTest, AFailedSaveKeepsTheOldFile) {
    defaults("");
    HighScoreTable table = load();
    table.insert({"Ann", 5, 10, false});
    const std::string saved = scores();
    {
        // Holds for this block only, and 8 bytes are too few for any table with a row.
        test_support::FileSizeLimit full_disk(8);
        // The result is the rank, not the outcome of the write: it is 0 although nothing reached
        // the disk. Only save() reports the failure.
        EXPECT_EQ(table.insert({"Bo", 4, 10, false}), 0);
        EXPECT_FALSE(table.save());
    }
    EXPECT_EQ(scores(), saved);
    EXPECT_EQ(table.size(), 2) << "the table itself changed";
}

TEST_F(HighScoresTest, TablesAreLoadedOnceAndSavedWhenReleased) {
    defaults("<e name=\"Al\" days=\"7\" money=\"50\"/>");
    HighScoreTables tables(paths_);
    HighScoreTable& adventure = tables.high_score_table("adventure");
    // The same address means that the second request gave the table already loaded, not another
    // copy whose save could overwrite the first.
    EXPECT_EQ(&tables.high_score_table("adventure"), &adventure);
    EXPECT_EQ(tables.size(), 1u);
    std::filesystem::remove(root_.file("profiles/adventure.hs"));
    // Releasing empties the collection, so the reference taken above is not used after this call,
    // and the expected rows below are spelled out.
    EXPECT_TRUE(tables.save_and_release());
    EXPECT_EQ(tables.size(), 0u);
    EXPECT_EQ(scores(), table_bytes({{"Al", 7, 50, false}}));
}

}  // namespace
