/*
 * Checks how a calendar read from the language properties sets and clears a game's marks as days
 * pass. The fixture builds a Game over a small data folder; tests then either call apply() with a
 * chosen day or let start_new_day() do it, and read the marks back. Others edit the calendar's
 * properties under the running game and expect its schedule, keyed by day, to follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/property.h"
#include "game/world/game.h"
#include "game/world/set_mark_by_day.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tests/game/app/game_world_fixtures.h"

namespace {

using tovek::harvora::Game;

// a from day 3; b from day 2 to day 4; c set on day 5 and cleared from day 2; d without a day.
const char* const marks_language_xml =
    "<root><common gold_at_start=\"10\" vegetations_at_start=\"\" water_at_start=\"0\"/>"
    "<set_mark_by_day><set marks=\"a; b; c; d\"><a day=\"3\"/><b day=\"2\"/><c day=\"5\"/></set>"
    "<reset marks=\"b;c\"><b day=\"5\"/><c day=\"2\"/></reset></set_mark_by_day></root>";

// Each mark has a fixed place, so "-b-d" means b and d are set and a and c are not.
std::string marks_of(const Game& game) {
    std::string text;
    for (const char* mark : {"a", "b", "c", "d"})
        text += game.has_mark(mark) ? mark : "-";
    return text;
}

class DayMarks : public ::testing::Test {
protected:
    explicit DayMarks(const char* language = marks_language_xml)
        : data_(game_world_test::items_xml, game_world_test::skills_xml, language),
          game_("adventure", game_world_test::fake_parts(nullptr, data_.common())) {
        game_.set_location_name("location_1");
    }

    // Must stay declared before game_, whose construction already uses data_.common().
    game_world_test::DataFolder data_;
    Game game_;
};

TEST_F(DayMarks, EachDayAsATable) {
    // c shows which entry wins: on day 5 its set is due that very day and beats the clear from day
    // 2, but on day 6 both are past and the clear wins.
    const std::vector<std::string> expected = {"---d", "---d", "-b-d", "ab-d", "ab-d", "a-cd", "a--d", "a--d"};
    for (int day = 0; day < static_cast<int>(expected.size()); ++day) {
        // Starts each row without marks, so it shows what apply() gives for that day alone and not
        // what the day before left.
        for (const char* mark : {"a", "b", "c", "d"})
            game_.reset_mark(mark);
        game_.day_marks().apply(game_, day);
        EXPECT_EQ(marks_of(game_), expected[static_cast<std::size_t>(day)]) << "day " << day;
    }
}

TEST_F(DayMarks, TheNewDaySetsAgainWhatAQuestCleared) {
    game_.start_new_day();
    game_.start_new_day();
    EXPECT_EQ(marks_of(game_), "-b-d");
    game_.start_new_day();
    EXPECT_EQ(marks_of(game_), "ab-d");
    // Neither mark is due on day 4, the next one: a is from day 3 and d from day 0. Their return
    // shows that past entries are applied again each day.
    game_.reset_mark("a");
    game_.reset_mark("d");
    game_.start_new_day();
    EXPECT_EQ(marks_of(game_), "ab-d");
}

TEST_F(DayMarks, ChangingADayMovesTheMarkAtOnce) {
    tovek::tandry::TandryPropertyHolder a("root/set_mark_by_day/set/a", false);
    a.properties()->find_property("day")->set_value("6");
    EXPECT_EQ(game_.day_marks().set_schedule().count(3), 0u) << "its old day's list went with it";
    ASSERT_EQ(game_.day_marks().set_schedule().count(6), 1u);
    EXPECT_EQ(game_.day_marks().set_schedule().at(6).front()->name, "a");
    game_.day_marks().apply(game_, 5);
    EXPECT_FALSE(game_.has_mark("a"));
    game_.day_marks().apply(game_, 6);
    EXPECT_TRUE(game_.has_mark("a"));
}

TEST_F(DayMarks, ChangingTheMarksRebuildsTheSchedule) {
    tovek::tandry::TandryPropertyHolder set("root/set_mark_by_day/set", false);
    set.properties()->find_property("marks")->set_value("e");
    ASSERT_EQ(game_.day_marks().set_schedule().size(), 1u);
    EXPECT_EQ(game_.day_marks().set_schedule().at(0).front()->name, "e") << "a mark without a day is due on day 0";
}

class NoDayMarks : public DayMarks {
protected:
    NoDayMarks()
        : DayMarks("<root><common gold_at_start=\"10\" vegetations_at_start=\"\" water_at_start=\"0\"/></root>") {}
};

TEST_F(NoDayMarks, AnEmptyScheduleChangesNothing) {
    EXPECT_TRUE(game_.day_marks().set_schedule().empty());
    EXPECT_TRUE(game_.day_marks().reset_schedule().empty());
    // A mark the calendar doesn't know, so the comparison below catches an apply() that clears
    // marks as well as one that adds them.
    game_.set_mark("x");
    game_.day_marks().apply(game_, 4);
    EXPECT_EQ(game_.marks(), (std::set<std::string>{"x"}));
}

}  // namespace
