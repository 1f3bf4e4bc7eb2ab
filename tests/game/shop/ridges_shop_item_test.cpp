// The ridges in the shop: prices, cursors, the groups that follow the cursor, the three
// trades and their popups.
#include "game/shop/ridges_shop_item.h"

#include <gtest/gtest.h>

#include "game/base/cursor_kinds.h"
#include "game/zeda/vegetation.h"
#include "tandry/controls/tooltip.h"
#include "tests/game/shop/shop_test_support.h"

namespace {

using shop_test::FakeHost;
using shop_test::ShopWorld;
using tovek::harvora::Ridge;
using tovek::harvora::RidgesShopItem;
using tovek::harvora::ShopRidgeNode;
using tovek::harvora::Vegetation;
using tovek::math::Point2I;

// The installed ridges' hot spots, then the place for sale.
const Point2I ridge_spots[] = {{130, 320}, {280, 320}, {430, 320}};
// Continues the row of ridges, 150 to the right of the last one.
const Point2I place_for_sale(580, 320);

// The tests drive a real RidgesShopItem in a real farm, while FakeHost records the groups, popups
// and choosers the item asks for. A test first arranges the ridges and marks, then calls open(),
// and then plays the player by moving the cursor, clicking and calling the recorded callbacks.
class RidgesShopTest : public ::testing::Test {
protected:
    // Both members are built from the world's game, so world_ has to stay declared before them.
    RidgesShopTest() : host_(world_.game()), shop_(world_.game()) {}

    // Kept out of the constructor so that a test can plant, clear and set marks before the item
    // builds its nodes and groups.
    void open() {
        item_ = world_.create<RidgesShopItem>("ridges");
        shop_.append(item_, host_);
    }
    // The cursor moves to the point and presses there.
    void click(const Point2I& point) {
        // The order follows a real click: the move selects the node under the cursor, the host
        // learns the point, and only then comes the press. A press that hits no item returns null
        // and opens nothing.
        shop_.move_cursor(point);
        host_.set_cursor(point);
        if (tovek::harvora::ShopItem* pressed = shop_.press(point))
            host_.open_item_popup(*pressed, point);
    }
    // Steps through the farm's ridges from the first one. The index is not checked and must be
    // below the number of installed ridges, three at the start.
    Ridge& ridge(int index) {
        auto it = world_.farm().ridges().begin();
        std::advance(it, index);
        return **it;
    }
    // Plants a new vegetation of the kind on the ridge, as a farm would.
    std::shared_ptr<Vegetation> plant(int index, const std::string& kind = "romashka") {
        // The vegetation joins the game's items, and the link is then set from both sides, ridge
        // to vegetation and vegetation to ridge. With one side missing, ridge and plant would
        // disagree about each other.
        auto vegetation = std::make_shared<Vegetation>();
        vegetation->set_name(kind);
        world_.game().add_item(vegetation);
        ridge(index).set_vegetation(vegetation);
        vegetation->set_ridge(&ridge(index));
        return vegetation;
    }
    // Gives the tests a known start whatever the farm had planted. Only the three ridges installed
    // at the start are emptied, and the game then drops the items that were taken off.
    void clear_ridges() {
        for (int i = 0; i < 3; ++i) {
            if (ridge(i).vegetation())
                ridge(i).remove_vegetation();
        }
        world_.game().remove_taken_items();
    }
    shop_test::FakeGroup* group(const std::string& suffix) { return host_.group(suffix); }
    // Earlier popups stay in the list, so the newest is at the back. There must be at least one,
    // since back() on an empty list is undefined.
    shop_test::FakeContent& last_content() { return *host_.contents.back(); }

