// The tutorial balloons on the sample game: the queueing rules, seen hints dropped in the same
// call, the balloon moved by its context's position and pushed modally, one balloon at a time,
// and the record with its list marker.
#include "game/world/tutorial_balloons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/object_stream.h"
#include "game/base/user_list.h"
#include "game/screens/tutorial_screen.h"
#include "game/app/game_parts.h"
#include "game/world/session.h"
#include "tandry/controls/tooltip.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;
using tovek::math::Point2I;

// Tests how tutorial hints pass from a queue per context to a single balloon on the screen stack,
// and how the queues are saved. A hint is queued, taken by show_next_hint, marked as seen on the
// player and pushed as a screen; close_balloon must pop it before another can come. The seen marks
// live on the player while queues and positions live in balloons_, so a test that shows the same
// hint twice has to remove the mark between.
class TutorialBalloonsTest : public ::testing::Test {
protected:
    // Seen hints are kept by the player, and without one no hint is shown, so each test starts
    // with a selected user. If the assertion fails, the test body is not run.
    void SetUp() override {
        game_.start(GameDriver::plain_base);
        GameSession& session = game_.session();
        session.select_user(session.users().create_user("Ann"));
        ASSERT_NE(session.user(), nullptr);
    }
    // A test may end with its balloon open, already closed or never shown; the null check and the
    // stack check let the last two pass without a pop.
    void TearDown() override {
        // The balloon leaves the stack before its owner goes.
        if (shown() && game_.screens().contains(shown()))
            close_balloon();
    }

    User& user() { return *game_.session().user(); }
    // Pops the balloon shown and lets the stack settle.
    void close_balloon() {
        // The pop takes whatever screen is on top, so the balloon must have arrived there first. A
        // failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == shown(); }, 100));
        game_.screens().pop_screen();
        game_.run(5);
        ASSERT_FALSE(game_.screens().contains(shown()));
    }

    // The balloon shown last, as the screen the game's parts make.
    TutorialScreen* shown() const { return dynamic_cast<TutorialScreen*>(balloons_.current()); }

    GameDriver game_;
    // Declared after game_ and therefore destroyed before it, which is why TearDown has to clear
    // the stack first. The maker passed in supplies the TutorialScreen that shown() casts to.
    TutorialBalloons balloons_{tovek::harvora::default_game_parts().make_tutorial_balloon};
};

TEST_F(TutorialBalloonsTest, AContextWithoutQueueShowsNothing) {
    EXPECT_FALSE(balloons_.show_next_hint(game_.session(), "global_map"));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(balloons_.queues().empty()) << "no queue is made by asking";
}

TEST_F(TutorialBalloonsTest, SeenHintsAreDroppedAndTheNextIsShownInTheSameCall) {
    ASSERT_TRUE(balloons_.queue_hint("zeda_location_1", "bug"));
    ASSERT_FALSE(balloons_.queue_hint("zeda_location_1", "bug")) << "one entry per context";
    ASSERT_TRUE(balloons_.queue_hint("zeda_location_1", "water"));
    ASSERT_TRUE(balloons_.queue_hint("zeda_location_1", "flower"));
    // Marked only after queueing, so the hint is already in the queue and has to be dropped when
    // the next one is asked for. From bug, water, flower the call drops bug, shows water and
    // leaves flower.
    user().add_seen_hint("bug");

    ASSERT_TRUE(balloons_.show_next_hint(game_.session(), "zeda_location_1"));
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->hint(), "water");
    EXPECT_TRUE(user().has_seen_hint("water")) << "marked before it is shown";
    EXPECT_EQ(balloons_.queues().at("zeda_location_1"), (std::list<std::string>{"flower"}));
    // The balloon is held at once but reaches the top of the stack only after some frames, hence
    // the wait.
    EXPECT_TRUE(game_.run_until([&] { return game_.top_screen() == shown(); }, 100)) << "pushed";
    EXPECT_TRUE(shown()->is_modal());

    // While it is up no other balloon comes.
    EXPECT_FALSE(balloons_.show_hint(game_.session(), "zeda_location_1", "helper"));
    // A refused hint must stay unmarked, or it would count as seen without the player having seen
    // it.
    EXPECT_FALSE(user().has_seen_hint("helper"));

    close_balloon();
    // Taking flower, the last entry, removes the context's key as well, so the check uses count,
    // where at would throw.
    ASSERT_TRUE(balloons_.show_next_hint(game_.session(), "zeda_location_1"));
    EXPECT_EQ(shown()->hint(), "flower");
    EXPECT_EQ(balloons_.queues().count("zeda_location_1"), 0u) << "an empty queue goes";
}

