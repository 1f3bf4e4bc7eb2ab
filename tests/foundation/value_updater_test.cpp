// Value updaters and value texts: what each updater does with a text, the integer pairs and
// the small list helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/value_text.h"
#include "foundation/value_updater.h"

namespace {

using namespace tovek::properties;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Vector2I;

// Checks the code that turns property texts into values and back. An updater parses a text as its
// target's type and either stores the value through a pointer, then runs an optional callback, or
// hands it to a setter. The results are seen in the targets and in a call counter. An integer is
// stored even when the text has no digits, while a pair is delivered just when the text holds
// exactly two integers. The later tests call the parsing and formatting helpers directly.
TEST(ValueUpdater, StoresTheTextReadAsItsTypeThenRunsTheCallback) {
    int calls = 0;
    auto count = [&calls] { ++calls; };
    // Starts true so that the change shows: "TRUE" in capitals does not count as true.
    bool flag = true;
    make_value_updater(&flag, count)->update("TRUE");
    EXPECT_FALSE(flag);
    make_value_updater(&flag, count)->update("true");
    EXPECT_TRUE(flag);
    int number = 5;
    make_value_updater(&number, count)->update("abc");
    EXPECT_EQ(number, 0) << "a text without digits stores 0 and still calls back";
    float real = 0;
    make_value_updater(&real, count)->update("2.5e1");
    EXPECT_FLOAT_EQ(real, 25.0f);
    std::string text;
    make_value_updater(&text)->update("as is ");
    EXPECT_EQ(text, "as is ");
    // Two bool updates, one int and one float; the string updater was given no callback.
    EXPECT_EQ(calls, 4);
}

TEST(ValueUpdater, PairsNeedExactlyTwoIntegers) {
    struct Case {
        const char* text;
        bool delivered;
        int first, second;
    };
    const Case cases[] = {
        {"1; 2", true, 1, 2},   {"-4,7", true, -4, 7}, {"abc", false, 0, 0},
        {"1;2;3", false, 0, 0}, {"5", false, 0, 0},    {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int calls = 0;
        // The 9s mark an untouched target: a text that is not delivered must leave them in place.
        Point2I point(9, 9);
        Vector2I vector(9, 9);
        Dimensions2I size(9, 9);
        make_value_updater(&point, [&calls] { ++calls; })->update(c.text);
        make_value_updater(&vector, [&calls] { ++calls; })->update(c.text);
        make_value_updater(&size, [&calls] { ++calls; })->update(c.text);
        Point2I set_point(9, 9);
        make_property_value_updater<const Point2I&>([&](const Point2I& p) { set_point = p; })->update(c.text);
        const Point2I expected = c.delivered ? Point2I(c.first, c.second) : Point2I(9, 9);
        EXPECT_EQ(point, expected) << c.text;
        EXPECT_EQ(vector, Vector2I(expected.x, expected.y)) << c.text;
        EXPECT_EQ(size, Dimensions2I(expected.x, expected.y)) << c.text;
        EXPECT_EQ(set_point, expected) << c.text;
        // Three of the four updaters count their calls; the fourth shows its delivery through
        // set_point.
        EXPECT_EQ(calls, c.delivered ? 3 : 0) << c.text;
    }
}

struct Target {
    int value = 0;
    void set(int v) { value = v; }
};

TEST(PropertyValueUpdater, CallsItsSetterOrAMemberFunction) {
    Target target;
    // The leading number is read and the rest ignored, so "17px" gives 17.
    make_property_value_updater(&target, &Target::set)->update("17px");
    EXPECT_EQ(target.value, 17);
    float real = 0;
    make_property_value_updater<float>([&real](float v) { real = v; })->update("0.25");
    EXPECT_FLOAT_EQ(real, 0.25f);
    std::string copy;
    make_property_value_updater<std::string>([&copy](std::string v) { copy = v; })->update("x");
    EXPECT_EQ(copy, "x");
    Dimensions2I size(0, 0);
    make_property_value_updater<const Dimensions2I&>([&size](const Dimensions2I& d) { size = d; })->update("3;4");
    EXPECT_EQ(size, Dimensions2I(3, 4));
}

// Unlike the updaters, these parsers accept extra numbers: "5;6;7" gives (5, 6).
TEST(ValueText, PairsAreWrittenWithSemicolonAndReadWithAFallback) {
    EXPECT_EQ(int_pair_to_string(Point2I(5, -6)), "5; -6");
    EXPECT_EQ(int_pair_to_string(Dimensions2I(100, 30)), "100; 30");
    EXPECT_EQ(vector2_to_string(Vector2I(0, 7)), "0; 7");
    EXPECT_EQ(parse_point2("5;6;7", Point2I(1, 1)), Point2I(5, 6));
    EXPECT_EQ(parse_point2("5", Point2I(1, 2)), Point2I(1, 2)) << "fewer than two give the fallback";
    EXPECT_EQ(parse_dimensions2("", Dimensions2I(50, 50)), Dimensions2I(50, 50));
    EXPECT_EQ(parse_vector2("-1; -2"), Vector2I(-1, -2));
}

TEST(ValueText, SplitSemicolonList) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Items are trimmed and empty ones kept, except a blank one after the last semicolon: "a;  "
    // gives one item. A text of spaces gives one empty item, an empty text none.
    const Case cases[] = {
        {"a; b ;c", {"a", "b", "c"}}, {";a", {"", "a"}}, {"a;", {"a"}},          {"", {}},
        {"   ", {""}},                {"a;;b", {"a", "", "b"}}, {"a;  ", {"a"}}, {" x y ", {"x y"}},
    };
    for (const Case& c : cases) {
        // The old entry must vanish, since the list is replaced, not extended.
        std::vector<std::string> items = {"old"};
        split_semicolon_list(items, c.text);
        EXPECT_EQ(items, c.items) << '"' << c.text << '"';
    }
}

// Five digits are a minimum width, so 123456 is not cut. Integer reading skips leading spaces,
// takes a sign and stops at the first other character.
TEST(ValueText, ZeroPaddedNumbersAndFloatTexts) {
    EXPECT_EQ(to_zero_padded_string(42), "00042");
    EXPECT_EQ(to_zero_padded_string(0), "00000");
    EXPECT_EQ(to_zero_padded_string(123456), "123456");
    EXPECT_EQ(float_to_text(0.5f), "0.5");
    EXPECT_EQ(float_to_text(100.0f), "100");
    EXPECT_EQ(float_to_text(0.1f), "0.1");
    EXPECT_EQ(float_to_text(1.0e7f), "1e+07");
    EXPECT_EQ(text_to_int("  -12x"), -12);
    EXPECT_EQ(text_to_int("+7"), 7);
}

}  // namespace
