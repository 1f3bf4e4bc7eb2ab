// The filter file language: each case reads a filter text into fresh level records, closed
// the way the program's entry closes them, and asks what each channel then lets through.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/log_filter.h"
#include "foundation/log_levels.h"

namespace {

using tovek::log_error;
using tovek::log_info;
using tovek::log_warning;
using tovek::LogLevelTable;

// A channel's test: nullptr names the unnamed default channels (no entry of their own).
struct Query {
    // Resolved after the whole text has been read. Any other name must have an entry: find_levels
    // gives nullptr for a missing one, and the query would then silently test the default record.
    const char* channel;
    int kind;
    int level;
    bool allowed;
};

struct FilterCase {
    const char* label;
    const char* text;
    std::vector<Query> queries;
};

// Lets gtest print a failing parameter as its label instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const FilterCase& c) { return out << c.label; }

// Records as they are when the filter file is read: the named channels made their entries
// during static initialisation, then the entry closed the global and default records.
void prepare(LogLevelTable& table) {
    // These entries must be made before the default record is closed. A new entry copies the
    // default record as it stands, so here both channels start with limits of INT_MAX and are held
    // back by the closed global record alone. Made after the closing, they would start shut, and
    // "[!] +*" would not open them.
    table.find_or_create_levels("tovek.io");
    table.find_or_create_levels("exception");
    // Lowering at a level shuts that level and those above it, so the limit becomes the level less
    // one: -INT_MAX - 1 is INT_MIN, the lowest limit an int can hold.
    table.global_levels().lower_levels(tovek::all_log_kinds, -INT_MAX);
    table.default_levels().lower_levels(tovek::all_log_kinds, -INT_MAX);
}

bool channel_allows(LogLevelTable& table, const char* channel, int kind, int level) {
    // A level passes when both the global record and the channel's own record let it through; a
    // null record stands for the default one.
    return table.allows(channel ? table.find_levels(channel) : nullptr, kind, level);
}

class LogFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LogFilterTest, ChannelsLogWhatTheFilterOpens) {
    const FilterCase& c = GetParam();
    LogLevelTable table;
    prepare(table);
    std::istringstream in(c.text);
    // The text is read to its end before a query runs, so a query sees the sum of all sections,
    // not the state after one of them.
    tovek::apply_log_filter(in, table);
    for (const Query& q : c.queries) {
        EXPECT_EQ(channel_allows(table, q.channel, q.kind, q.level), q.allowed)
            << "channel " << (q.channel ? q.channel : "(default)") << " kind " << q.kind << " level " << q.level;
    }
}

