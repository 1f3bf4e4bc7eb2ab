// The weather clock (ticks, pointer, weather picture, small form), the well (water over time,
// the pour into the barrels, the mask, its record inside the farm's) and the heart rows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/object_stream.h"
#include "game/controls/heart_progress.h"
#include "game/controls/well_control.h"
#include "game/controls/whether_time_control.h"
#include "game/world/item_kinds.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/well.h"
#include "tests/game/controls/hud_test_support.h"

namespace {

using namespace tovek::harvora;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// These are the keys for played(), which counts the sounds the recording sound manager was asked
// for. They are written as the control names the sound, backslashes included and without an
// extension.
const char* const tick = "data\\sounds\\tick";
const char* const well_use = "data\\sounds\\well_use";

// Gives each visible clock picture its own colour and leaves both fronts clear, so one pixel of
// the drawn frame tells which layer lies on top there: blue for the big back, green for the small
// one, red for the pointer, yellow for the normal weather.
class ClockTest : public hud_test::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        auto& skin = world().skin();
        skin.add_image("root/whether_time_ctrl/back", farm_test::plain(60, 40, 0xFF000080u));
        skin.add_image("root/whether_time_ctrl/fore", farm_test::plain(60, 40, 0x00000000u));
        skin.add_image("root/whether_time_ctrl/small_back", farm_test::plain(20, 10, 0xFF00FF00u));
        skin.add_image("root/whether_time_ctrl/small_fore", farm_test::plain(20, 10, 0x00000000u));
        skin.add_image("root/whether_time_ctrl/pointer", farm_test::plain(2, 10, 0xFFFF0000u));
        normal_ = skin.add_image("root/whether_time_ctrl/normal", farm_test::plain(10, 10, 0xFFFFFF00u));
        sun_ = skin.add_image("root/whether_time_ctrl/sun", farm_test::plain(10, 10, 0xFFFF8000u));
        skin.add_image("root/whether_time_ctrl/rain", farm_test::plain(10, 10, 0xFF0000FFu));
        // The control is as large as the big back. A 10 wide weather picture at its right edge
        // covers x 50 to 59 and the 20 wide small back x 40 to 59, which is where the drawing
        // tests take their pixels.
        skin.set("root/test_clock", "dimensions", "60; 40");
    }

    Lumo::Image* normal_ = nullptr;
    Lumo::Image* sun_ = nullptr;
};

// A tick belongs to entering a new whole second below 5, not to each call. 4.99 and 4.2 both lie
// in second 4 and give one tick, while the jump from 3.9 to 1.5 skips second 2 and still gives
// only one.
TEST_F(ClockTest, TheLastSecondsTickOnceASecond) {
    WhetherTimeControl clock(nullptr, "root/test_clock");
    clock.set_day_length(60.0f);
    struct Step {
        float left;
        // The running total since the start of the test, not the ticks of this step alone.
        std::size_t ticks;
    };
    const Step steps[] = {{10.0f, 0},
                          {5.0f, 0},
                          {4.99f, 1},
                          {4.2f, 1},
                          {3.9f, 2},
                          {1.5f, 3},
                          {0.0f, 4},
                          // The next day: the first tick comes at 4, as the last day ended at 0.
                          {60.0f, 4},
                          {4.5f, 5},
                          {0.2f, 6}};
    for (const Step& step : steps) {
        clock.set_time_left(step.left);
        EXPECT_EQ(played(tick), step.ticks) << "at " << step.left;
    }
}

// The pointer stands at min + (max - min) × (length - left) / length, a negative length
// included; a day of no length keeps it at its start.
TEST_F(ClockTest, ThePointerTurnsWithTheDayAndStaysAtItsStartWithoutADay) {
    // With angles from 1 to 3 the span is 2, so the expected values are easy to follow: 60 s with
    // 15 left gives 1 + 2 × 45 / 60 = 2.5.
    world().skin().set("root/controls/time", "min_angle", "1");
    world().skin().set("root/controls/time", "max_angle", "3");
    WhetherTimeControl clock(nullptr, "root/test_clock");
    struct Case {
        float length;
        float left;
        float angle;
    };
    // The result is not clamped to the largest angle: length -5 with 5 left gives 1 + 2 × (-10) /
    // (-5) = 5. Both rows of length 0 expect the start angle, whatever time is left.
    const Case cases[] = {
        {60.0f, 60.0f, 1.0f}, {60.0f, 15.0f, 2.5f}, {60.0f, 0.0f, 3.0f},
        {-5.0f, 0.0f, 3.0f},  {-5.0f, -2.5f, 2.0f}, {-5.0f, 5.0f, 5.0f}, {-5.0f, -5.0f, 1.0f},
        {0.0f, 0.0f, 1.0f},   {0.0f, 7.0f, 1.0f},
    };
    for (const Case& c : cases) {
        clock.set_day_length(c.length);
        clock.set_time_left(c.left);
        EXPECT_FLOAT_EQ(clock.pointer_angle(), c.angle) << c.length << " s, " << c.left << " left";
        EXPECT_TRUE(std::isfinite(clock.pointer_angle()));
    }
}

