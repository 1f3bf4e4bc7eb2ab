// The farm shop's working area over the fixture farm: its items, hover and cursor, popups
// growing and shrinking, and the first-vegetation balloon.
#include <gtest/gtest.h>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/base/cursor_kinds.h"
#include "game/controls/buy_shop_item_control.h"
#include "game/controls/shop_control.h"
#include "game/shop/shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"
#include "game/zeda/vegetation.h"
#include "tandry/base/startup_settings.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/static_text.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/screen_system.h"
#include "tests/game/controls/shop_controls_test_support.h"
#include "tests/game/shop/shop_test_support.h"

namespace {

using tovek::harvora::ShopControl;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// The fixture farm's shop (ridges, barrels, boxes and the well at (300, 50)) on a screen of
// 800 x 600; the first vegetation is planted already unless a test says otherwise.
class ShopControlWorld {
public:
    // The skin, the marks and the sizes are ready before any shop exists. make() builds from the
    // state it finds, so a test changes marks, money or texts first and calls it afterwards.
    explicit ShopControlWorld(const std::string& location = farm_test::location_1_xml) : world(location) {
        shop_controls_test::add_popup_skin(world.fixture());
        world.well_without_pail_control();
        world.game().set_mark("first_vegetation");
        root.set_dimensions({800, 600});
        // Balloons keep inside the window the skins are made for.
        tovek::tandry::set_screen_dimensions(800, 600);
    }
    // The screen's size is shared by the whole test program, so the old one is put back for the
    // tests that follow.
    ~ShopControlWorld() { tovek::tandry::set_screen_dimensions(window_before_.width, window_before_.height); }
    std::unique_ptr<ShopControl> make() { return std::make_unique<ShopControl>(&root, &world.farm(), screens); }
    // The popup animations move on one frame at a time: a draw, then an update.
    void frames(ShopControl& shop, int count, float dt = 0.01f) {
        // Each turn is one draw and one update, in that order, onto a picture that is thrown away.
        // With the default step, 15 frames make 0.15 s.
        Lumo::MemoryImage target;
        target.CreateEmpty(800, 600);
        Lumo::Graphics graphics(&target);
        for (int i = 0; i < count; ++i) {
            shop.on_draw(graphics);
            shop.update(dt);
        }
    }
    tovek::tandry::PositionEvent move(int x, int y) { return feed.move(x, y); }
    tovek::tandry::SelectPressEvent press(int x, int y) { return feed.make<tovek::tandry::SelectPressEvent>(x, y); }
    // The cursor onto the well item at (330, 80), then a press there: the well's popup opens.
    void click_well(ShopControl& shop) {
        // The move comes first so that the well is already hovered when the press arrives, as with
        // a real mouse.
        shop.on_event(move(330, 80));
        shop.on_event(press(330, 80));
    }

