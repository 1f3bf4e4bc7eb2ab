// The registry of shop item kinds and the protocol by which the shop drives its items: the
// list from the location document, hits, selection, cursors and the popup rule.
#include "game/shop/shop_item_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/base/cursor_kinds.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/shop_item_registry.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"
#include "tests/game/shop/shop_test_support.h"

namespace {

using shop_test::FakeHost;
using shop_test::ShopWorld;
using tovek::harvora::ShopItem;
using tovek::harvora::ShopItemList;
using tovek::harvora::ShopPopup;
using tovek::math::Point2I;

// An item over a rectangle, with the answers a case gives it.
class ProbeItem : public ShopItem {
public:
    // The picture gets real pixels here, so that a missing picture is decided by has_picture alone
    // and not by an empty image.
    ProbeItem(std::string name, int left, int top, int width, int height)
        : name_(std::move(name)), left_(left), top_(top), width_(width), height_(height) {
        picture_.CreateEmpty(4, 4);
    }

    bool on_click(tovek::harvora::ShopHost&) override { return click_handled; }
    void buy() override { ++bought; }
    const std::wstring& title() const override { return title_; }
    int price() const override { return cost; }
    // The interface hands out a mutable picture from a const method, hence the cast. A null result
    // is how a case plays an item without picture.
    Lumo::Image* picture() const override { return has_picture ? const_cast<Lumo::MemoryImage*>(&picture_) : nullptr; }
    const std::wstring& description() const override { return title_; }
    bool is_busy() const override { return busy; }
    std::shared_ptr<tovek::tandry::Control> buy_control() override { return own_popup; }
    // The left and top edges belong to the item, the right and bottom ones do not: left 100 with
    // width 100 covers x from 100 to 199.
    bool hit_test(const Point2I& point) override {
        return point.x >= left_ && point.x < left_ + width_ && point.y >= top_ && point.y < top_ + height_;
    }
    // Probes are appended to the list directly and never serve as prototypes, so they have nothing
    // to clone.
    std::shared_ptr<ShopItem> clone() const override { return nullptr; }
    tovek::harvora::CursorKind cursor_kind() const override { return cursor; }
    void on_mouse_move(const Point2I&) override { journal->push_back(name_ + " move"); }
    void on_selected() override { journal->push_back(name_ + " selected"); }
    void on_deselected() override { journal->push_back(name_ + " deselected"); }

    // Must be set before the list first moves over or selects the probe, since the callbacks write
    // through it unchecked. Probes may share one journal, which then shows the order of calls
    // across items.
    std::vector<std::string>* journal = nullptr;
    bool click_handled = false;
    bool busy = false;
    bool has_picture = true;
    int cost = 100;
    tovek::harvora::CursorKind cursor = tovek::harvora::cursor_buy;
    int bought = 0;
    std::shared_ptr<tovek::tandry::Control> own_popup;

private:
    std::string name_;
    int left_, top_, width_, height_;
    std::wstring title_ = L"probe";
    Lumo::MemoryImage picture_;
};

TEST(ShopItemRegistryTest, EachCreateGivesAFreshRefreshedItemOfTheKind) {
    ShopWorld world;
    // The cast to a reference throws if the game's item factory is not this registry, so the test
    // ends there instead of reading a wrong object.
    const auto& registry = dynamic_cast<const tovek::harvora::ShopItemRegistry&>(world.game().shop_items());
    ASSERT_EQ(registry.prototypes().size(), 4u);
    for (const char* kind : {"well", "water_storage", "product_storage", "ridges"})
        EXPECT_TRUE(registry.contains(kind));

    // Two items of one kind are made to show that create hands out separate objects: one shared
    // item would carry its state from one shop into another.
    const auto first = world.create<tovek::harvora::RidgesShopItem>("ridges");
    const auto second = world.create<tovek::harvora::RidgesShopItem>("ridges");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->nodes().size(), 4u) << "refreshed: three installed ridges and one place for sale";
    EXPECT_EQ(first->title(), L"Name of ridge");
    EXPECT_EQ(registry.prototypes().at("ridges")->title(), L"") << "prototypes are never refreshed";

    EXPECT_TRUE(world.create<tovek::harvora::WellShopItem>("well")->has_well_data());
    EXPECT_NE(world.create<tovek::harvora::WaterStorageShopItem>("water_storage")->next_picture(), nullptr);
    EXPECT_NE(world.create<tovek::harvora::ProductStorageShopItem>("product_storage")->next_picture(), nullptr);
}

TEST(ShopItemRegistryTest, AnUnknownKindGivesNoItem) {
    ShopWorld world;
    EXPECT_EQ(world.game().shop_items().create("rocket"), nullptr);
    EXPECT_EQ(world.game().shop_items().create(""), nullptr);
}