// set_weather() only drops the old picture; on_draw() looks up the new one. Code that asks for
// weather_image() between the two must therefore expect null.
TEST_F(ClockTest, TheWeatherPictureComesAtTheNextDrawAndAnUnknownKindHasNone) {
    WhetherTimeControl clock(nullptr, "root/test_clock");
    auto frame = hud_test::frame(60, 40);
    Lumo::Graphics graphics(frame.get());
    clock.on_draw(graphics);
    EXPECT_EQ(clock.weather_image(), normal_);
    EXPECT_TRUE(hud_test::close_colour(hud_test::pixel(*frame, 55, 5), 0xFFFFFF00u)) << "against the right edge";
    clock.set_weather(tovek::harvora::weather_sun);
    EXPECT_EQ(clock.weather_image(), nullptr) << "dropped at once";
    clock.on_draw(graphics);
    EXPECT_EQ(clock.weather_image(), sun_);
    // The cast makes a value for which the clock finds no picture. The draw must cope with that
    // and leave the image null instead of showing the sun again.
    clock.set_weather(static_cast<tovek::harvora::WeatherKind>(3));
    clock.on_draw(graphics);
    EXPECT_EQ(clock.weather_image(), nullptr);
}

TEST_F(ClockTest, TheSmallFormShowsBackWeatherAndFrontAtTheRightWithoutPointer) {
    WhetherTimeControl clock(nullptr, "root/test_clock");
    clock.set_small(true);
    // A day that is half over gives the pointer an angle to stand at, so its absence from the
    // frame comes from the small form and not from a missing time.
    clock.set_day_length(60.0f);
    clock.set_time_left(30.0f);
    auto frame = hud_test::frame(60, 40);
    Lumo::Graphics graphics(frame.get());
    clock.on_draw(graphics);
    EXPECT_TRUE(hud_test::close_colour(hud_test::pixel(*frame, 42, 5), 0xFF00FF00u)) << "the small back";
    EXPECT_TRUE(hud_test::close_colour(hud_test::pixel(*frame, 55, 5), 0xFFFFFF00u)) << "the weather above it";
    EXPECT_EQ(hud_test::pixel(*frame, 10, 5), 0u) << "no big back";
    // The small back is 20 wide in a control of 60, so everything left of x 40 has to stay clear.
    // This also catches a part of the big form drawn by mistake.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(hud_test::pixel(*frame, x, y), 0u) << "no pointer at " << x << "," << y;
}

// The pail is 20 x 16, clear in its top-left quarter.
class WellTest : public hud_test::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        auto& skin = world().skin();
        // The clear quarter serves the hit tests: a point such as (15, 12) within the pail lies on
        // an opaque pixel, (3, 3) on a clear one.
        skin.add_image("root/pail/pail", field_test::picture(20, 16, [](int x, int y) {
                           return x < 10 && y < 8 ? 0x00000000u : 0xFF606060u;
                       }));
        skin.add_image("root/pail/water", farm_test::plain(20, 16, 0xFF2040E0u));
        skin.add_image("root/pail/mask", farm_test::plain(20, 16, 0xFFFFFFFFu));
    }

    Zeda& farm() { return world().farm(); }
    // The farm's new well; the control shows it at (360, 80).
    Well& make_well(std::int32_t delay = 10, std::int32_t fill_time = 10, std::int32_t capacity = 5) {
        // Each call gives the farm another well, so tests should go on with the reference from the
        // latest call. The sync() below lets the control take the well up before it is placed.
        farm().create_well_control("pail", delay, fill_time, capacity, 16);
        // This is EXPECT and not ASSERT because a fatal assertion needs a function that returns
        // void.
        EXPECT_TRUE(farm().has_well());
        view().sync();
        view().set_position({360, 80});
        return *farm().well();
    }
    // Made at the first call, so a test can choose whether the control meets a farm that already
    // has a well or one that has none yet. Later calls return the same control.
    WellControl& view() {
        if (!view_)
            view_ = std::make_unique<WellControl>(farm());
        return *view_;
    }
    int water() { return world().game().inventory_for(Water()).count(Water()); }
    // Leaves the storage with room for that much water.
    void leave_room(int room) {
        // For example, a storage of 20 with room for 2 must hold 18. More room than the whole
        // capacity would ask for a negative amount, which the assertion below stops.
        const int wanted = farm().water_storage_capacity() - room;
        ASSERT_GE(wanted, 0);
        if (water() > wanted)
            farm().remove_water(water() - wanted);
        while (water() < wanted)
            world().game().add_item(std::make_shared<Water>());
        // A failed assertion here leaves only this helper and not the calling test, though the
        // test is still marked as failed.
        ASSERT_EQ(water(), wanted);
    }

    std::unique_ptr<WellControl> view_;
};