    // Read while the members are initialised, which is before the constructor's body sets 800 x
    // 600; the destructor relies on that.
    const Dimensions2I window_before_ = tovek::tandry::screen_dimensions();
    shop_test::ShopWorld world;
    tovek::tandry::Control root;
    tovek::tandry::ScreenSystem screens{nullptr, nullptr};
    tandry_test::EventFeed feed;
};

TEST(ShopControlTest, BuildsTheListedItemsThatTheShopOffers) {
    const struct {
        const char* name;
        const char* shop;
        std::vector<std::string> kinds;
    } cases[] = {
        {"every kind", "<shop><buy items=\"ridges;water_storage;product_storage;well\"/></shop>",
         {"ridges", "water", "product", "well"}},
        {"an unknown name is skipped", "<shop><buy items=\"well; rocket; ridges;\"/></shop>", {"well", "ridges"}},
        {"no items attribute", "<shop><buy/></shop>", {}},
        {"no shop node", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShopControlWorld world(shop_test::with_shop(c.shop));
        auto shop = world.make();
        std::vector<std::string> kinds;
        for (const auto& item : shop->items()) {
            // The items are told apart by their types; whatever is none of the first three counts
            // as a product storage.
            if (dynamic_cast<tovek::harvora::RidgesShopItem*>(item.get()))
                kinds.push_back("ridges");
            else if (dynamic_cast<tovek::harvora::WellShopItem*>(item.get()))
                kinds.push_back("well");
            else if (dynamic_cast<tovek::harvora::WaterStorageShopItem*>(item.get()))
                kinds.push_back("water");
            else
                kinds.push_back("product");
        }
        EXPECT_EQ(kinds, c.kinds);
        // Both lists that are not empty name the ridges, so ridges() must be set for them and null
        // for the empty ones.
        EXPECT_EQ(shop->ridges() != nullptr, !c.kinds.empty() && c.kinds != std::vector<std::string>{"well"});
    }

    ShopControlWorld without_well;
    without_well.world.game().reset_mark("shop_well");
    // The fixture lists four items. Without its mark the well is left out, and three remain.
    EXPECT_EQ(without_well.make()->items().size(), 3u) << "an item the shop does not offer is dropped";
}

TEST(ShopControlTest, WithoutItsPictureTheShopTakesItsParentsSize) {
    // The test has no picture files: the location's picture is missing.
    ShopControlWorld world;
    // Unlike the 800 x 600 of the window, so the size the shop ends up with can only have come
    // from its parent.
    world.root.set_dimensions({640, 480});
    auto shop = world.make();
    EXPECT_EQ(shop->background(), nullptr);
    EXPECT_EQ(shop->dimensions(), Dimensions2I(640, 480));
    EXPECT_EQ(shop->position(), Point2I(0, 0));
    EXPECT_EQ(shop->parent(), &world.root);
    EXPECT_FALSE(shop->items().empty());
}

TEST(ShopControlTest, HoverSelectsTheItemAndNamesTheCursorAndAPressResetsIt) {
    ShopControlWorld world;
    auto shop = world.make();
    // The event is handed on although the shop has used it: the hover and the cursor change all
    // the same.
    EXPECT_FALSE(shop->on_event(world.move(330, 80)).value) << "the shop never takes an event";
    auto* well = dynamic_cast<tovek::harvora::WellShopItem*>(shop->hovered());
    ASSERT_NE(well, nullptr);
    EXPECT_TRUE(well->is_selected());
    EXPECT_EQ(shop->cursor_kind(), tovek::harvora::cursor_buy);

    // Nothing stands at this point, so the item left behind has to be deselected as well as
    // forgotten.
    shop->on_event(world.move(10, 590));
    EXPECT_EQ(shop->hovered(), nullptr);
    EXPECT_FALSE(well->is_selected());
    EXPECT_EQ(shop->cursor_kind(), tovek::harvora::cursor_normal);

    // Back on the well, so that the cursor has something to be reset from by the press.
    shop->on_event(world.move(330, 80));
    EXPECT_EQ(shop->cursor_kind(), tovek::harvora::cursor_buy);
    EXPECT_FALSE(shop->on_event(world.press(10, 590)).value);
    EXPECT_EQ(shop->cursor_kind(), tovek::harvora::cursor_normal) << "a press on nothing resets the cursor too";
    EXPECT_EQ(shop->popup(), nullptr);

    // An event another control took is left alone.
    auto taken = world.move(10, 590);
    taken.set_processed_by(&world.root);
    shop->on_event(taken);
    // Still the well of the last move: neither the press on nothing nor the event taken by another
    // control has changed the hover.
    EXPECT_EQ(shop->hovered(), well);
}

TEST(ShopControlTest, APopupGrowsFromTheClickPointAndShrinksBackIntoIt) {
    ShopControlWorld world;
    auto shop = world.make();
    world.click_well(*shop);
    // This pointer is used to the end of the test, after the popup has closed. That works because
    // the shop keeps the closed frame until another popup replaces it.
    tovek::tandry::Tooltip* popup = shop->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), shop.get());
    EXPECT_FALSE(popup->is_visible()) << "hidden while it grows";
    EXPECT_EQ(shop->click_point(), Point2I(330, 80));
    const Dimensions2I size = popup->dimensions();
    // The frame is centred on the shop and not placed at the click; the click point is only where
    // the growth starts.
    EXPECT_EQ(popup->position(), Point2I((800 - size.width) / 2, (600 - size.height) / 2));
    ASSERT_EQ(shop->controllers().size(), 1u);

    // 14 frames make 0.14 s, just short of the 0.15 s of growth, and two more make 0.16 s.
    // Checking on either side avoids the rounding of a sum that should be exactly 0.15.
    world.frames(*shop, 14);
    EXPECT_FALSE(popup->is_visible());
    world.frames(*shop, 2);
    EXPECT_TRUE(popup->is_visible()) << "grown after 0.15 s";