// Named channels start open and the default record starts shut, which decides what a case can
// show. In "[!] +* [tovek.io] e-4" the error limit drops from INT_MAX to 3, so 3 passes and 4 does
// not, while warnings keep INT_MAX. With e=3 nothing changes, as INT_MAX is already higher. In
// "[*] e w=3" the w replaces the e, so the default record opens for warnings up to 3 and errors
// stay shut. A huge negative level ends like -*, with -1 as the highest level let through.
const FilterCase filter_cases[] = {
    {"no filter", "", {{"tovek.io", log_error, 0, false}, {nullptr, log_info, 0, false}, {nullptr, log_error, -5, false}}},
    {"global only opens named channels",
     "[!] +*",
     {{"tovek.io", log_error, 1000, true}, {"exception", log_info, INT_MAX, true}, {nullptr, log_error, 0, false}}},
    {"global and default open everything", "[!]\n+*\n[*]\n+*",
     {{nullptr, log_info, 1000, true}, {"tovek.io", log_warning, 0, true}}},
    {"star alone is +*", "[!] * [*] *", {{nullptr, log_warning, INT_MAX, true}}},
    {"minus shuts a level and above", "[!] +* [tovek.io] e-4",
     {{"tovek.io", log_error, 3, true}, {"tovek.io", log_error, 4, false}, {"tovek.io", log_warning, 1000, true},
      {"tovek.io", log_info, 1000, true}}},
    {"equals only raises", "[!] +* [tovek.io] e=3", {{"tovek.io", log_error, 1000, true}}},
    {"default section overwrites earlier channel settings", "[!] +* [exception] e-2 [*] +*",
     {{"exception", log_error, 5, true}}},
    {"the selector just before the level counts", "[!] +* [*] e w=3",
     {{nullptr, log_warning, 3, true}, {nullptr, log_warning, 4, false}, {nullptr, log_error, 0, false},
      {"tovek.io", log_error, 0, false}, {"tovek.io", log_warning, 3, true}}},
    {"w selects only warnings", "[!] +* [*] i-1 w=0",
     {{nullptr, log_warning, 0, true}, {nullptr, log_warning, 1, false}, {nullptr, log_info, 0, false},
      {nullptr, log_error, 0, false}}},
    {"=0 and -0 give exactly 0", "[!] +* [tovek.io] =0 [exception] -0",
     {{"tovek.io", log_info, 0, true}, {"tovek.io", log_info, 1, false}, {"exception", log_error, 0, true},
      {"exception", log_error, 1, false}}},
    {"equals before a letter is 0", "[!] +* [tovek.io] =x",
     {{"tovek.io", log_error, 0, true}, {"tovek.io", log_error, 1, false}}},
    {"plus before a letter is +*", "[!] +x", {{"tovek.io", log_error, INT_MAX, true}}},
    {"minus star shuts level 0", "[!] +* [tovek.io] -*",
     {{"tovek.io", log_error, 0, false}, {"tovek.io", log_error, -1, true}}},
    {"levels before any section change no channel", "-5 [!] +*", {{"tovek.io", log_error, 100, true}}},
    {"comments are ignored and are no previous token", "[!] +* ; [*] +*\n// [*] +*\n[tovek.io] w ; note\n -2",
     {{nullptr, log_info, 0, false}, {"tovek.io", log_warning, 1, true}, {"tovek.io", log_warning, 2, false},
      {"tovek.io", log_error, 100, true}}},
    {"a directive takes its line", "#pragma [*] +*\n[!] +*", {{nullptr, log_info, 0, false}, {"tovek.io", log_info, 0, true}}},
    {"slash and any character are one unknown token", "[!] +* [tovek.io] /e-4",
     {{"tovek.io", log_warning, 3, true}, {"tovek.io", log_warning, 4, false}}},
    {"a quoted name also ends at a bracket, eating one more character", "[!] +* [\"tovek.io] e-4",
     {{"tovek.io", log_warning, 3, true}, {"tovek.io", log_warning, 4, false}}},
    {"quoted names with blanks", "[!] +* [ 'tovek.io' ] e-4", {{"tovek.io", log_error, 4, false}, {"tovek.io", log_info, 4, true}}},
    {"huge negative levels saturate", "[!] +* [tovek.io] e-99999999999 w-2147483648",
     {{"tovek.io", log_error, 0, false}, {"tovek.io", log_error, -1, true}, {"tovek.io", log_warning, -1, true},
      {"tovek.io", log_warning, 0, false}, {"tovek.io", log_info, INT_MAX, true}}},
    {"huge positive levels saturate", "[!] +* [*] =99999999999", {{nullptr, log_info, INT_MAX, true}}},
    {"upper-case letters and digits are unknown", "[!] +* [tovek.io] E-4 5",
     {{"tovek.io", log_warning, 3, true}, {"tovek.io", log_warning, 4, false}}},
};

INSTANTIATE_TEST_SUITE_P(Texts, LogFilterTest, ::testing::ValuesIn(filter_cases));

// "+=" and "-=" end the reading with an exception; what came before them stays applied and
// nothing after them is read. The reading tells the line where the token began.
struct UnreadCase {
    const char* label;
    const char* text;
    // Counted from 1. With blanks inside the token it is the line of the plus or minus, not of the
    // equals sign.
    int line;
};

std::ostream& operator<<(std::ostream& out, const UnreadCase& c) { return out << c.label; }

class LogFilterEndTest : public ::testing::TestWithParam<UnreadCase> {};

TEST_P(LogFilterEndTest, PlusOrMinusEqualsEndsTheReading) {
    LogLevelTable table;
    prepare(table);
    std::istringstream in(GetParam().text);
    int line = 0;
    try {
        // The line number comes back through the pointer even though the call ends in an
        // exception, so it has to be stored before the throw.
        tovek::apply_log_filter(in, table, &line);
        ADD_FAILURE() << "the reading went on";
    } catch (const tovek::Exception& failure) {
        EXPECT_STREQ(failure.what(), "NOT IMPLEMENTED");
    }
    EXPECT_EQ(line, GetParam().line);
    // The e-4 before the token took effect, leaving an error limit of 3. The w-2 and "[*] +*"
    // after it did not: warnings still pass at 1000 and the default record is still shut.
    EXPECT_TRUE(channel_allows(table, "tovek.io", log_error, 3));
    EXPECT_FALSE(channel_allows(table, "tovek.io", log_error, 4));
    // The lines after the token were not applied.
    EXPECT_TRUE(channel_allows(table, "tovek.io", log_warning, 1000));
    EXPECT_FALSE(channel_allows(table, nullptr, log_info, 0));
}