TEST_F(WellTest, TheWaterGrowsWithTheFillTimeAndRounds) {
    struct Case {
        float seconds;
        std::int32_t water;
    };
    // The water is the share of the fill time × 5, rounded with halves going up: 1 s gives 0.5 and
    // so 1, 5 s gives 2.5 and so 3. Past the fill time it stays at the capacity, as 25 s shows.
    const Case cases[] = {{0.0f, 0}, {1.0f, 1}, {4.0f, 2}, {5.0f, 3}, {10.0f, 5}, {25.0f, 5}};
    for (const Case& c : cases) {
        // A new well for each case starts the time again from zero. It begins empty but without a
        // pause: the delay of 10 does not hold back the water expected after 1 s.
        farm().create_well_control("pail", 10, 10, 5, 16);
        Well& well = *farm().well();
        well.update(c.seconds);
        EXPECT_EQ(well.water_amount(), c.water) << c.seconds << " s";
        view().sync();
        ASSERT_EQ(view().well(), &well) << "the control takes up the new well";
        // The picture shows the unrounded share, unlike water_amount(): after 1 s it stands at 0.1
        // while the well already counts 1 water.
        EXPECT_FLOAT_EQ(view().picture()->progress(), std::min(c.seconds, 10.0f) / 10.0f);
    }
    Well& well = *farm().well();
    EXPECT_EQ(well.capacity(), 5);
    EXPECT_EQ(well.name(), "pail");
    EXPECT_EQ(view().dimensions(), Dimensions2I(20, 16));
}

TEST_F(WellTest, AWellWithoutFillTimeIsAlwaysFull) {
    for (std::int32_t fill_time : {0, -3}) {
        Well& well = make_well(10, fill_time, 4);
        // The negative fill time needs this step, since the well becomes full only once it
        // refills.
        well.update(1.0f);
        EXPECT_EQ(well.water_amount(), 4) << fill_time;
        view().sync();
        EXPECT_FLOAT_EQ(view().picture()->progress(), 1.0f);
    }
}