    auto* content = dynamic_cast<tovek::harvora::BuyShopItemControl*>(popup->content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->face().title(), L"Name of well");
    EXPECT_EQ(content->face().price(), L"Price: 400");
    ASSERT_TRUE(content->buy_button().is_visible()) << "money 1000 pays 400";
    // Selecting the button buys at once: 1000 - 400 = 600.
    content->buy_button().set_selected(true);
    EXPECT_EQ(world.world.game().money(), 600);
    EXPECT_EQ(popup->parent(), nullptr) << "closed after the purchase";
    EXPECT_EQ(shop->popup(), popup) << "kept until the next popup";
    // 0.2 s is longer than the shrinking, after which the shop drops the controller that ran it.
    world.frames(*shop, 20);
    EXPECT_TRUE(shop->controllers().empty());
}

TEST(ShopControlTest, APressOnABoxThatDoesNotAnswerOpensNothing) {
    ShopControlWorld world;
    // The box's refusal depends on the day, so the test makes sure of it before relying on it.
    ASSERT_EQ(world.world.game().day(), 0);
    auto shop = world.make();
    // The first box stands at (690, 150), 25 x 30: before the first day it buys and opens nothing.
    shop->on_event(world.move(700, 160));
    // The cursor already tells that a click here will do nothing, before the press is sent.
    EXPECT_EQ(shop->cursor_kind(), tovek::harvora::cursor_normal);
    const int money = world.world.game().money();
    shop->on_event(world.press(700, 160));
    EXPECT_EQ(shop->popup(), nullptr);
    EXPECT_TRUE(shop->controllers().empty()) << "nothing grows out of the click point";
    EXPECT_EQ(world.world.game().money(), money);
}

// An item with neither a popup of its own nor a picture.
class BareItem : public tovek::harvora::ShopItem {
public:
    // Returned by reference, so the empty text has to be a member; the description shares it.
    const std::wstring& title() const override { return title_; }
    int price() const override { return 0; }
    // No picture: together with the popup it does not provide, this leaves the shop nothing to put
    // into a frame.
    Lumo::Image* picture() const override { return nullptr; }
    const std::wstring& description() const override { return title_; }
    bool is_busy() const override { return false; }
    std::shared_ptr<ShopItem> clone() const override { return std::make_shared<BareItem>(); }
    tovek::harvora::CursorKind cursor_kind() const override { return tovek::harvora::cursor_normal; }

private:
    std::wstring title_;
};

TEST(ShopControlTest, AnItemWithoutPopupOrPictureLeavesANewEmptyFrame) {
    ShopControlWorld world;
    auto shop = world.make();
    // A popup is opened and fully grown first, so that there is an old frame to replace and no
    // controller left over from its growth.
    world.click_well(*shop);
    world.frames(*shop, 20);
    tovek::tandry::Tooltip* open = shop->popup();
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->parent(), shop.get());
    BareItem bare;
    shop->open_item_popup(bare, {500, 500});
    ASSERT_NE(shop->popup(), nullptr);
    EXPECT_NE(shop->popup(), open) << "a new frame replaces the old one";
    EXPECT_EQ(shop->popup()->parent(), nullptr) << "the new frame stays empty and is not shown";
    EXPECT_EQ(shop->popup()->content(), nullptr);
    // The click point still belongs to the well. It changes only when there is a popup to grow
    // from it, and (500, 500) led to none.
    EXPECT_EQ(shop->click_point(), Point2I(330, 80)) << "nothing more happens";
    // The old frame went without shrinking, and the empty one does not grow.
    EXPECT_TRUE(shop->controllers().empty());
}

TEST(ShopControlTest, NoBuyButtonBelowThePriceAndEscapeCloses) {
    ShopControlWorld world;
    // One below the well's price of 400, the closest amount that must not be enough.
    world.world.game().set_money(399);
    auto shop = world.make();
    world.click_well(*shop);
    auto* content = dynamic_cast<tovek::harvora::BuyShopItemControl*>(shop->popup()->content());
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->buy_button().is_visible());
    // 13 is Enter. With the buy button hidden it neither buys nor closes the popup, while 27,
    // Escape, closes it below. The keys go straight to the content, so the test need not wait for
    // the growth.
    content->on_event(tovek::tandry::KeyPressEvent(&world.feed.input(), 13, false));
    EXPECT_EQ(world.world.game().money(), 399);
    EXPECT_EQ(shop->popup()->parent(), shop.get());
    content->on_event(tovek::tandry::KeyPressEvent(&world.feed.input(), 27, false));
    EXPECT_EQ(shop->popup()->parent(), nullptr);
}