TEST(ShopItemRegistryTest, PrototypesNeedNoSkin) {
    ShopWorld world;
    // The skin goes before the registry below is built, so a prototype that read a text or picture
    // while being constructed would be caught here.
    tovek::tandry::release_skin();
    ASSERT_EQ(tovek::tandry::skin(), nullptr);
    tovek::harvora::ShopItemRegistry registry(world.game());
    EXPECT_EQ(registry.prototypes().size(), 4u);
}

// Covers the order of the document, a blank after the semicolon, an empty list, a missing
// attribute, a missing shop section and an unknown kind. The unknown kind drops only itself:
// "rocket;ridges" still gives the ridges.
TEST(ShopProtocolTest, TheListFollowsTheLocationDocument) {
    struct Case {
        const char* shop;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"<shop><buy items=\"ridges;water_storage;product_storage;well\"/></shop>",
         {"ridges", "water", "product", "well"}},
        {"<shop><buy items=\"well; ridges\"/></shop>", {"well", "ridges"}},
        {"<shop><buy items=\"\"/></shop>", {}},
        {"<shop><buy/></shop>", {}},
        {"", {}},
        {"<shop><buy items=\"rocket;ridges\"/></shop>", {"ridges"}},
    };
    for (const Case& c : cases) {
        ShopWorld world(shop_test::with_shop(c.shop));
        FakeHost host(world.game());
        ShopItemList shop(world.game());
        shop.build(host);
        std::vector<std::string> kinds;
        for (const auto& item : shop.items()) {
            // The four casts are independent tests rather than an else chain, so an item that
            // passed for two kinds would be listed twice and fail the comparison.
            if (dynamic_cast<tovek::harvora::RidgesShopItem*>(item.get()))
                kinds.push_back("ridges");
            if (dynamic_cast<tovek::harvora::WaterStorageShopItem*>(item.get()))
                kinds.push_back("water");
            if (dynamic_cast<tovek::harvora::ProductStorageShopItem*>(item.get()))
                kinds.push_back("product");
            if (dynamic_cast<tovek::harvora::WellShopItem*>(item.get()))
                kinds.push_back("well");
        }
        EXPECT_EQ(kinds, c.kinds) << c.shop;
        // The shortcut to the ridges item must be null exactly when the list holds no such item,
        // because callers use it without searching the list.
        EXPECT_EQ(shop.ridges() != nullptr, std::find(kinds.begin(), kinds.end(), "ridges") != kinds.end()) << c.shop;
    }
}

TEST(ShopProtocolTest, AnItemTheShopDoesNotOfferIsLeftOut) {
    ShopWorld world;
    // Has to come before build, which decides what is offered; one of the four listed items then
    // falls away and three remain.
    world.game().reset_mark("shop_well");
    FakeHost host(world.game());
    ShopItemList shop(world.game());
    shop.build(host);
    EXPECT_EQ(shop.items().size(), 3u);
    EXPECT_EQ(host.group("well/button"), nullptr) << "an item left out is not attached";
}

// The host keeps every group it ever handed out, detached or not, so groups of dropped items can
// still be examined after a rebuild.
TEST(ShopProtocolTest, DroppedItemsTakeTheirGroupsOffTheShop) {
    ShopWorld world;
    FakeHost host(world.game());
    ShopItemList shop(world.game());
    shop.build(host);
    ASSERT_GE(host.groups.size(), 5u) << "three ridge groups, the barrel's, the box's, the products' and the well's";
    for (const auto& group : host.groups)
        EXPECT_FALSE(group->detached);
    // Building again drops the items of the first build before new ones take their place.
    shop.build(host);
    // Both builds read the same document and attach equally many groups, so the older half belongs
    // to the first build. With 7 groups per build there are 14, and indices 0 to 6 are the old
    // ones.
    const std::size_t first_build = host.groups.size() / 2;
    for (std::size_t i = 0; i < first_build; ++i)
        EXPECT_TRUE(host.groups[i]->detached) << host.groups[i]->spec.button_path;
    shop.clear();
    for (const auto& group : host.groups)
        EXPECT_TRUE(group->detached) << group->spec.button_path;
}

// Drives the list with two overlapping probes instead of real items. The first covers 100 to 199
// on both axes and the second 150 to 249, so they share the square from 150 to 199.
class ShopProtocolDriverTest : public ::testing::Test {
protected:
    ShopProtocolDriverTest() : host_(world_.game()), shop_(world_.game()) {
        first_ = std::make_shared<ProbeItem>("first", 100, 100, 100, 100);
        second_ = std::make_shared<ProbeItem>("second", 150, 150, 100, 100);
        first_->journal = second_->journal = &journal_;
        // A cursor of its own makes the second probe's answer distinguishable from the first's,
        // which keeps the buy cursor.
        second_->cursor = tovek::harvora::cursor_sell;
        shop_.append(first_, host_);
        shop_.append(second_, host_);
    }