// The share is fill / fill time. A negative fill time leaves it at 0 for the pause after a
// pour and makes it full at the first refill step; only a fill time of 0, which would divide
// by zero, keeps the well full throughout.
TEST_F(WellTest, AfterAPourTheWellWaitsItsPauseWhateverTheSignOfItsFillTime) {
    struct Step {
        // The seconds are added to those of the steps before, while the water is the whole amount
        // then in the well.
        float seconds;
        std::int32_t water;
    };
    struct Case {
        std::int32_t fill_time;
        std::vector<Step> steps;  // after the pour
    };
    // The pause is 10 s in each case. With fill time -3 the two steps of 5 s just use it up, and
    // the next 0.01 s fills the well. With fill time 8 one step of 10 s ends the pause, then 4 s
    // give 4 / 8 × 4 = 2 and 4 s more the full 4.
    const Case cases[] = {
        {-3, {{0.0f, 0}, {5.0f, 0}, {5.0f, 0}, {0.01f, 4}}},
        {0, {{0.0f, 4}, {5.0f, 4}, {5.0f, 4}, {0.01f, 4}}},
        {8, {{0.0f, 0}, {10.0f, 0}, {4.0f, 2}, {4.0f, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill_time);
        Well& well = make_well(10, c.fill_time, 4);
        well.refill();
        EXPECT_EQ(well.water_amount(), 4);
        // empty() is what a pour does to the well: it takes the water and starts the pause.
        // Calling it directly keeps the barrels and the control out of this test.
        well.empty();
        for (const Step& step : c.steps) {
            well.update(step.seconds);
            EXPECT_EQ(well.water_amount(), step.water) << "after " << step.seconds << " s more";
            // The share must stay within 0 and 1 for a negative or zero fill time too, as a plain
            // division would leave that range.
            EXPECT_GE(well.fraction(), 0.0f);
            EXPECT_LE(well.fraction(), 1.0f);
        }
    }
}

TEST_F(WellTest, EveryDayStartsWithAFullWell) {
    Well& well = make_well();
    EXPECT_EQ(well.water_amount(), 0);
    // The new well is empty, so the full amount afterwards can only come from the start of the
    // day, without any refill time passing.
    farm().start_day();
    EXPECT_EQ(well.water_amount(), 5);
    EXPECT_FLOAT_EQ(well.delay_left(), 0.0f);
    farm().update(0.01f);
    view().sync();
    EXPECT_EQ(view().picture()->position(), Point2I(360, 80)) << "the picture follows the control";
    EXPECT_FLOAT_EQ(view().picture()->progress(), 1.0f);
}

TEST_F(WellTest, AClickPoursWhatTheBarrelsHaveRoomForAndStartsThePause) {
    Well& well = make_well();
    well.refill();
    // Room for 2 is less than the 5 in the well, so the barrels set the limit: 2 are poured, the
    // other 3 are lost and the well is left empty.
    leave_room(2);
    const int before = water();
    // The point is given in screen coordinates: the control's position plus (15, 12), which lies
    // on the opaque part of the pail.
    send<tovek::tandry::SelectPressEvent>(view(), Point2I(360 + 15, 80 + 12));
    EXPECT_EQ(water(), before + 2);
    EXPECT_EQ(well.water_amount(), 0) << "the rest is lost";
    EXPECT_FLOAT_EQ(well.delay_left(), 10.0f);
    EXPECT_EQ(played(well_use), 1u);
    // The pause runs down before the well refills.
    well.update(4.0f);
    EXPECT_FLOAT_EQ(well.fill(), 0.0f);
    // 4 s and 6 s together end the pause of 10 exactly, so the following 2 s all count as filling.
    well.update(6.0f);
    well.update(2.0f);
    EXPECT_FLOAT_EQ(well.fill(), 2.0f);
}

TEST_F(WellTest, AClickWithoutRoomOrOnTheClearCornerChangesNothing) {
    Well& well = make_well();
    well.refill();
    // With full barrels the click must not empty the well, or its water would be lost for nothing.
    // No sound is played either.
    leave_room(0);
    send<tovek::tandry::SelectPressEvent>(view(), Point2I(360 + 15, 80 + 12));
    EXPECT_EQ(well.water_amount(), 5);
    EXPECT_EQ(played(well_use), 0u);
    // Now there is room and the well is full, so a click on the pail would pour. Only the clear
    // corner can explain why the next one changes nothing.
    leave_room(3);
    const int before = water();
    EXPECT_FALSE(send<tovek::tandry::SelectPressEvent>(view(), Point2I(360 + 3, 80 + 3))) << "never taken";
    EXPECT_EQ(water(), before);
    EXPECT_EQ(well.water_amount(), 5);
    EXPECT_EQ(played(well_use), 0u);
}

// Hovering needs both water in the well and an opaque pixel under the cursor. The three events
// test a lack of water, then both together, then a clear pixel, which must also take back the
// hover set just before.
TEST_F(WellTest, TheHandShowsOverAWellWithWaterOnly) {
    Well& well = make_well();
    send<tovek::tandry::PositionEvent>(view(), Point2I(375, 92), tovek::math::Vector2I(1, 1));
    EXPECT_FALSE(view().is_hovered()) << "an empty well";
    well.refill();
    send<tovek::tandry::PositionEvent>(view(), Point2I(375, 92), tovek::math::Vector2I(1, 1));
    EXPECT_TRUE(view().is_hovered());
    send<tovek::tandry::PositionEvent>(view(), Point2I(362, 82), tovek::math::Vector2I(1, 1));
    EXPECT_FALSE(view().is_hovered()) << "the clear corner";
}

TEST_F(WellTest, TheControlFollowsTheFarmsWell) {
    // The control is made here before the farm has a well, so it must bear having neither a well
    // nor a picture, and let a click pass.
    EXPECT_EQ(view().well(), nullptr);
    EXPECT_EQ(view().picture(), nullptr);
    EXPECT_FALSE(send<tovek::tandry::SelectPressEvent>(view(), Point2I(360 + 15, 80 + 12))) << "no well: nothing";
    Well& well = make_well();
    well.refill();
    EXPECT_EQ(view().well(), &well);
    ASSERT_NE(view().picture(), nullptr);
    // The farm gets another well; the control takes it up on its next look.
    farm().create_well_control("pail", 10, 10, 2, 16);
    // The second well holds 2 where the first held 5, and the barrels get room for 5. The amount
    // poured thus tells which well the control used.
    Well& other = *farm().well();
    other.refill();
    leave_room(5);
    const int before = water();
    // No sync() runs between the change of well and this click, so handling the event has to find
    // the new well by itself.
    send<tovek::tandry::SelectPressEvent>(view(), Point2I(360 + 15, 80 + 12));
    EXPECT_EQ(view().well(), &other);
    EXPECT_EQ(water(), before + 2) << "the new well's water";
}

TEST_F(WellTest, TheRecordHoldsTheWellsValuesAndComesBackInsideTheFarms) {
    Well& well = make_well(7, 10, 5);
    well.update(2.5f);
    // The record ends with the two running values, the pause left and then the fill. Here they are
    // 0 and 2.5, as a new well has no pause and 2.5 s have passed.
    const std::string bytes = field_test::written([&](tovek::io::OStream& out) { well.write(out); });
    EXPECT_EQ(bytes, field_test::Bytes().i32(0).str("pail").i32(7).i32(10).i32(5).i32(16).f32(0.0f).f32(2.5f).text());

    Well loaded;
    EXPECT_EQ(field_test::read_failure(bytes, [&](tovek::io::IStream& in) { loaded.read(in); }), "");
    EXPECT_EQ(loaded.name(), "pail");
    // 2.5 of 10 s is a share of 0.25, and 0.25 × 5 = 1.25 rounds to 1. The unrounded fill is what
    // gets stored, so loading loses no progress.
    EXPECT_EQ(loaded.water_amount(), 1);
    EXPECT_FLOAT_EQ(loaded.fraction(), 0.25f);
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { loaded.write(out); }), bytes);

    const std::string farm_bytes = field_test::written([&](tovek::io::OStream& out) { farm().write(out); });
    ASSERT_NE(farm_bytes.find(bytes), std::string::npos) << "the well inside the farm's record";
    auto again = std::make_shared<Zeda>(world().game());
    ASSERT_EQ(field_test::read_failure(farm_bytes, [&](tovek::io::IStream& in) { again->read(in); }), "");
    ASSERT_TRUE(again->has_well());
    EXPECT_EQ(again->well()->fill_time(), 10);
    // Writing the loaded farm must give the same bytes, which also covers values this test does
    // not check one by one.
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { again->write(out); }), farm_bytes);
    // The new control has its picture without a call to sync(), so its making already takes up the
    // well that was loaded.
    WellControl shown(*again);
    ASSERT_NE(shown.picture(), nullptr) << "built again from the name";
    EXPECT_FLOAT_EQ(shown.picture()->progress(), 0.25f);
}