TEST(ShopControlTest, ARefreshDropsThePopupOfTheItemsItReplaces) {
    ShopControlWorld world;
    auto shop = world.make();
    world.click_well(*shop);
    ASSERT_NE(shop->popup(), nullptr);
    // No frame has passed since the click, so the refresh comes while the popup is still growing.
    // The popup was made for an item that is now replaced, so it is dropped altogether, unlike a
    // closed one, which popup() still returns.
    shop->refresh();
    EXPECT_EQ(shop->popup(), nullptr);
    // The growth begun for the dropped frame must end as well and leave no controller behind.
    world.frames(*shop, 20);
    EXPECT_TRUE(shop->controllers().empty());
    EXPECT_EQ(world.world.game().money(), 1000);
}

TEST(ShopControlTest, AnItemThatHandlesTheClickItselfKeepsTheOldPopup) {
    ShopControlWorld world;
    auto shop = world.make();
    world.click_well(*shop);
    tovek::tandry::Tooltip* popup = shop->popup();
    ASSERT_NE(popup, nullptr);
    // The ridges answer a click on a ridge themselves.
    shop->open_item_popup(*shop->ridges(), {120, 320});
    // Once the item has answered the click, the shop changes neither its popup nor its click
    // point, even though the call gave a new one.
    EXPECT_EQ(shop->popup(), popup);
    EXPECT_EQ(shop->click_point(), Point2I(330, 80));
}

TEST(ShopControlTest, TheFirstVegetationBalloonPointsAtTheRidgeUntilTheMarkIsSet) {
    ShopControlWorld world;
    // Reset before make(), since the balloons are first set up while the shop is being built.
    world.world.game().reset_mark("first_vegetation");
    auto shop = world.make();
    Point2I target;
    // The balloon needs a ridge to point at; with none to offer there would be no target.
    ASSERT_TRUE(shop->ridges()->buy_vegetation_target(target));
    ASSERT_NE(shop->balloon(ShopControl::first_vegetation_balloon), nullptr);
    EXPECT_EQ(shop->balloon(ShopControl::first_vegetation_balloon)->parent(), shop.get());
    EXPECT_FALSE(shop->first_vegetation_done()) << "day 0 sets no mark";
    shop->hide_first_vegetation_hint();
    EXPECT_EQ(shop->balloon(ShopControl::first_vegetation_balloon), nullptr);
    // Hiding is not lasting. The mark is still missing, so the next update puts the balloon back.
    shop->update(0.01f);
    EXPECT_NE(shop->balloon(ShopControl::first_vegetation_balloon), nullptr) << "back while the ridges show no balloon";

    world.world.game().set_mark("first_vegetation");
    // The mark alone changes nothing on the screen here; the refresh takes the balloon away.
    shop->refresh();
    EXPECT_EQ(shop->balloon(ShopControl::first_vegetation_balloon), nullptr);
    EXPECT_EQ(shop->balloon(ShopControl::sell_balloon), nullptr) << "no player: every hint counts as seen";
    EXPECT_EQ(shop->balloon(ShopControl::water_balloon), nullptr);
}

TEST(ShopControlTest, TheFirstVegetationBalloonSaysItsOneTextWhateverGrowsOnTheFarm) {
    // Plants the farm was given (a new farm's, a quest's seedling) change nothing: the balloon
    // shows the one text until the first vegetation is bought.
    const struct {
        const char* what;
        int planted;
    } cases[] = {{"nothing grows", 0}, {"one plant grows", 1}, {"two plants grow", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopControlWorld world;
        world.world.game().reset_mark("first_vegetation");
        tovek::tandry::skin()->set_text("root/tutorial/@first_vegetation", L"Plant a camomile here.");
        // The fixture farm comes with plants, so they are cleared first; the count in each case is
        // then the whole number of plants on the farm.
        for (const auto& ridge : world.world.farm().ridges())
            if (ridge->vegetation())
                ridge->remove_vegetation();
        for (int i = 0; i < c.planted; ++i) {
            auto plant = std::make_shared<tovek::harvora::Vegetation>();
            plant->set_name("romashka");
            // The farm picks the ridge itself. A false result would mean the plant found no place
            // and the case had fewer plants than it says.
            ASSERT_TRUE(world.world.farm().plant_vegetation(plant));
        }
        ASSERT_EQ(world.world.farm().planted().size(), static_cast<std::size_t>(c.planted));
        auto shop = world.make();
        tovek::tandry::Tooltip* balloon = shop->balloon(ShopControl::first_vegetation_balloon);
        ASSERT_NE(balloon, nullptr) << "an empty ridge is left to plant";
        const auto* text = dynamic_cast<const tovek::tandry::StaticText*>(balloon->content());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), L"Plant a camomile here.");
    }
}

