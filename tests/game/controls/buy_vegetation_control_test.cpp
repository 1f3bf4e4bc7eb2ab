// The vegetation choice of a ridge: columns, prices, hover, buying and the red blinking.
#include <gtest/gtest.h>

#include "game/controls/buy_vegetation_control.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/controls/shop_controls_test_support.h"

namespace {

using shop_controls_test::PopupWorld;
using tovek::harvora::BuyVegetationControl;
using tovek::harvora::Vegetation;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// The farm sells romashka (a picture of 40 x 60, "Ro:10" 50 wide) and bluebell (80 x 30,
// "Bb:10" 50 wide), both for 10.
class ChoiceWorld : public PopupWorld {
public:
    // The two vegetations left after cactus is disabled stand in this order in the farm's list.
    // The expectation guards it, as the tests below take index 0 for romashka and index 1 for
    // bluebell.
    ChoiceWorld() {
        fixture().skin().add_image("root/vegetations/bluebell", farm_test::plain(80, 30));
        text("root/shop_screen_zeda/buy_veg_buy/@text", L"%vegetation_name%:%price%");
        text("root/item_names/@romashka", L"Ro");
        text("root/item_names/@bluebell", L"Bb");
        farm().disable_buy_vegetation("cactus");
        EXPECT_EQ(farm().buyable_vegetations(), (std::vector<std::string>{"romashka", "bluebell"}));
    }

    // Builds a new control from the present state of the farm and the game, so a test sets prices,
    // skill, money and disabled vegetations before it calls this. Both callbacks capture this
    // world, which therefore has to outlive the control.
    std::unique_ptr<BuyVegetationControl> make() {
        return std::make_unique<BuyVegetationControl>(
            &farm(), [this](std::shared_ptr<Vegetation> chosen) { bought.push_back(std::move(chosen)); },
            [this] { ++closed; });
    }

