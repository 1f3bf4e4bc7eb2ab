// The weather's factors from the properties, followed live, the day's weather in the farm's
// record, and the drawing of a new day's kind.
#include "game/world/weather.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/game_random.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using field_test::Bytes;
using tovek::harvora::DayWeather;
using tovek::harvora::WeatherKind;
using tovek::harvora::WhetherCoefficients;

TEST(WeatherTest, WithoutPropertiesEveryFactorIsOne) {
    const WhetherCoefficients factors;
    using tovek::harvora::weather_normal, tovek::harvora::weather_rain, tovek::harvora::weather_sun;
    for (const WeatherKind kind : {weather_normal, weather_sun, weather_rain}) {
        EXPECT_EQ(factors.product(kind), 1.0f);
        EXPECT_EQ(factors.hungry(kind), 1.0f);
        EXPECT_EQ(factors.bug_arrive(kind), 1.0f);
    }
}

// Two groups get values before the factors are built and one gets them after, so both the first
// reading and the live following are checked. Whatever no group sets stays 1: product for normal,
// bug_arrive for sun.
TEST(WeatherTest, TheFactorsComeFromTheGroupsOfTheKindsAndFollowThem) {
    field_test::FieldWorld world;
    world.set("root/common/whether/sun", "product", "1.5");
    world.set("root/common/whether/sun", "hungry", "0.5");
    world.set("root/common/whether/rain", "bug_arrive", "2");
    WhetherCoefficients factors;
    EXPECT_EQ(factors.product(tovek::harvora::weather_sun), 1.5f);
    EXPECT_EQ(factors.hungry(tovek::harvora::weather_sun), 0.5f);
    EXPECT_EQ(factors.bug_arrive(tovek::harvora::weather_rain), 2.0f);
    EXPECT_EQ(factors.product(tovek::harvora::weather_normal), 1.0f);
    EXPECT_EQ(factors.bug_arrive(tovek::harvora::weather_sun), 1.0f);
    // Only three of these nine keys were set above. The other six must have been made when the
    // factors were built.
    for (const char* group : {"root/common/whether/normal", "root/common/whether/sun", "root/common/whether/rain"})
        for (const char* key : {"product", "hungry", "bug_arrive"})
            EXPECT_NE(world.value(group, key), "<none>") << group << " " << key << " is made";

    // The factors object already exists here, so reading 3.25 shows that a change reaches it
    // without building it again.
    world.set("root/common/whether/normal", "hungry", "3.25");
    EXPECT_EQ(factors.hungry(tovek::harvora::weather_normal), 3.25f);
    // Each refused value leaves the last good one in place: hungry keeps 3.25 and product keeps
    // the 1.0 it began with.
    world.set("root/common/whether/normal", "hungry", "nan");
    world.set("root/common/whether/normal", "product", "inf");
    EXPECT_EQ(factors.hungry(tovek::harvora::weather_normal), 3.25f) << "a value that is no number is not taken";
    EXPECT_EQ(factors.product(tovek::harvora::weather_normal), 1.0f);
    // A column is indexed by the kind's number, 0 normal, 1 sun and 2 rain, and holds the same
    // values the named readers return.
    EXPECT_EQ(factors.column("hungry")[0], 3.25f);
    EXPECT_EQ(factors.column("product")[1], 1.5f);
    EXPECT_EQ(factors.column("bug_arrive")[2], 2.0f);
}

TEST(WeatherTest, UnknownKeysAndKindsAreRefused) {
    const WhetherCoefficients factors;
    // "rain" names a kind and not a factor, and "Product" shows that the match heeds upper and
    // lower case.
    for (const char* key : {"rain", "", "Product"}) {
        try {
            factors.column(key);
            ADD_FAILURE() << key;
        } catch (const tovek::harvora::WhetherKeyError& error) {
            EXPECT_STREQ(error.what(), "Unknown whether k type");
        }
    }
    // The valid kinds are 0 to 2, so 3 and -1 are the nearest values outside each end.
    EXPECT_THROW(factors.product(static_cast<WeatherKind>(3)), tovek::Exception);
    EXPECT_THROW(factors.hungry(static_cast<WeatherKind>(-1)), tovek::Exception);
}

TEST(WeatherTest, TheDaysWeatherInTheFarmRecord) {
    const struct {
        const char* name;
        std::string bytes;
        bool chosen;
        WeatherKind kind;
    } cases[] = {
        {"normal, chosen", Bytes().byte(1).i32(0), true, tovek::harvora::weather_normal},
        {"sun", Bytes().byte(0).i32(1), false, tovek::harvora::weather_sun},
        {"rain", Bytes().byte(1).i32(2), true, tovek::harvora::weather_rain},
        {"a kind beyond the three becomes normal", Bytes().byte(1).i32(3), true, tovek::harvora::weather_normal},
        {"a negative kind becomes normal", Bytes().byte(0).i32(-7), false, tovek::harvora::weather_normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target starts as chosen and sunny, so a reader that skipped a field would leave a
        // wrong value in at least one case.
        DayWeather weather{true, tovek::harvora::weather_sun};
        ASSERT_EQ(field_test::read_failure(c.bytes, [&](auto& in) { tovek::harvora::read_day_weather(in, weather); }), "");
        EXPECT_EQ(weather, (DayWeather{c.chosen, c.kind}));
        // The kind is written as it was corrected on reading: the record with kind 3 goes back out
        // with kind 0.
        EXPECT_EQ(field_test::written([&](auto& out) { tovek::harvora::write_day_weather(out, weather); }),
                  std::string(Bytes().byte(c.chosen).i32(c.kind)));
    }
    DayWeather kept{true, tovek::harvora::weather_rain};
    // Three of the five bytes remain: the chosen flag and half of the kind. The flag alone could
    // be read as false, yet the target must stay as it was, so nothing is stored until both values
    // are in.
    EXPECT_NE(field_test::read_failure(Bytes().byte(0).i32(1).text().substr(0, 3),
                                       [&](auto& in) { tovek::harvora::read_day_weather(in, kept); }),
              "");
    EXPECT_EQ(kept, (DayWeather{true, tovek::harvora::weather_rain}));
}

TEST(WeatherTest, ANewDayIsNormalUntilTheFifthDayThenDrawn) {
    tovek::game_random().seed(42);
    for (int day : {0, 1, 4}) EXPECT_EQ(tovek::harvora::draw_weather_kind(day), tovek::harvora::weather_normal);
    EXPECT_EQ(tovek::game_random().state(), 42u) << "the early days draw nothing";
    tovek::GameRandom expected(42);
    // A second generator with the same seed predicts each draw. They stay in step only while a
    // draw takes exactly one number and the early days take none.
    for (int day = 5; day < 40; ++day) EXPECT_EQ(tovek::harvora::draw_weather_kind(day), expected.next() % 3);
}

}  // namespace