    ShopWorld world_;
    FakeHost host_;
    tovek::harvora::ShopItemList shop_;
    std::shared_ptr<RidgesShopItem> item_;
};

TEST_F(RidgesShopTest, TheNodesAreTheInstalledRidgesThenThePlacesForSale) {
    clear_ridges();
    // Only the middle ridge is planted, so the first empty node, the first planted one and the
    // first place for sale are three different nodes: 0, 1 and 3.
    plant(1);
    open();
    ASSERT_EQ(item_->nodes().size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(item_->nodes()[i]->centre(), ridge_spots[i]);
        EXPECT_TRUE(item_->nodes()[i]->is_installed());
    }
    EXPECT_EQ(item_->nodes()[0]->price(), 20) << "an empty ridge carries the ridge price";
    EXPECT_EQ(item_->nodes()[1]->price(), 5) << "a planted one its vegetation's sale price";
    EXPECT_EQ(item_->nodes()[3]->centre(), place_for_sale);
    EXPECT_FALSE(item_->nodes()[3]->is_installed());
    // The item's own price is that of a ridge, whatever is planted.
    EXPECT_EQ(item_->price(), 20);
    EXPECT_EQ(item_->first_empty_node(), item_->nodes()[0].get());
    EXPECT_EQ(item_->first_vegetation_node(), item_->nodes()[1].get());
    EXPECT_EQ(item_->first_uninstalled_node(), item_->nodes()[3].get());

    // Removing the mark alone does not rebuild the nodes here; refresh() is called to bring them
    // from four down to three.
    world_.game().reset_mark("shop_ridges");
    item_->refresh();
    EXPECT_EQ(item_->nodes().size(), 3u) << "without the mark no place is for sale";
}

TEST_F(RidgesShopTest, TheCursorTellsWhatAClickOnANodeDoes) {
    clear_ridges();
    plant(1);
    open();
    EXPECT_EQ(item_->cursor_kind(), tovek::harvora::cursor_normal) << "no node";
    // One row sets the shop's state, the point the cursor goes to and the cursor expected there.
    struct Case {
        Point2I point;
        bool vegetation_mark;
        bool buyable;
        int cursor;
        const char* what;
    };
    // A place for sale shows the buy cursor even without the vegetation mark. A planted ridge
    // needs the mark to be sold, and an empty one needs both the mark and a kind that can be
    // bought.
    const Case cases[] = {
        {place_for_sale, false, true, tovek::harvora::cursor_buy, "a place for sale"},
        {ridge_spots[1], false, true, tovek::harvora::cursor_normal, "planted, without the mark"},
        {ridge_spots[1], true, true, tovek::harvora::cursor_sell, "planted"},
        {ridge_spots[0], true, true, tovek::harvora::cursor_buy, "empty"},
        {ridge_spots[0], true, false, tovek::harvora::cursor_normal, "empty, nothing to buy"},
        {ridge_spots[0], false, true, tovek::harvora::cursor_normal, "empty, without the mark"},
        {{700, 500}, true, true, tovek::harvora::cursor_normal, "no node"},
    };
    for (const Case& c : cases) {
        if (c.vegetation_mark)
            world_.game().set_mark("shop_vegetation");
        else
            world_.game().reset_mark("shop_vegetation");
        // Both kinds are switched together, because one left enabled would still give an empty
        // ridge something to buy.
        for (const char* name : {"romashka", "bluebell"}) {
            if (c.buyable)
                world_.farm().enable_buy_vegetation(name);
            else
                world_.farm().disable_buy_vegetation(name);
        }
        // Leaves every node first, so that a case on the same ridge as the one before it enters
        // the node anew under the changed marks.
        shop_.move_cursor({0, 599});
        EXPECT_EQ(shop_.move_cursor(c.point), c.cursor) << c.what;
    }
    shop_.move_cursor(ridge_spots[0]);
    EXPECT_TRUE(item_->current_node()->is_highlighted());
    // Remembered before the cursor leaves, as current_node() is null afterwards and the highlight
    // could no longer be checked through it.
    ShopRidgeNode* left = item_->current_node();
    shop_.move_cursor({700, 500});
    EXPECT_FALSE(left->is_highlighted()) << "leaving every node deselects the item";
    EXPECT_EQ(item_->current_node(), nullptr);
}

TEST_F(RidgesShopTest, ARidgeIsBoughtForExactlyItsPrice) {
    open();
    // One less than the price of 20. The popup still opens, but without an accept callback.
    world_.game().set_money(19);
    click(place_for_sale);
    ASSERT_NE(item_->popup(), nullptr);
    EXPECT_EQ(last_content().kind, "buy");
    EXPECT_EQ(last_content().title, L"Name of ridge");
    EXPECT_EQ(last_content().price_line, L"Price: 20");
    EXPECT_FALSE(last_content().on_accept) << "no working buy button below the price";
    // Called directly, past the popup, to show that the purchase checks the money for itself.
    item_->buy();
    EXPECT_EQ(world_.farm().installed_ridge_count(), 3) << "buy refuses too";
    last_content().on_cancel();
    EXPECT_EQ(item_->popup(), nullptr);

    world_.game().set_money(20);
    click(place_for_sale);
    // The callback is tested before it is called, because calling an empty std::function throws.
    ASSERT_TRUE(last_content().on_accept);
    last_content().on_accept();
    // 20 - 20 leaves nothing, so exactly the price was taken.
    EXPECT_EQ(world_.game().money(), 0);
    EXPECT_EQ(world_.farm().installed_ridge_count(), 4);
    EXPECT_TRUE(world_.farm().uninstalled_ridges().empty());
    EXPECT_EQ(item_->popup(), nullptr) << "the popup closes";
    // The count stays at four: the place for sale became the fourth installed ridge and no new
    // place followed.
    EXPECT_EQ(item_->nodes().size(), 4u);
    EXPECT_TRUE(item_->nodes()[3]->is_installed());
    EXPECT_FALSE(group("/buy_ridge")->visible) << "no place is left for sale";
}

TEST_F(RidgesShopTest, TheRidgePopupGrowsFromTheCursorAndACancelShrinksItBack) {
    open();
    click(place_for_sale);
    ASSERT_NE(item_->popup(), nullptr);
    // The growth starts where the player clicked, not at the centre where the popup ends up.
    EXPECT_EQ(item_->popup_origin(), place_for_sale);
    EXPECT_EQ(item_->popup()->parent(), &host_.control());
    EXPECT_FALSE(item_->popup()->is_visible()) << "the picture grows first";
    const tovek::math::Dimensions2I size = item_->popup()->dimensions();
    // Centred in the 800 x 600 window.
    EXPECT_EQ(item_->popup()->position(), Point2I((800 - size.width) / 2, (600 - size.height) / 2));
    ASSERT_EQ(item_->controllers().size(), 1u);
    // Held here because popup() is null after the cancel, while the frame is still to be checked.
    const auto frame = item_->popup();
    Lumo::MemoryImage screen;
    screen.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&screen);
    // Twenty updates of 0.01 add up to 0.2, enough for the growth to end and show the real popup.
    for (int i = 0; i < 20; ++i) {
        item_->draw(graphics);
        item_->update(0.01f);
    }
    EXPECT_TRUE(frame->is_visible()) << "shown once grown";