const UnreadCase unread_cases[] = {
    {"plus equals", "[!] +* [tovek.io] e-4 += 3 w-2 [*] +*", 1},
    {"minus equals", "[!] +* [tovek.io] e-4 -= w-2 [*] +*", 1},
    {"blanks between", "[!] +* [tovek.io] e-4 w + \n\t= 2 [*] +*", 1},
    {"on a later line", "[!] +*\n; [*] +*\r\n// [*] +*\n[tovek.io] e-4\n\n  -= w-2\n[*] +*", 6},
};

INSTANTIATE_TEST_SUITE_P(Texts, LogFilterEndTest, ::testing::ValuesIn(unread_cases));

TEST(LogFilterNames, EscapesInSectionNames) {
    LogLevelTable table;
    prepare(table);
    // After the C++ escapes the filter itself sees a\]b, 'tab\there' and "q\"uote", and resolves
    // the backslashes a second time. These sections make new entries that copy the closed default
    // record, so =0 and +2 raise the limit from INT_MIN to exactly 0 and 2.
    std::istringstream in("[!] +* [a\\]b] =0 ['tab\\there'] +2 [\"q\\\"uote\"] +*");
    tovek::apply_log_filter(in, table);
    EXPECT_TRUE(table.allows_name("a]b", log_info, 0));
    EXPECT_FALSE(table.allows_name("a]b", log_info, 1));
    EXPECT_TRUE(table.allows_name("tab\there", log_error, 2));
    EXPECT_FALSE(table.allows_name("tab\there", log_error, 3));
    EXPECT_TRUE(table.allows_name("q\"uote", log_error, INT_MAX));
    // A name without an entry falls to the default record, still closed.
    EXPECT_FALSE(table.allows_name("nobody", log_info, 0));
}

TEST(LogLevelRecords, NewEntriesCopyTheDefaultRecordAsItIsThen) {
    LogLevelTable table;
    table.default_levels().lower_levels(tovek::log_kind_bit(log_info), 3);
    tovek::LogLevels& made = table.find_or_create_levels("late");
    // Lowering at 3 shuts 3 and above, which leaves 2. The kind whose bit was not given keeps its
    // starting limit of INT_MAX.
    EXPECT_EQ(made.limit(log_info), 2);
    EXPECT_EQ(made.limit(log_error), INT_MAX);
    EXPECT_EQ(&made, table.find_levels("late"));
    // "!" and "*" are names of the two fixed records, so a filter section can find them in the
    // same way as a channel.
    EXPECT_EQ(table.find_levels("!"), &table.global_levels());
    EXPECT_EQ(table.find_levels("*"), &table.default_levels());
    EXPECT_EQ(table.find_levels("missing"), nullptr);
}

TEST(LogLevelRecords, LoweringTheLimitsClosesEverything) {
    LogLevelTable table;
    table.global_levels().lower_levels(tovek::all_log_kinds, -INT_MAX);
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(table.global_levels().limit(kind), INT_MIN);
    // INT_MIN + 1 is the lowest level above the limit, so refusing it means that the higher ones
    // are refused as well.
    EXPECT_FALSE(table.global_levels().allows(log_error, INT_MIN + 1));
    table.global_levels().raise_levels(tovek::log_kind_bit(log_error), 7);
    EXPECT_TRUE(table.global_levels().allows(log_error, 7));
    EXPECT_FALSE(table.global_levels().allows(log_error, 8));
}

TEST(LogLevelRecords, SuspendedRecordsLetNothingThrough) {
    LogLevelTable table;
    table.global_levels().suspend();
    // The lowest int is asked for because no limit could lie below it: the refusal must come from
    // the suspension. After resume the untouched limits apply again.
    EXPECT_FALSE(table.allows(nullptr, log_error, INT_MIN));
    table.global_levels().resume();
    EXPECT_TRUE(table.allows(nullptr, log_error, 0));
}

}  // namespace
