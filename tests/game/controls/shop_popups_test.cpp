// The farm shop's buy and sale popups and its notes: layout, drawing and keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/buy_shop_item_control.h"
#include "game/controls/sell_shop_vegetation.h"
#include "tandry/buttons/string_push_button.h"
#include "tests/game/controls/shop_controls_test_support.h"

namespace {

using shop_controls_test::PopupWorld;
using tovek::harvora::BuyShopItemControl;
using tovek::harvora::SellShopVegetation;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// One row of the layout table. Only the column width and the picture's place are given as results;
// the anchors, buttons and popup size are worked out from the column in the loop.
struct BuyLayoutCase {
    const char* name;
    std::wstring title;
    std::wstring price;
    int picture_width, picture_height;
    int column;                // the text column's width
    Point2I drawn_at;          // where the picture lands
    Dimensions2I drawn_size;
};

// The column is the widest of the description box, the title and the price: 16 letters give 160
// and 14 give 140, while "Price: 5" is only 75 and leaves the box's 120. The picture is cut to the
// box on each axis by itself and then centred: 90 x 30 becomes 60 x 30, at y 10 + (40 - 30) / 2 =
// 15.
TEST(BuyShopItemControlTest, LaysOutTheColumnButtonsAndPictureFromItsTexts) {
    // The description box is 120 wide at x 100; buttons are 10 a letter by 11: "Buy" 30,
    // "Cancel" 60; the picture box is 60 x 40 at (10, 10).
    const BuyLayoutCase cases[] = {
        {"short texts keep the box's width; a small picture keeps its size, centred", L"Rose", L"Price: 5", 20, 10,
         120, {30, 25}, {20, 10}},
        {"a title wider than the box widens the column", std::wstring(16, L'T'), L"Price: 5", 60, 40, 160, {10, 10},
         {60, 40}},
        {"a wider price line widens it too; a larger picture is squeezed on each axis", L"Rose",
         std::wstring(14, L'P'), 90, 30, 140, {10, 15}, {60, 30}},
        {"a picture taller than the box is squeezed in height only", L"Rose", L"5", 30, 80, 120, {25, 10}, {30, 40}},
    };
    for (const BuyLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each row, declared with the picture ahead of the popup, so that the
        // skin and the image the popup was given a pointer to both outlive it.
        PopupWorld world;
        Lumo::MemoryImage picture;
        picture.CreateEmpty(c.picture_width, c.picture_height);
        BuyShopItemControl popup(&picture, c.title, c.price, L"Short words");
        const int right = 100 + c.column;
        EXPECT_EQ(popup.face().title_anchor(), Point2I(100 + c.column / 2, 10));
        EXPECT_EQ(popup.face().price_anchor(), Point2I(100 + c.column / 2, 30));
        // One line of text, 11 high, under the anchors.
        const int bottom = 50 + popup.description().dimensions().height;
        EXPECT_EQ(popup.description().dimensions().height, 11);
        // The buttons are centred on a quarter and three quarters of the popup's whole width,
        // counted from its left edge and not from the column. With a column of 120 the right edge
        // is 220, so "Buy" starts at 55 - 15 = 40 and "Cancel" at 165 - 30 = 135.
        EXPECT_EQ(popup.buy_button().position(), Point2I(right / 4 - 15, bottom + 10));
        EXPECT_EQ(popup.cancel_button().position(), Point2I(right / 4 * 3 - 30, bottom + 10));
        // The 20 is the gap of 10 above the buttons and another 10 below them: 61 + 11 + 20 = 92
        // for one line of description.
        EXPECT_EQ(popup.dimensions(), Dimensions2I(right, bottom + 11 + 20));
        EXPECT_EQ(popup.face().drawn_picture_position(), c.drawn_at);
        EXPECT_EQ(popup.face().drawn_picture_size(), c.drawn_size);
    }
}

TEST(BuyShopItemControlTest, DescriptionBreaksIntoLinesOfTheColumn) {
    PopupWorld world;
    // Words of 50 pixels and spaces of 5: two words fit 120, the third goes to a new line.
    BuyShopItemControl popup(nullptr, L"Rose", L"5", L"aaaaa bbbbb ccccc");
    // Two words take 50 + 5 + 50 = 105 of the 120; a third would need 160.
    EXPECT_EQ(popup.description().line_count(), 2);
    // The height is taken from the description itself, so the check holds whatever the spacing
    // between its lines.
    EXPECT_EQ(popup.dimensions().height, 50 + popup.description().dimensions().height + 11 + 20);
    EXPECT_GT(popup.description().dimensions().height, 11);
}

// The callback decides whether buying is possible: until it is set the button is hidden and
// disabled, and Enter goes by the button's state, not just by the callback. Cancelling does not
// depend on it.
TEST(BuyShopItemControlTest, BuyButtonAppearsOnlyWithItsCallbackAndEnterFollowsIt) {
    PopupWorld world;
    BuyShopItemControl popup(nullptr, L"Rose", L"5", L"About");
    int bought = 0;
    int cancelled = 0;
    popup.set_cancel_callback([&] { ++cancelled; });
    EXPECT_FALSE(popup.buy_button().is_visible());
    EXPECT_FALSE(popup.buy_button().is_enabled());

    EXPECT_TRUE(popup.on_event(world.key(13)).value) << "the popup takes every event";
    // Key 13 is Enter and 27 is Escape. The event counts as taken even when it leads to nothing,
    // which keeps it from passing on to what lies under the popup.
    EXPECT_EQ(bought, 0) << "Enter without a buy button does nothing";
    EXPECT_TRUE(popup.on_event(world.key(27)).value);
    EXPECT_EQ(cancelled, 1) << "Escape cancels";

    popup.set_buy_callback([&] { ++bought; });
    EXPECT_TRUE(popup.buy_button().is_visible());
    EXPECT_TRUE(popup.buy_button().is_enabled());
    popup.on_event(world.key(13));
    EXPECT_EQ(bought, 1);
    popup.buy_button().set_selected(true);
    EXPECT_EQ(bought, 2) << "the button's click buys as well";
    popup.cancel_button().set_selected(true);
    EXPECT_EQ(cancelled, 2);

    // The callback stays set here, so the unchanged count shows that it is the disabled state that
    // holds Enter back.
    popup.buy_button().disable();
    popup.on_event(world.key(13));
    EXPECT_EQ(bought, 2) << "a disabled buy button stops Enter";
    EXPECT_TRUE(popup.on_event(world.key(65)).value);
    // Two purchases and two cancels so far; the sum catches a stray call of either callback.
    EXPECT_EQ(bought + cancelled, 4) << "other keys do nothing";
}

TEST(BuyShopItemControlTest, WantsCursorAndKeyPressesOnly) {
    PopupWorld world;
    BuyShopItemControl buy(nullptr, L"Rose", L"5", L"About");
    SellShopVegetation sell(nullptr, L"Rose", L"5");
    auto& input = world.feed().input();
    // A braced list needs a single element type, hence the casts to the common base; both popups
    // must give the same answers.
    for (tovek::tandry::Control* popup :
         {static_cast<tovek::tandry::Control*>(&buy), static_cast<tovek::tandry::Control*>(&sell)}) {
        EXPECT_TRUE(popup->wants_event(tovek::tandry::PositionEvent(&input, {0, 0})).value);
        EXPECT_TRUE(popup->wants_event(tovek::tandry::SelectPressEvent(&input)).value);
        EXPECT_TRUE(popup->wants_event(world.key(27)).value);
        EXPECT_FALSE(popup->wants_event(tovek::tandry::SelectReleaseEvent(&input)).value);
        EXPECT_FALSE(popup->wants_event(tovek::tandry::KeyReleaseEvent(&input, 27)).value);
    }
}

TEST(BuyShopItemControlTest, DrawsTheTextsYellowCentredOnTheirAnchors) {
    PopupWorld world;
    // The cast holds because add_popup_skin registered a RecordingFont under this id. The skin
    // hands out that same object, so what the popup draws with it can be read from here.
    auto* font = static_cast<test_support::RecordingFont*>(tovek::tandry::skin()->font("root/font/default"));
    font->draws.clear();
    BuyShopItemControl popup(nullptr, L"Rose", L"Price: 5", L"About");
    Lumo::MemoryImage target;
    target.CreateEmpty(400, 200);
    Lumo::Graphics graphics(&target);
    popup.on_draw(graphics);
    const Lumo::Color yellow(255, 255, 0, 255);
    // The column is 120 wide at x 100: the anchors lie at 160.
    const std::vector<test_support::RecordingFont::Draw> expected = {{L"Rose", 160 - 20, 10 + 8, yellow},
                                                                     {L"Price: 5", 160 - 37, 30 + 8, yellow}};
    std::vector<test_support::RecordingFont::Draw> texts;
    // The font may serve other texts too, so only these two are kept, in the order they were
    // drawn: title, then price.
    for (const auto& draw : font->draws)
        if (draw.text == L"Rose" || draw.text == L"Price: 5")
            texts.push_back(draw);
    EXPECT_EQ(texts, expected);
}

TEST(SellShopVegetationTest, LaysOutItsNameAndPriceRightOfThePictureAndSellsFromTheStart) {
    // The column starts 20 right of the picture box (x 10, 60 wide): at 90; it is as wide as
    // the wider of the name and the price, each centred on its middle. The buttons ("Sell" 40
    // and "Cancel" 60 wide, 11 high) stand 10 under the price line (anchor y 30, font 11 high).
    const struct {
        const char* name;
        std::wstring title, price;
        int right;
    } cases[] = {
        {"short texts", L"Rose", L"5", 90 + 40},
        {"the name is the wider", std::wstring(15, L'S'), L"5", 90 + 150},
        {"the price is the wider", L"Rose", std::wstring(15, L'P'), 90 + 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupWorld world;
        SellShopVegetation popup(nullptr, c.title, c.price);
        // For "Rose" the column is 40 wide, so the right edge is 130 and the middle 90 + 20 = 110.
        const int middle = 90 + (c.right - 90) / 2;
        EXPECT_EQ(popup.face().title_anchor(), Point2I(middle, 10));
        EXPECT_EQ(popup.face().price_anchor(), Point2I(middle, 30));
        EXPECT_EQ(popup.sell_button().position(), Point2I(c.right / 4 - 20, 41 + 10));
        // The division comes before the multiplication, and the order shows when the width is not
        // a multiple of 4: 130 / 4 * 3 is 96, where 130 * 3 / 4 would be 97. The button then
        // starts at 96 - 30 = 66.
        EXPECT_EQ(popup.cancel_button().position(), Point2I(c.right / 4 * 3 - 30, 41 + 10));
        EXPECT_EQ(popup.dimensions(), Dimensions2I(c.right, 41 + 11 + 20));
        // No callback has been set, yet the button is shown and enabled, unlike the buy button of
        // the other popup.
        EXPECT_TRUE(popup.sell_button().is_visible());
        EXPECT_TRUE(popup.sell_button().is_enabled());
    }
}

TEST(SellShopVegetationTest, DrawsThePictureNameAndPriceAndNoDescription) {
    PopupWorld world;
    auto* large = static_cast<test_support::RecordingFont*>(tovek::tandry::skin()->font("root/shop_large/font"));
    auto* medium = static_cast<test_support::RecordingFont*>(tovek::tandry::skin()->font("root/shop_medium/font"));
    auto* text = static_cast<test_support::RecordingFont*>(tovek::tandry::skin()->font("root/font/default_text"));
    // The name, the price and the description text each have their own font here, so each record
    // is emptied before the popup is made and then checked separately.
    for (auto* font : {large, medium, text})
        font->draws.clear();
    SellShopVegetation popup(nullptr, L"Rose", L"Sell for 5");
    Lumo::MemoryImage target;
    target.CreateEmpty(400, 200);
    Lumo::Graphics graphics(&target);
    popup.on_draw(graphics);
    // The column is 90 wide (the price: eight letters and two spaces) from x 90: both texts
    // centred on 135.
    const Lumo::Color yellow(255, 255, 0, 255);
    // "Rose" is 40 wide and starts at 135 - 20 = 115; the y is the anchor plus the ascent, 10 + 8
    // = 18.
    EXPECT_EQ(large->draws, (std::vector<test_support::RecordingFont::Draw>{{L"Rose", 135 - 20, 10 + 8, yellow}}));
    EXPECT_EQ(medium->draws,
              (std::vector<test_support::RecordingFont::Draw>{{L"Sell for 5", 135 - 45, 30 + 8, yellow}}));
    EXPECT_TRUE(text->draws.empty()) << "a sale has no description";
}

TEST(ItemPopupTest, APictureTallerThanTheTextsLeavesTheButtonsUnderTheTexts) {
    // Both popups place their buttons by their texts alone: a picture box reaching below the
    // texts does not move them (the sample's values keep its pictures above them).
    const struct {
        // The second box runs from y 10 to 130, well past the buttons at 51 and 71, and the
        // expected numbers are the same for both.
        const char* box;
    } cases[] = {{"60; 40"}, {"60; 120"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        PopupWorld world;
        world.set("root/buy_shop_item_screen/image_rect", "dimensions", c.box);
        Lumo::MemoryImage plant;
        plant.CreateEmpty(50, 200);
        SellShopVegetation sell(&plant, L"Rose", L"Sell for 7");
        // "Grows roses." is 50 + 5 + 60 = 115 wide and so stays on one line in the 120 column; a
        // longer text would wrap and push the buttons down.
        BuyShopItemControl buy(&plant, L"Rose", L"Buy for 7", L"Grows roses.");
        buy.set_buy_callback([] {});
        // The sale: 10 under its price line (30 + 11); the purchase: 10 under its description's
        // one line (50 + 11).
        EXPECT_EQ(sell.sell_button().position().y, 51);
        EXPECT_EQ(sell.cancel_button().position().y, 51);
        EXPECT_EQ(buy.buy_button().position().y, 71);
        EXPECT_EQ(buy.cancel_button().position().y, 71);
        // The popup's height ignores the picture as well: 72 for the sale and 92 for the purchase,
        // even with the box ending at 130.
        EXPECT_EQ(sell.dimensions().height, 51 + 11 + 10);
        EXPECT_EQ(buy.dimensions().height, 71 + 11 + 10);
    }
}

TEST(SellShopVegetationTest, EnterSellsAndEscapeCancels) {
    PopupWorld world;
    SellShopVegetation popup(nullptr, L"Rose", L"5");
    int sold = 0;
    int cancelled = 0;
    // The sell button is enabled from the start, so Enter can arrive before a callback is set; the
    // popup has to get through that and still take the key.
    EXPECT_TRUE(popup.on_event(world.key(13)).value) << "no callback yet: nothing to call";
    popup.set_sell_callback([&] { ++sold; });
    popup.set_cancel_callback([&] { ++cancelled; });
    popup.on_event(world.key(13));
    EXPECT_EQ(sold, 1);
    popup.on_event(world.key(27));
    EXPECT_EQ(cancelled, 1);
    popup.sell_button().set_selected(true);
    EXPECT_EQ(sold, 2);
    // A select press is taken like the keys but runs neither callback here, so the total stays at
    // two sales and one cancel.
    EXPECT_TRUE(popup.on_event(tovek::tandry::SelectPressEvent(&world.feed().input())).value);
    EXPECT_EQ(sold + cancelled, 3);
}

}  // namespace
