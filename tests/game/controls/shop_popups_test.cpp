// The farm shop's buy and sale popups and its notes: layout, drawing and keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/buy_shop_item_control.h"
#include "game/controls/sell_shop_vegetation.h"
#include "game/controls/shop_note_control.h"
#include "tandry/buttons/string_push_button.h"
#include "tests/game/controls/shop_controls_test_support.h"

namespace {

using shop_controls_test::PopupWorld;
using tovek::harvora::BuyShopItemControl;
using tovek::harvora::SellShopVegetation;
using tovek::harvora::ShopNoteControl;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

struct BuyLayoutCase {
    const char* name;
    std::wstring title;
    std::wstring price;
    int picture_width, picture_height;
    int column;                // the text column's width
    Point2I drawn_at;          // where the picture lands
    Dimensions2I drawn_size;
};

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
        EXPECT_EQ(popup.buy_button().position(), Point2I(right / 4 - 15, bottom + 10));
        EXPECT_EQ(popup.cancel_button().position(), Point2I(right / 4 * 3 - 30, bottom + 10));
        EXPECT_EQ(popup.dimensions(), Dimensions2I(right, bottom + 11 + 20));
        EXPECT_EQ(popup.face().drawn_picture_position(), c.drawn_at);
        EXPECT_EQ(popup.face().drawn_picture_size(), c.drawn_size);
    }
}

TEST(BuyShopItemControlTest, DescriptionBreaksIntoLinesOfTheColumn) {
    PopupWorld world;
    // Words of 50 pixels and spaces of 5: two words fit 120, the third goes to a new line.
    BuyShopItemControl popup(nullptr, L"Rose", L"5", L"aaaaa bbbbb ccccc");
    EXPECT_EQ(popup.description().line_count(), 2);
    EXPECT_EQ(popup.dimensions().height, 50 + popup.description().dimensions().height + 11 + 20);
    EXPECT_GT(popup.description().dimensions().height, 11);
}

TEST(BuyShopItemControlTest, BuyButtonAppearsOnlyWithItsCallbackAndEnterFollowsIt) {
    PopupWorld world;
    BuyShopItemControl popup(nullptr, L"Rose", L"5", L"About");
    int bought = 0;
    int cancelled = 0;
    popup.set_cancel_callback([&] { ++cancelled; });
    EXPECT_FALSE(popup.buy_button().is_visible());
    EXPECT_FALSE(popup.buy_button().is_enabled());

    EXPECT_TRUE(popup.on_event(world.key(13)).value) << "the popup takes every event";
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

    popup.buy_button().disable();
    popup.on_event(world.key(13));
    EXPECT_EQ(bought, 2) << "a disabled buy button stops Enter";
    EXPECT_TRUE(popup.on_event(world.key(65)).value);
    EXPECT_EQ(bought + cancelled, 4) << "other keys do nothing";
}

TEST(BuyShopItemControlTest, WantsCursorAndKeyPressesOnly) {
    PopupWorld world;
    BuyShopItemControl buy(nullptr, L"Rose", L"5", L"About");
    SellShopVegetation sell(nullptr, L"Rose", L"5", L"Grows roses.");
    ShopNoteControl note(L"Barrel", L"Full.");
    auto& input = world.feed().input();
    for (tovek::tandry::Control* popup : {static_cast<tovek::tandry::Control*>(&buy),
                                          static_cast<tovek::tandry::Control*>(&sell),
                                          static_cast<tovek::tandry::Control*>(&note)}) {
        EXPECT_TRUE(popup->wants_event(tovek::tandry::PositionEvent(&input, {0, 0})).value);
        EXPECT_TRUE(popup->wants_event(tovek::tandry::SelectPressEvent(&input)).value);
        EXPECT_TRUE(popup->wants_event(world.key(27)).value);
        EXPECT_FALSE(popup->wants_event(tovek::tandry::SelectReleaseEvent(&input)).value);
        EXPECT_FALSE(popup->wants_event(tovek::tandry::KeyReleaseEvent(&input, 27)).value);
    }
}