    last_content().on_cancel();
    // The popup goes at once on a cancel; what still moves is a picture run by a controller, which
    // the next twenty updates finish.
    EXPECT_EQ(item_->popup(), nullptr);
    EXPECT_EQ(frame->parent(), nullptr);
    EXPECT_FALSE(item_->controllers().empty()) << "the shrinking picture";
    for (int i = 0; i < 20; ++i) {
        item_->draw(graphics);
        item_->update(0.01f);
    }
    EXPECT_TRUE(item_->controllers().empty());
}

TEST_F(RidgesShopTest, GroupsFollowTheCursorAndStandBelowTheNode) {
    clear_ridges();
    // With only the last ridge planted, the groups start at different nodes: buying a vegetation
    // at ridge 0, selling at ridge 2, buying a ridge at the fourth place.
    plant(2);
    open();
    shop_test::FakeGroup* buy_vegetation = group("/buy_veg");
    shop_test::FakeGroup* sell = group("/sell_veg");
    shop_test::FakeGroup* buy_ridge = group("/buy_ridge");
    ASSERT_TRUE(buy_vegetation && sell && buy_ridge);
    // The texts and prices of a group come from paths built from the location, the item's name and
    // the group's suffix.
    EXPECT_EQ(buy_vegetation->spec.button_path,
              "root/locations/location_1/shop_control/click_obj_buttons/ridges/buy_veg");
    EXPECT_EQ(sell->spec.price_path, "root/locations/location_1/shop_control/click_obj_buttons/ridges/sell_veg_price");
    EXPECT_TRUE(buy_vegetation->spec.moving);
    // A group 100 wide stands at (centre x - 50, centre y + 20) of its first node.
    EXPECT_EQ(buy_vegetation->at, Point2I(80, 340));
    EXPECT_EQ(sell->at, Point2I(380, 340));
    EXPECT_EQ(sell->price_text, L"5 g");
    EXPECT_EQ(buy_ridge->at, Point2I(530, 340));
    EXPECT_EQ(buy_ridge->price_text, L"20 g");
    for (auto* shown : {buy_vegetation, sell, buy_ridge})
        EXPECT_TRUE(shown->visible);

    // An odd width shows how the centring rounds: 51 / 2 is 25 in whole numbers, so the target is
    // 280 - 25 = 255.
    buy_vegetation->size = {51, 20};
    // Ridge 1 is empty, so the group for buying a vegetation is the one that moves to it.
    shop_.move_cursor(ridge_spots[1]);
    EXPECT_EQ(buy_vegetation->target, Point2I(280 - 25, 340)) << "a group 51 wide";
    EXPECT_EQ(buy_vegetation->moves, 1);
    shop_.move_cursor(ridge_spots[1]);
    EXPECT_EQ(buy_vegetation->moves, 1) << "the second hit test changes nothing";
    // The move only set a target; the group stands there after the shop's update.
    shop_.update(0.01f);
    EXPECT_EQ(buy_vegetation->at, Point2I(255, 340));

    buy_vegetation->click();
    ASSERT_EQ(host_.choosers.size(), 1u) << "the button opens the balloon at its own ridge";
    EXPECT_EQ(host_.balloons_cleared, 1);
    EXPECT_TRUE(item_->is_balloon_shown());
    // The target comes back through the argument, and the return value tells whether there is one.
    // It is the ridge the group had moved to, not the first empty one.
    Point2I target;
    ASSERT_TRUE(item_->buy_vegetation_target(target));
    EXPECT_EQ(target, ridge(1).position());
}