    // The vegetations handed to the buy callback, in the order of the clicks; kept as pointers so
    // that a test can compare identity and not just names.
    std::vector<std::shared_ptr<Vegetation>> bought;
    int closed = 0;
};

TEST(BuyVegetationControlTest, ColumnsStandOnACommonBottomLineOverTheirTexts) {
    ChoiceWorld world;
    auto choice = world.make();
    const auto& entries = choice->entries();
    ASSERT_EQ(entries.size(), 2u);
    // 60 is the height of the taller picture, romashka's; what remains of the control is the line
    // of texts. Taking it from the control keeps the font's height out of the expectations.
    const int text_height = choice->dimensions().height - 60;
    EXPECT_GT(text_height, 0);
    // romashka: its text is wider than its picture; the picture is drawn centred over it.
    EXPECT_EQ(entries[0].picture_position, Point2I(0, 0));
    EXPECT_EQ(entries[0].text->position(), Point2I(0, 60));
    EXPECT_EQ(entries[0].text->dimensions(), Dimensions2I(50, text_height));
    // Half of the spare width, (50 - 40) / 2 = 5, moves only the drawn picture; picture_position
    // stays at the column's left edge.
    EXPECT_EQ(choice->drawn_picture_position(entries[0]), Point2I(5, 0));
    // bluebell starts after romashka's column and a gap of 5; its text is centred under it.
    EXPECT_EQ(entries[1].picture_position, Point2I(55, 30));
    // The column starts at 50 + 5 = 55. Its picture is 30 high, so its top is at 60 - 30 = 30 to
    // reach the common bottom line, and the text is moved in by (80 - 50) / 2 = 15.
    EXPECT_EQ(entries[1].text->position(), Point2I(55 + 15, 60));
    EXPECT_EQ(choice->drawn_picture_position(entries[1]), Point2I(55, 30));
    // The gap stands between columns only: none is added after the last one.
    EXPECT_EQ(choice->dimensions(), Dimensions2I(55 + 80, 60 + text_height));
    EXPECT_EQ(choice->position(), Point2I(0, 0));
}

TEST(BuyVegetationControlTest, PricesFollowTheSkillAndMoneyGreysWhatItCannotPay) {
    const struct {
        const char* name;
        const char* bluebell_price;
        float skill;
        int money;
        std::wstring text;
        int price;
        bool affordable;
    } cases[] = {
        {"plain price, money enough", "10", 0.0f, 1000, L"Bb:10", 10, true},
        {"money one short", "10", 0.0f, 9, L"Bb:10", 10, false},
        {"money exactly the price", "10", 0.0f, 10, L"Bb:10", 10, true},
        {"the skill lowers the price, rounded half up", "1500", 0.25f, 1000, L"Bb:1,125", 1125, false},
        {"0.75 of 10 is 7.5, rounded to 8", "10", 0.25f, 8, L"Bb:8", 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceWorld world;
        world.set("root/vegetations/bluebell", "price_buy", c.bluebell_price);
        // The rows with a skill of 0 run with no skill added at all.
        if (c.skill > 0.0f)
            world.game().skills().add("buy_goods", c.skill);
        world.game().set_money(c.money);
        auto choice = world.make();
        const auto& entry = choice->entries().at(1);
        EXPECT_EQ(entry.price, c.price);
        // The money is held against the reduced and rounded price: 8 pays for 7.5 rounded to 8,
        // while 1000 does not pay for 1500 * 0.75 = 1125.
        EXPECT_EQ(entry.affordable, c.affordable);
        EXPECT_EQ(entry.text->text(), c.text);
        EXPECT_EQ(entry.text->color(), c.affordable ? Lumo::Color(255, 255, 255, 255) : Lumo::Color(160, 160, 160, 255));
    }
}

TEST(BuyVegetationControlTest, HoverFollowsTheCursorAndAClickBuysTheHoveredVegetation) {
    ChoiceWorld world;
    auto choice = world.make();
    auto& feed = world.feed();
    choice->on_event(feed.move(10, 65));  // romashka's text
    ASSERT_EQ(choice->hovered(), &choice->entries()[0]);
    choice->on_event(feed.move(60, 35));  // bluebell's picture
    ASSERT_EQ(choice->hovered(), &choice->entries()[1]);
    // Still within bluebell's column, 55 to 135, but above its picture's top at 30: the empty part
    // of a column does not count as hovered.
    choice->on_event(feed.move(60, 10));  // above bluebell's picture
    EXPECT_EQ(choice->hovered(), nullptr);
    choice->on_event(feed.move(300, 35));  // outside the control
    EXPECT_EQ(choice->hovered(), nullptr);
    // The press is reported as handled even though nothing is hovered.
    EXPECT_TRUE(choice->on_event(feed.make<tovek::tandry::SelectPressEvent>(300, 35)).value);
    EXPECT_TRUE(world.bought.empty()) << "a press on nothing buys nothing";

    choice->on_event(feed.move(60, 35));
    // The move before it has made bluebell the hovered entry, which is the one a press buys.
    choice->on_event(feed.make<tovek::tandry::SelectPressEvent>(60, 35));
    ASSERT_EQ(world.bought.size(), 1u);
    EXPECT_EQ(world.bought[0], choice->entries()[1].vegetation) << "the entry's own vegetation is handed over";
    EXPECT_STREQ(world.bought[0]->name(), "bluebell");
    EXPECT_FALSE(choice->is_blinking());
}

TEST(BuyVegetationControlTest, AnUnaffordableClickBlinksRedWithoutRestartingAndTheMoneyIsFrozen) {
    ChoiceWorld world;
    world.set("root/vegetations/bluebell", "price_buy", "500");
    world.game().set_money(100);
    auto choice = world.make();
    auto& feed = world.feed();
    EXPECT_FALSE(choice->update_blink(0.1f)) << "not blinking";

    choice->on_event(feed.move(60, 35));
    choice->on_event(feed.make<tovek::tandry::SelectPressEvent>(60, 35));
    EXPECT_TRUE(world.bought.empty());
    ASSERT_TRUE(choice->is_blinking());
    // Red, normal, red, normal for 0.075 s each.
    const struct {
        float dt;
        bool active;
        bool red_after;
    } steps[] = {{0.05f, true, true}, {0.03f, true, false}, {0.075f, true, true}, {0.075f, true, false},
                 {0.075f, true, false}, {0.075f, false, false}};
    EXPECT_TRUE(choice->shows_red());
    int step = 0;
    // The calls add up to 0.05, 0.08, 0.155, 0.23, 0.305 and 0.38 s, and the colour changes at
    // 0.075, 0.15 and 0.225. The fifth call passes the end of the four phases at 0.3 s and still
    // returns true; only the sixth returns false.
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        EXPECT_EQ(choice->update_blink(s.dt), s.active);
        EXPECT_EQ(choice->shows_red(), s.red_after);
        // The trace line has already raised the counter, so this runs after the second row, in the
        // first normal phase. A restarted blink would show red here at once.
        if (step == 2) {
            // A second click while blinking does not start again.
            choice->on_event(feed.make<tovek::tandry::SelectPressEvent>(60, 35));
            EXPECT_FALSE(choice->shows_red());
        }
    }
    EXPECT_FALSE(choice->is_blinking());

    // More money later changes nothing: the control shows what the money was when it was made.
    world.game().set_money(1000);
    // Bluebell is still hovered from the earlier move. Its price of 500 is held against the 100
    // the control was made with, so the click blinks again instead of buying.
    choice->on_event(feed.make<tovek::tandry::SelectPressEvent>(60, 35));
    EXPECT_TRUE(world.bought.empty());
    EXPECT_TRUE(choice->is_blinking());
}

TEST(BuyVegetationControlTest, EscapeClosesAndAFarmSellingNothingGivesNoSize) {
    ChoiceWorld world;
    auto choice = world.make();
    // Another key is reported as handled too, but does not call the close callback.
    EXPECT_TRUE(choice->on_event(world.key(13)).value);
    EXPECT_EQ(world.closed, 0);
    EXPECT_TRUE(choice->on_event(world.key(27)).value);
    EXPECT_EQ(world.closed, 1);

    world.farm().disable_buy_vegetation("romashka");
    world.farm().disable_buy_vegetation("bluebell");
    // A second control is needed to see the farm's emptied list; with no columns there is neither
    // a picture height nor a text line to add, so both sides are 0.
    auto empty = world.make();
    EXPECT_TRUE(empty->entries().empty());
    EXPECT_EQ(empty->dimensions(), Dimensions2I(0, 0));
}

}  // namespace