// A failed read has to report its reason and leave the well's values as they were. All three
// records go to the same well, so each case starts from what the one before left.
TEST_F(WellTest, ADamagedRecordFailsCleanlyAndKeepsTheWell) {
    Well& well = make_well(7, 10, 5);
    struct Case {
        const char* what;
        std::string record;
        const char* message;
    };
    // The second record puts 1 << 30 where the length of the name belongs, and it must be refused
    // as a count. The third is complete, but its pause left is infinite and such a pause would not
    // run down.
    const Case cases[] = {
        {"cut short", field_test::Bytes().i32(0).str("pail").i32(7).text(), "well"},
        {"a long name", field_test::Bytes().i32(0).i32(1 << 30).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).text(),
         "invalid count"},
        {"an endless pause",
         field_test::Bytes().i32(0).str("pail").i32(7).i32(10).i32(5).i32(16).f32(INFINITY).f32(0.0f).text(),
         "not finite"},
    };
    for (const Case& c : cases) {
        const std::string failure = field_test::read_failure(c.record, [&](tovek::io::IStream& in) { well.read(in); });
        EXPECT_TRUE(field_test::contains(failure, c.message)) << c.what << ": " << failure;
        EXPECT_EQ(well.name(), "pail") << c.what;
        EXPECT_EQ(well.delay(), 7) << c.what;
    }
}