TEST_F(RidgesShopTest, AVegetationIsBoughtOnTheRidgeOfTheBalloon) {
    clear_ridges();
    open();
    // Exactly the price of the vegetation chosen below, so the purchase ends at 0.
    world_.game().set_money(10);
    click(ridge_spots[1]);
    ASSERT_EQ(host_.choosers.size(), 1u);
    ASSERT_TRUE(item_->is_balloon_shown());
    auto chosen = std::make_shared<Vegetation>();
    chosen->set_name("romashka");
    // Stands for the player's choice in the balloon. The new vegetation goes to the ridge that was
    // clicked, although ridge 0 is empty as well.
    host_.choosers.back()->on_choice(chosen);

    // The purchase has to set the link from both sides, as plant() does by hand.
    EXPECT_EQ(ridge(1).vegetation(), chosen);
    EXPECT_EQ(chosen->ridge(), &ridge(1));
    EXPECT_EQ(world_.game().money(), 0);
    EXPECT_TRUE(world_.game().has_mark("first_vegetation"));
    // A second request for the hint is refused, which shows that the purchase has already queued
    // it.
    EXPECT_FALSE(world_.game().tutorial().queue_hint("shop_location_1", "start_day")) << "queued by the purchase";
    EXPECT_FALSE(item_->is_balloon_shown());
    EXPECT_EQ(world_.farm().inventory().count(*chosen), 1);
    // The node was worth the ridge's 20 while empty and now carries the sale price.
    EXPECT_EQ(item_->nodes()[1]->price(), 5);
    EXPECT_TRUE(group("/sell_veg")->visible);
}

TEST_F(RidgesShopTest, AStaleBalloonBuysNothingTheMoneyDoesNotCover) {
    clear_ridges();
    open();
    world_.game().set_money(10);
    click(ridge_spots[0]);
    // The money drops while the balloon is open, so the check made when it opened no longer holds.
    // The choice must test the price of 10 again and leave money, ridge and mark as they were.
    world_.game().set_money(9);
    auto chosen = std::make_shared<Vegetation>();
    chosen->set_name("romashka");
    host_.choosers.back()->on_choice(chosen);
    EXPECT_EQ(world_.game().money(), 9);
    EXPECT_EQ(ridge(0).vegetation(), nullptr);
    EXPECT_FALSE(world_.game().has_mark("first_vegetation"));
}

TEST_F(RidgesShopTest, SellingTheLastVegetationGivesWayToTheBuyVegetationGroup) {
    clear_ridges();
    plant(0);
    plant(1);
    // Kept to check afterwards that the vegetation sold last has left the game and the inventory.
    const auto last = plant(2);
    world_.game().set_money(0);
    open();
    EXPECT_FALSE(group("/buy_veg")->visible) << "every ridge is planted";
    EXPECT_TRUE(group("/sell_veg")->visible);
    // Each pass is a whole sale, from the click to the closed popup, and brings 5, so three of
    // them make 15.
    for (int i = 0; i < 3; ++i) {
        click(ridge_spots[i]);
        ASSERT_NE(item_->popup(), nullptr) << i;
        EXPECT_EQ(last_content().kind, "sell");
        EXPECT_EQ(last_content().title, L"Name of romashka");
        EXPECT_EQ(last_content().price_line, L"You get 5");
        last_content().on_accept();
        EXPECT_EQ(item_->popup(), nullptr);
    }
    EXPECT_EQ(world_.game().money(), 15);
    EXPECT_EQ(ridge(2).vegetation(), nullptr);
    EXPECT_TRUE(last->is_removed());
    EXPECT_EQ(world_.farm().inventory().count(*last), 0);
    // With nothing left to sell the selling group hides, and the buying group, hidden while all
    // ridges were planted, returns below ridge 0: (130 - 50, 320 + 20).
    EXPECT_FALSE(group("/sell_veg")->visible);
    EXPECT_TRUE(group("/buy_veg")->visible);
    EXPECT_EQ(group("/buy_veg")->target, Point2I(80, 340)) << "at the first ridge";
}