TEST(ShopControlTest, AMirroredBalloonPastTheRightEdgeIsRebuilt) {
    // The balloon's text is N characters of 1 pixel: a balloon N wide, mirrored to stand right
    // of the ridge (20 pixels back), so that its right edge lies at the ridge's x - 20 + N.
    const struct {
        int right_edge;
        bool rebuilt;
    } cases[] = {{800, false}, {801, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right_edge);
        ShopControlWorld world;
        world.world.game().reset_mark("first_vegetation");
        // The fixture's font records instead of drawing and lets a character's width be set. At 1
        // pixel each, the length of the text is the width of the balloon.
        auto* font = static_cast<test_support::RecordingFont*>(tovek::tandry::skin()->font("root/font/default"));
        font->widths[L'|'] = 1;
        world.world.fixture().skin().set("root/tutorial", "text_font", "root/font/default");
        // Far wider than any text used here, so the text stays on one line and its length alone
        // decides the width.
        world.world.fixture().skin().set("root/tutorial", "text_dim", "2000; 200");
        Point2I target;
        {
            // A first shop is made only to learn which ridge the balloon will point at, because
            // the length of the text depends on it. It is gone before the text is set and the real
            // shop is built.
            auto probe = world.make();
            ASSERT_TRUE(probe->ridges()->buy_vegetation_target(target));
        }
        // N follows from the wanted edge: with a ridge at x = 150 and an edge of 801, N = 801 + 20
        // - 150 = 671, and 150 - 20 + 671 gives 801 again.
        tovek::tandry::skin()->set_text("root/tutorial/@first_vegetation",
                                        std::wstring(static_cast<std::size_t>(c.right_edge + 20 - target.x), L'|'));
        auto shop = world.make();
        tovek::tandry::Tooltip* balloon = shop->balloon(ShopControl::first_vegetation_balloon);
        ASSERT_NE(balloon, nullptr);
        ASSERT_TRUE(balloon->is_flipped_horizontal());
        // Makes sure the balloon really ends where the case says; otherwise the check below would
        // say nothing about the limit.
        EXPECT_EQ(balloon->position().x + balloon->dimensions().width, c.right_edge);
        // A rebuilt balloon is a new one, shown.
        balloon->hide();
        // The balloon is fetched again after the update, as a rebuilt one is another object. One
        // that was kept is still hidden, which is how the two cases are told apart.
        shop->update(0.01f);
        balloon = shop->balloon(ShopControl::first_vegetation_balloon);
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->is_visible(), c.rebuilt);
    }
}

TEST(ShopControlTest, TheFirstVegetationBalloonBlinks) {
    ShopControlWorld world;
    world.world.game().reset_mark("first_vegetation");
    world.world.fixture().skin().set("root/tutorial/first_vegetation", "blink_count", "5");
    auto shop = world.make();
    // Blinking starts by hiding the balloon, so the first change after 0.1 s shows it.
    shop->blink_first_vegetation_hint();
    tovek::tandry::Tooltip* balloon = shop->balloon(ShopControl::first_vegetation_balloon);
    ASSERT_NE(balloon, nullptr);
    EXPECT_FALSE(balloon->is_visible());
    std::vector<bool> shown;
    for (int i = 0; i < 8; ++i) {
        shop->update(0.1f);
        shown.push_back(balloon->is_visible());
    }
    // Five changes, one at each step of 0.1 s: shown, hidden, shown, hidden, shown. The count is
    // odd and the start hidden, so it ends shown, and the last three steps change nothing.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, true, true, true}));

    // No refresh follows, so the balloon is still there although the mark is set. Had the blinking
    // started again, it would be hidden now.
    world.world.game().set_mark("first_vegetation");
    shop->blink_first_vegetation_hint();
    EXPECT_TRUE(balloon->is_visible()) << "no blinking once the mark is set";
}

}  // namespace