TEST_F(TutorialBalloonsTest, AHintQueuedInTwoContextsIsShownOnce) {
    // Duplicates are refused only within one context, so both calls add an entry. What stops the
    // second showing is the seen mark set by the first.
    balloons_.queue_hint("shop_location_1", "well");
    balloons_.queue_hint("shop_location_2", "well");
    EXPECT_EQ(balloons_.queues().size(), 2u);
    ASSERT_TRUE(balloons_.show_next_hint(game_.session(), "shop_location_1"));
    close_balloon();
    // The only entry is dropped as seen, which leaves nothing to show and removes the queue. The
    // same call also lets go of the balloon closed before it.
    EXPECT_FALSE(balloons_.show_next_hint(game_.session(), "shop_location_2"));
    EXPECT_EQ(shown(), nullptr) << "the closed balloon is destroyed";
    EXPECT_TRUE(balloons_.queues().empty());
}

TEST_F(TutorialBalloonsTest, TheBalloonMovesByTheContextsPositionOnly) {
    const Point2I at(150, 320);
    balloons_.set_hint_position("zeda_location_1", "bug", at);
    // Two screens that are never pushed give the expected places, with and without the offset.
    // They must differ, or the comparisons below would prove nothing.
    TutorialScreen moved(game_.session(), "bug");
    moved.set_hint_position(at);
    TutorialScreen unmoved(game_.session(), "bug");
    ASSERT_NE(moved.balloon()->position(), unmoved.balloon()->position());

    balloons_.queue_hint("zeda_location_1", "bug");
    ASSERT_TRUE(balloons_.show_next_hint(game_.session(), "zeda_location_1"));
    EXPECT_EQ(shown()->balloon()->position(), moved.balloon()->position());
    close_balloon();
    // Showing the hint marked it as seen; without this the next queued copy would be dropped.
    user().remove_seen_hint("bug");
    balloons_.queue_hint("zeda_location_2", "bug");
    ASSERT_TRUE(balloons_.show_next_hint(game_.session(), "zeda_location_2"));
    EXPECT_EQ(shown()->balloon()->position(), unmoved.balloon()->position()) << "no position there";
    close_balloon();
    user().remove_seen_hint("bug");
    EXPECT_FALSE(balloons_.show_hint(game_.session(), "", "bug")) << "the closed balloon is still held";
    // This context has no queue, so nothing is shown, but the call releases the closed balloon.
    // That is what lets the next show_hint succeed where the one before was refused.
    EXPECT_FALSE(balloons_.show_next_hint(game_.session(), "global_map"));
    ASSERT_TRUE(balloons_.show_hint(game_.session(), "", "bug"));
    EXPECT_EQ(shown()->balloon()->position(), unmoved.balloon()->position()) << "no context";
}

TEST_F(TutorialBalloonsTest, WithoutAPlayerNothingIsShownOrMarked) {
    // With no player selected, user() would dereference null, so this test must not call it.
    game_.session().select_user(nullptr);
    balloons_.queue_hint("global_map", "town_talker");
    EXPECT_FALSE(balloons_.show_next_hint(game_.session(), "global_map"));
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(TutorialBalloonsTest, TheRecordKeepsQueuesAndPositionsAndReadsTheListMarker) {
    // The contexts are queued in one order and written in another: bouquets comes before
    // zeda_location_1 in the record. Within a context the hints keep their queueing order, water
    // and then bug.
    balloons_.queue_hint("zeda_location_1", "water");
    balloons_.queue_hint("zeda_location_1", "bug");
    balloons_.queue_hint("bouquets", "bouquets_1");
    balloons_.set_hint_position("zeda_location_1", "water", {10, -20});
    // After the leading 0 come two queues, each as name, hint count and hints. Then follows one
    // context with positions, holding one entry: water at 10, -20.
    const field_test::Bytes record = field_test::Bytes()
                                         .i32(0)
                                         .i32(2)
                                         .str("bouquets")
                                         .i32(1)
                                         .str("bouquets_1")
                                         .str("zeda_location_1")
                                         .i32(2)
                                         .str("water")
                                         .str("bug")
                                         .i32(1)
                                         .str("zeda_location_1")
                                         .i32(1)
                                         .str("water")
                                         .i32(10)
                                         .i32(-20);
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { write_tutorial_balloons(out, balloons_); }),
              record.text());

    // Here -2 stands before the real count of 2, where the record above has the count alone. The
    // reader must take both forms. The closing 0 means no positions.
    const std::string marked =
        field_test::Bytes().i32(0).i32(1).str("zeda_location_1").i32(-2).i32(2).str("water").str("bug").i32(0);
    TutorialBalloons loaded;
    loaded.queue_hint("global_map", "stale");
    EXPECT_EQ(field_test::read_failure(marked, [&](tovek::io::IStream& in) { read_tutorial_balloons(in, loaded); }),
              "");
    EXPECT_EQ(loaded.queues().size(), 1u) << "the map is replaced";
    EXPECT_EQ(loaded.queues().at("zeda_location_1"), (std::list<std::string>{"water", "bug"}));
    EXPECT_TRUE(loaded.positions().empty());

    // Reading the unmarked record and writing it again must give the same bytes, so neither
    // queues, order nor positions are lost.
    TutorialBalloons again;
    EXPECT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { read_tutorial_balloons(in, again); }), "");
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { write_tutorial_balloons(out, again); }),
              record.text());
}

}  // namespace