class HeartsTest : public hud_test::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The picture goes into the world's data folder, so the base SetUp() must have made the
        // world first. A heart of 10 x 10 in one opaque colour lets the tests work out its edges
        // to the pixel.
        write_picture("pics/heart", 10, 10, 0xFFFF0000u);
        world().skin().set(group, "max_hearts", "5");
        world().skin().set(group, "image", "pics/heart");
        world().skin().set(group, "center_offset", "0; 0");
    }
    const std::string group = "root/progresses/test_hearts";
};

TEST_F(HeartsTest, SevenOfTwentyInFiveHeartsDrawsAWholeAndAThreeQuarterHeartCentredForTwo) {
    HeartProgress hearts(group);
    ASSERT_NE(hearts.image(), nullptr);
    // 7 / 20 × 5 = 1.75 hearts, so one whole heart and one of three quarters. The row is centred
    // as two full places, 20 wide from x 40 to 59.
    hearts.set_max(20.0f);
    hearts.set_value(7.0f);
    hearts.set_position({50, 20});
    auto frame = hud_test::frame(100, 40);
    Lumo::Graphics graphics(frame.get());
    hearts.draw(graphics);
    // Two hearts of 10 centred on x 50: the whole one at (40, 20); the part heart of 8 x 8
    // centred in the next place, at (51, 21).
    // A stretched heart keeps its colour within the rounding of the stretch.
    const auto heart_at = [&](int x, int y) {
        const std::uint32_t drawn = hud_test::pixel(*frame, x, y);
        return drawn >> 24 >= 0xF8 && ((drawn >> 16) & 0xFF) >= 0xF8 && (drawn & 0xFFFF) < 0x0808;
    };
    // Two opposite corners of each heart: the whole one reaches from (40, 20) to (49, 29), the
    // part heart from (51, 21) to (58, 28).
    for (auto [x, y] : {std::pair{40, 20}, std::pair{49, 29}, std::pair{51, 21}, std::pair{58, 28}})
        EXPECT_TRUE(heart_at(x, y)) << x << "," << y;
    // These points lie just outside: left of the row, in the margin around the smaller heart on
    // both of its sides, and right of the row.
    for (auto [x, y] : {std::pair{39, 20}, std::pair{50, 20}, std::pair{59, 29}, std::pair{60, 25}})
        EXPECT_EQ(hud_test::pixel(*frame, x, y), 0u) << x << "," << y;
}

TEST_F(HeartsTest, AlphaIsClampedAndRowsWithoutHeartsDrawNothing) {
    HeartProgress hearts(group);
    hearts.set_max(5.0f);
    hearts.set_value(5.0f);
    hearts.set_position({50, 0});
    hearts.set_alpha(1.7f);
    EXPECT_FLOAT_EQ(hearts.alpha(), 1.0f);
    hearts.set_alpha(-0.2f);
    EXPECT_FLOAT_EQ(hearts.alpha(), 0.0f);
    // One frame serves all the draws below. That works because the first three must leave it
    // clear; the draw that shows hearts has to stay last.
    auto frame = hud_test::frame(100, 20);
    Lumo::Graphics graphics(frame.get());
    hearts.draw(graphics);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(hud_test::pixel(*frame, x, 5), 0u) << "invisible at " << x;

    hearts.set_alpha(1.0f);
    // The limit is changed after the row was made and still takes effect, so max_hearts() reads
    // the skin anew and does not keep an early value.
    world().skin().set(group, "max_hearts", "0");
    EXPECT_EQ(hearts.max_hearts(), 0);
    hearts.draw(graphics);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(hud_test::pixel(*frame, x, 5), 0u) << "no hearts allowed, at " << x;

    // The limit goes back to 5 and alpha is already 1, which leaves the infinite value as the only
    // reason for an empty row.
    world().skin().set(group, "max_hearts", "5");
    hearts.set_value(INFINITY);
    hearts.draw(graphics);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(hud_test::pixel(*frame, x, 5), 0u) << "an endless amount, at " << x;
    hearts.set_value(5.0f);
    hearts.set_alpha(0.5f);
    hearts.draw(graphics);
    // Five full hearts centred on x 50 reach from 25 to 74, so this pixel lies inside the third
    // one. The bounds only ask for partial alpha and leave room for rounding in the blend.
    const std::uint32_t alpha = hud_test::pixel(*frame, 50, 5) >> 24;
    EXPECT_GT(alpha, 0u);
    EXPECT_LT(alpha, 255u) << "half transparent";
}

}  // namespace