TEST_F(RidgesShopTest, WithoutTheVegetationMarkNothingIsSold) {
    clear_ridges();
    plant(0);
    // The mark is removed before open(), so the group is hidden from the start. The click on a
    // planted ridge then opens no popup.
    world_.game().reset_mark("shop_vegetation");
    open();
    EXPECT_FALSE(group("/sell_veg")->visible);
    click(ridge_spots[0]);
    EXPECT_EQ(item_->popup(), nullptr);
    EXPECT_TRUE(host_.contents.empty());
}

TEST_F(RidgesShopTest, ASalePriceIsPlainInThePopupAndDelimitedOnTheGroup) {
    clear_ridges();
    // Set before planting and opening, so that the nodes and the group are built with the new
    // price. Four digits are the fewest that need a delimiter.
    world_.fixture().skin().set("root/vegetations/romashka", "price_sell", "1500");
    plant(0);
    open();
    EXPECT_EQ(group("/sell_veg")->price_text, L"1,500 g");
    click(ridge_spots[0]);
    EXPECT_EQ(last_content().price_line, L"You get 1500");
}

TEST(RidgesShopPlacesTest, AFarmWithoutRidgePlacesBuildsNoGroups) {
    ShopWorld world;
    // The second location reuses the first one's layout, and the next line sets its ridge count to
    // 0.
    world.fixture().data().write("xml/locations/location_2.xml", farm_test::location_1_xml);
    world.fixture().skin().set("root/locations/location_2/zeda/ridges/at_start", "ridges_count", "0");
    // The name has to be set before the farm is entered, since it decides which location is
    // entered.
    world.game().set_location_name("location_2");
    world.game().enter_zeda();
    FakeHost host(world.game());
    const auto item = world.create<RidgesShopItem>("ridges");
    EXPECT_TRUE(item->nodes().empty());
    // Attaching is where groups would be made, and with no node there is nothing for them to stand
    // at.
    item->attach(host);
    EXPECT_TRUE(host.groups.empty());
    // A change of money followed by an update must not bring up groups later either.
    world.game().set_money(5);
    EXPECT_FALSE(item->update(0.01f));
    EXPECT_TRUE(host.groups.empty());
    // A click is still answered with true although there is no node under it.
    EXPECT_TRUE(item->on_click(host));
    EXPECT_EQ(item->price(), 30) << "location_2's ridge price";
}

TEST(RidgesShopPlacesTest, TheBalloonStandsLeftOfThePointOrMirroredNearTheLeftEdge) {
    ShopWorld world;
    struct Case {
        Point2I point;
        int content_width;
        Point2I at;
        bool flipped;
        const char* what;
    };
    // Without a common skin the frame has no border: it is its content's size.
    const Case cases[] = {
        {{400, 300}, 120, {280, 221}, false, "room on the left"},
        {{100, 300}, 120, {100, 221}, true, "mirrored near the left edge"},
        {{120, 300}, 120, {0, 221}, false, "just fits on the left"},
        {{100, 300}, 701, {-601, 221}, false, "kept: mirrored it would pass 800"},
        {{100, 300}, 700, {100, 221}, true, "mirrored, ending at 800"},
    };
    // Each case builds a new frame, so no flip is carried over from the case before.
    for (const Case& c : cases) {
        auto content = std::make_shared<tovek::tandry::Control>();
        content->set_dimensions({c.content_width, 80});
        tovek::tandry::Tooltip frame("root/buy_shop_item_screen/buy_veg_baloon", content);
        // The frame goes left of the point if it fits: 400 - 120 = 280, and 120 - 120 = 0 just
        // does. From x 100 it would start at -20, so it is mirrored and starts at 100. Mirroring
        // is dropped when the right end would pass 800: a width of 700 ends exactly there, while
        // 701 would end at 801 and stays on the left at -601.
        tovek::harvora::place_popup_at(frame, c.point);
        EXPECT_EQ(frame.position(), c.at) << c.what;
        EXPECT_EQ(frame.is_flipped_horizontal(), c.flipped) << c.what;
    }
}

}  // namespace