    // Declared first because the host and the list take its game when constructed; as members die
    // in reverse order, it also outlives them both.
    ShopWorld world_;
    FakeHost host_;
    ShopItemList shop_;
    std::shared_ptr<ProbeItem> first_;
    std::shared_ptr<ProbeItem> second_;
    std::vector<std::string> journal_;
};

TEST_F(ShopProtocolDriverTest, TheFirstListedItemWinsOverlappingHits) {
    // (175, 175) lies in both probes, (225, 225) only in the second and (50, 50) in neither. A
    // press must pick by the same rule as the hit test, or the player would buy something other
    // than what is highlighted.
    EXPECT_EQ(shop_.item_at({175, 175}), first_.get()) << "though the second draws on top";
    EXPECT_EQ(shop_.item_at({225, 225}), second_.get());
    EXPECT_EQ(shop_.item_at({50, 50}), nullptr);
    EXPECT_EQ(shop_.press({175, 175}), first_.get());
}

TEST_F(ShopProtocolDriverTest, TheSelectionAndTheCursorFollowTheItemUnderThePoint) {
    EXPECT_EQ(shop_.move_cursor({120, 120}), tovek::harvora::cursor_buy);
    EXPECT_EQ(shop_.selected(), first_.get());
    EXPECT_TRUE(first_->is_selected());
    EXPECT_EQ(shop_.move_cursor({230, 230}), tovek::harvora::cursor_sell);
    EXPECT_EQ(shop_.move_cursor({10, 10}), tovek::harvora::cursor_normal);
    EXPECT_EQ(shop_.selected(), nullptr);
    EXPECT_FALSE(second_->is_selected());
    // The old item is deselected before the new one is selected, so two items are never selected
    // at once. A newly selected item hears of its selection before the move itself, and leaving
    // for empty ground sends no move.
    EXPECT_EQ(journal_, (std::vector<std::string>{"first selected", "first move", "first deselected", "second selected",
                                                  "second move", "second deselected"}));

    // The pointer returns to the first item so that the buy cursor is showing again. Without this
    // the cursor would still be normal from the move to empty ground, and the check after the
    // press would prove nothing.
    shop_.move_cursor({120, 120});
    EXPECT_EQ(shop_.press({120, 120}), first_.get());
    EXPECT_EQ(shop_.cursor_kind(), tovek::harvora::cursor_normal) << "a press shows the normal cursor again";
}

TEST_F(ShopProtocolDriverTest, NoPopupOpensForABusyItemOneThatHandlesTheClickOrOneWithoutPicture) {
    struct Case {
        const char* what;
        bool busy, handled, picture;
        ShopPopup::Kind kind;
    };
    const Case cases[] = {
        {"plain", false, false, true, ShopPopup::Kind::standard},
        {"busy", true, false, true, ShopPopup::Kind::none},
        {"handled", false, true, true, ShopPopup::Kind::none},
        {"no picture", false, false, false, ShopPopup::Kind::empty},
    };
    // Each row sets all three answers, so nothing carries over from the row before. A busy item or
    // a handled click gives no popup at all, while a missing picture gives the empty kind.
    for (const Case& c : cases) {
        first_->busy = c.busy;
        first_->click_handled = c.handled;
        first_->has_picture = c.picture;
        EXPECT_EQ(tovek::harvora::choose_popup(*first_, host_, world_.game()).kind, c.kind) << c.what;
    }
    // The picture stays missing on purpose: with the same answers and no popup of its own the item
    // got the empty kind above.
    first_->busy = first_->click_handled = false;
    first_->has_picture = false;
    first_->own_popup = std::make_shared<tovek::tandry::Control>();
    const ShopPopup own = tovek::harvora::choose_popup(*first_, host_, world_.game());
    EXPECT_EQ(own.kind, ShopPopup::Kind::own) << "an item's own popup needs no picture";
    EXPECT_EQ(own.own, first_->own_popup);
}

TEST_F(ShopProtocolDriverTest, TheBuyButtonIsOfferedOnlyWhenTheMoneyCoversThePrice) {
    // The two amounts sit on either side of the limit: 1499 is one short of 1500, and exactly 1500
    // is enough. Too little money still opens the standard popup and only takes away the buying.
    first_->cost = 1500;
    world_.game().set_money(1499);
    const ShopPopup short_of_money = tovek::harvora::choose_popup(*first_, host_, world_.game());
    EXPECT_EQ(short_of_money.kind, ShopPopup::Kind::standard);
    EXPECT_FALSE(short_of_money.can_buy);
    EXPECT_EQ(short_of_money.price_line, L"Price: 1,500");
    EXPECT_EQ(short_of_money.title, L"probe");
    world_.game().set_money(1500);
    EXPECT_TRUE(tovek::harvora::choose_popup(*first_, host_, world_.game()).can_buy);
}

}  // namespace