TEST(BuyShopItemControlTest, DrawsTheTextsYellowCentredOnTheirAnchors) {
    PopupWorld world;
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
    for (const auto& draw : font->draws)
        if (draw.text == L"Rose" || draw.text == L"Price: 5")
            texts.push_back(draw);
    EXPECT_EQ(texts, expected);
}

TEST(SellShopVegetationTest, LaysOutAsTheBuyPopupAndSellsFromTheStart) {
    // The larger fonts of the sale: the title, the price and what the plant grows share the
    // buy popup's column (120 wide at x 100, wider for a wider title or price).
    const struct {
        const char* name;
        std::wstring title, price;
        int column;
    } cases[] = {
        {"short texts keep the box's width", L"Rose", L"5", 120},
        {"the title is the wider", std::wstring(15, L'S'), L"5", 150},
        {"the price is the wider", L"Rose", std::wstring(15, L'P'), 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupWorld world;
        SellShopVegetation popup(nullptr, c.title, c.price, L"Grows roses.");
        const int right = 100 + c.column;
        EXPECT_EQ(popup.face().title_anchor(), Point2I(100 + c.column / 2, 10));
        EXPECT_EQ(popup.face().price_anchor(), Point2I(100 + c.column / 2, 30));
        EXPECT_EQ(popup.description().text(), L"Grows roses.");
        EXPECT_EQ(popup.description().position(), Point2I(100, 50));
        EXPECT_EQ(popup.description().dimensions().height, 11) << "one line";
        // "Sell" 40 and "Cancel" 60 wide, 10 under the description's line.
        EXPECT_EQ(popup.sell_button().position(), Point2I(right / 4 - 20, 61 + 10));
        EXPECT_EQ(popup.cancel_button().position(), Point2I(right / 4 * 3 - 30, 61 + 10));
        EXPECT_EQ(popup.dimensions(), Dimensions2I(right, 61 + 11 + 20));
        EXPECT_TRUE(popup.sell_button().is_visible());
        EXPECT_TRUE(popup.sell_button().is_enabled());
    }
}

TEST(ItemPopupTest, ThePictureAndTheTextsLeaveBothButtonsFree) {
    // A tall plant in a tall picture box beside one line of text: the buttons go under the
    // picture, where nothing is drawn over them; beside a long text they go under the text.
    const struct {
        const char* name;
        const char* box;
        std::wstring description;
        bool under_the_picture;
    } cases[] = {
        {"a picture taller than the texts", "60; 120", L"Grows roses.", true},
        {"texts taller than the picture", "60; 40", L"aaaaa bbbbb ccccc ddddd eeeee fffff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupWorld world;
        world.set("root/buy_shop_item_screen/image_rect", "dimensions", c.box);
        Lumo::MemoryImage plant;
        plant.CreateEmpty(50, 200);
        SellShopVegetation sell(&plant, L"Rose", L"Sell for 7", c.description);
        BuyShopItemControl buy(&plant, L"Rose", L"Buy for 7", c.description);
        buy.set_buy_callback([] {});
        for (tovek::harvora::ItemPopup* popup : {static_cast<tovek::harvora::ItemPopup*>(&sell),
                                                 static_cast<tovek::harvora::ItemPopup*>(&buy)}) {
            const tovek::harvora::PopupItemFace& face = popup->face();
            const int picture_bottom = face.drawn_picture_position().y + face.drawn_picture_size().height;
            const int texts_bottom = popup->description().position().y + popup->description().dimensions().height;
            ASSERT_EQ(picture_bottom > texts_bottom, c.under_the_picture);
            const int buttons_y = std::max(picture_bottom, texts_bottom) + 10;
            for (tovek::tandry::Control* button : {static_cast<tovek::tandry::Control*>(&popup->cancel_button()),
                                                   static_cast<tovek::tandry::Control*>(popup == &sell
                                                                                            ? &sell.sell_button()
                                                                                            : &buy.buy_button())}) {
                const Point2I at = button->position();
                const Dimensions2I size = button->dimensions();
                EXPECT_EQ(at.y, buttons_y);
                const tovek::math::Rect2 place(at, size);
                EXPECT_TRUE(place.intersection({face.drawn_picture_position(), face.drawn_picture_size()}).is_empty())
                    << "the picture lies over a button";
                EXPECT_TRUE(
                    place.intersection({popup->description().position(), popup->description().dimensions()}).is_empty())
                    << "the description lies over a button";
                EXPECT_LE(at.y + size.height, popup->dimensions().height) << "inside the popup";
            }
        }
    }
}

TEST(ShopNoteControlTest, TheTitleTextAndButtonAreCentredOverTheWholeNote) {
    // As wide as a buy popup (from the picture box's x 10 to the description box's right edge
    // at 220), wider for a wider title; the text's lines centred on the middle, OK under them.
    const struct {
        const char* name;
        std::wstring title;
        int width;
    } cases[] = {
        {"a short title", L"Barrel", 210},
        {"a title wider than a buy popup", std::wstring(25, L'T'), 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PopupWorld world;
        PopupWorld::text("root/button/ok/@label", L"OK");
        ShopNoteControl note(c.title, L"aaaaa bbbbb ccccc ddddd eeeee");
        ASSERT_EQ(note.dimensions().width, c.width);
        EXPECT_EQ(note.title_anchor(), Point2I(c.width / 2, 10)) << "the title centred over the note";
        EXPECT_EQ(note.text().position(), Point2I(0, 30));
        EXPECT_EQ(note.text().dimensions().width, c.width) << "no part of the note is left empty";
        EXPECT_GE(note.text().line_count(), 2);
        const tovek::tandry::StringPushButton& ok = note.ok_button();
        EXPECT_EQ(ok.label(), L"OK");
        EXPECT_EQ(ok.position().x + ok.dimensions().width / 2, c.width / 2) << "OK centred";
        EXPECT_EQ(ok.position().y, 30 + note.text().dimensions().height + 10);
        EXPECT_EQ(note.dimensions().height, ok.position().y + ok.dimensions().height + 10);
    }
}

TEST(ShopNoteControlTest, OkEnterAndEscapeCloseIt) {
    PopupWorld world;
    ShopNoteControl note(L"Barrel", L"Full.");
    int closed = 0;
    EXPECT_TRUE(note.on_event(world.key(27)).value) << "no callback yet: nothing to call";
    note.set_close_callback([&] { ++closed; });
    for (const int key : {27, 13}) note.on_event(world.key(key));
    EXPECT_EQ(closed, 2);
    note.ok_button().set_selected(true);
    EXPECT_EQ(closed, 3);
    EXPECT_TRUE(note.on_event(world.key(65)).value);
    EXPECT_EQ(closed, 3) << "another key does nothing";
}

TEST(SellShopVegetationTest, EnterSellsAndEscapeCancels) {
    PopupWorld world;
    SellShopVegetation popup(nullptr, L"Rose", L"5", L"Grows roses.");
    int sold = 0;
    int cancelled = 0;
    EXPECT_TRUE(popup.on_event(world.key(13)).value) << "no callback yet: nothing to call";
    popup.set_sell_callback([&] { ++sold; });
    popup.set_cancel_callback([&] { ++cancelled; });
    popup.on_event(world.key(13));
    EXPECT_EQ(sold, 1);
    popup.on_event(world.key(27));
    EXPECT_EQ(cancelled, 1);
    popup.sell_button().set_selected(true);
    EXPECT_EQ(sold, 2);
    EXPECT_TRUE(popup.on_event(tovek::tandry::SelectPressEvent(&world.feed().input())).value);
    EXPECT_EQ(sold + cancelled, 3);
}

}  // namespace
