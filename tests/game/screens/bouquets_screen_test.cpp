// The bouquets screen on the sample's first farm: the camomiles given on the first visit, the
// tutorial's four hints and its camomile, the only flower that can be taken, led into one slot
// after the other by a balloon at the camomile and, while it is carried, at its slot; snapping
// under 30 pixels, payment once the "full_bouquet" hint has been read, the sell balloon opening
// below and right of its point, the price labels, selling through the sell slots, a farm
// without an order 0 and an order of two flowers, and the ways out.
#include "game/screens/bouquets_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/app/game_parts.h"
#include "game/controls/sell_products_control.h"
#include "game/screens/tutorial_screen.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bouquet_items.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/static_text.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/adventure_fixture.h"
#include "tests/game/screens/readme_keys.h"

namespace {

using namespace adventure_test;
using tovek::math::Point2I;

class BouquetsScreenTest : public AdventureFixture {
protected:
    void SetUp() override {
        AdventureFixture::SetUp();
        Bouquet::reset_points();
        game().set_location_name("location_1");
        game().enter_zeda();
        farm_ = std::dynamic_pointer_cast<Zeda>(game().current_zeda());
        ASSERT_NE(farm_, nullptr);
        ASSERT_EQ(farm_->bouquet_order_count(), 4);
    }
    void TearDown() override {
        farm_.reset();
        AdventureFixture::TearDown();
    }
    AdventureScreens with_sell_slots() {
        AdventureScreens screens = stand_ins();
        screens.sell_slots = [this](Game&, std::function<void(const std::shared_ptr<InventoryItem>&)> on_sold) {
            sold_ = std::move(on_sold);
            return SellSlots{sell_control_, [this] { ++refreshes_; }};
        };
        return screens;
    }
    std::shared_ptr<BouquetsScreen> open(AdventureScreens screens) {
        auto screen = std::make_shared<BouquetsScreen>(*session_, std::move(screens));
        game_.screens().push_modal_screen(screen.get());
        game_.run(30);
        return screen;
    }
    int camomiles() {
        Product prototype;
        prototype.set_name("p_romashka_1");
        return farm_->inventory().count(prototype);
    }
    void add_camomiles(int n) {
        for (int i = 0; i < n; ++i) {
            auto product = std::make_shared<Product>();
            product->set_name("p_romashka_1");
            game().add_item(product);
        }
    }
    void move_to(const Point2I& at) {
        game_.move_mouse(at.x, at.y);
        game_.run(1);
    }
    void press(const Point2I& at) {
        test_support::PressButton(game_.app(), at.x, at.y, true);
        game_.run(1);
    }
    // Presses at `from` and carries what it picked halfway toward `toward`.
    void pick_up(const Point2I& from, const Point2I& toward) {
        move_to(from);
        press(from);
        move_to(Point2I((from.x + toward.x) / 2, (from.y + toward.y) / 2));
    }
    void release(const Point2I& at) {
        test_support::PressButton(game_.app(), at.x, at.y, false);
        game_.run(1);
    }
    void drag(const Point2I& from, const Point2I& to) {
        pick_up(from, to);
        move_to(to);
        release(to);
    }
    // A couple of updates more, for the screen to have taken the input given last.
    void settle_input() { game_.run(2); }
    void add_product(const std::string& name) {
        auto product = std::make_shared<Product>();
        product->set_name(name);
        game().add_item(product);
    }
    static std::wstring text_of(const tovek::tandry::Tooltip& balloon) {
        const auto* text = dynamic_cast<const tovek::tandry::StaticText*>(balloon.content());
        return text ? text->text() : std::wstring();
    }
    // Where the balloon's tail ends: 20 pixels in from the side it opens away from, on its top
    // when it opens downward, else on its bottom.
    static Point2I tail_of(const tovek::tandry::Tooltip& balloon) {
        const tovek::math::Rect2 whole(balloon.position(), balloon.dimensions());
        return Point2I(balloon.is_flipped_horizontal() ? whole.left() + 20 : whole.right() - 20,
                       balloon.is_flipped_vertical() ? whole.top() : whole.bottom());
    }
    // The balloon says the skin text and its tail ends at the point.
    static void expect_balloon(const tovek::tandry::Tooltip* balloon, const char* text, const Point2I& at) {
        ASSERT_NE(balloon, nullptr) << text;
        EXPECT_EQ(text_of(*balloon), tovek::tandry::skin()->text(text));
        EXPECT_EQ(tail_of(*balloon), at) << text;
    }

    std::shared_ptr<Zeda> farm_;
    std::shared_ptr<tovek::tandry::Control> sell_control_ = std::make_shared<tovek::tandry::Control>();
    std::function<void(const std::shared_ptr<InventoryItem>&)> sold_;
    int refreshes_ = 0;
};

TEST_F(BouquetsScreenTest, TheFirstVisitMakesUpFourCamomiles) {
    const struct {
        int held, after;
        bool seen;
    } cases[] = {{0, 4, false}, {1, 4, false}, {3, 4, false}, {4, 4, false}, {6, 6, false}, {1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << (c.seen ? " seen" : ""));
        while (camomiles() > 0) {
            Product prototype;
            prototype.set_name("p_romashka_1");
            farm_->inventory().remove(prototype, camomiles());
            farm_->inventory().remove_taken();
        }
        add_camomiles(c.held);
        user().remove_seen_hint("bouquets");
        if (c.seen)
            user().add_seen_hint("bouquets");
        BouquetsScreen screen(*session_, with_sell_slots());
        EXPECT_EQ(camomiles(), c.after);
        EXPECT_EQ(static_cast<int>(screen.basket().flowers().size()), c.after) << "one flower per product";
    }
}

TEST_F(BouquetsScreenTest, TheTutorialLeadsTheCamomileIntoOneSlotAfterTheOther) {
    auto screen = open(with_sell_slots());
    const Bouquet& order = farm_->bouquet_order(0);
    ASSERT_EQ(order.item_count(), 3);
    EXPECT_FALSE(sell_control_->is_enabled()) << "no selling while the tutorial runs";
    const int money = game().money();
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(screen->tutorial_order(), 0);
        EXPECT_EQ(screen->tutorial_slot(), slot);
        const BouquetItem* camomile = screen->forced_flower();
        ASSERT_NE(camomile, nullptr);
        const Point2I to = order.slot_position(slot);
        pick_up(camomile->position(), to);
        ASSERT_EQ(screen->basket().carried().get(), camomile) << "the camomile is carried";
        // Dropped on another slot it does not stay there: only the tutorial's slot takes it.
        const int other = (slot + 1) % 3;
        if (!order.placed(other)) {
            move_to(order.slot_position(other));
            release(order.slot_position(other));
            EXPECT_EQ(order.placed(other), nullptr);
            pick_up(camomile->position(), to);
        }
        move_to(to);
        release(to);
        EXPECT_EQ(order.placed(slot).get(), camomile);
    }
    EXPECT_EQ(screen->tutorial_slot(), -1);
    EXPECT_EQ(screen->forced_flower(), nullptr);
    EXPECT_EQ(screen->take_balloon(), nullptr) << "the order is full: the balloon goes";
    EXPECT_TRUE(user().has_seen_hint("bouquets"));
    EXPECT_TRUE(sell_control_->is_enabled());
    // The full order waits for the "full_bouquet" hint, then is paid and replaced.
    EXPECT_EQ(screen->pending_order(), &order);
    EXPECT_EQ(game().money(), money);
    const auto& queue = game().tutorial().queues().at("bouquets");
    EXPECT_EQ(queue.back(), "full_bouquet");
    auto cover = made("hint");
    game_.screens().push_modal_screen(cover.get());
    game_.run(2);
    close_top();
    EXPECT_EQ(screen->pending_order(), nullptr);
    EXPECT_GT(game().money(), money);
    EXPECT_FALSE(order.is_complete()) << "a new order in its place";
    EXPECT_EQ(camomiles(), 1) << "three of the four camomiles went into the bouquet";
}

// While the tutorial runs, the first camomile of the basket is the one flower that can be taken:
// a press on another camomile, on a golden camomile or on a camomile already in the order takes
// nothing.
TEST_F(BouquetsScreenTest, OnlyTheTutorialsCamomileCanBeTaken) {
    add_product("p_romashka_2");
    add_product("p_romashka_2");
    auto screen = open(with_sell_slots());
    const Bouquet& order = farm_->bouquet_order(0);
    const BouquetItem* camomile = screen->forced_flower();
    ASSERT_NE(camomile, nullptr);
    EXPECT_EQ(screen->basket().flowers().size(), 6u) << "four camomiles and two golden ones";
    for (const auto& flower : screen->basket().flowers()) {
        const auto* product = dynamic_cast<const ProductBouquetItem*>(flower.get());
        if (product && product->product_name() == "p_romashka_1") {
            EXPECT_EQ(flower.get(), camomile) << "the first camomile of the basket";
            break;
        }
    }
    const auto take_at = [&](const Point2I& at) {
        move_to(at);
        press(at);
        settle_input();
        const BouquetItem* taken = screen->basket().carried().get();
        release(at);
        settle_input();
        return taken;
    };
    int reach = 0;
    for (const auto& flower : screen->basket().flowers())
        if (flower.get() == camomile)
            reach = flower->pick_radius();
    ASSERT_GT(reach, 0);
    std::set<std::string> tried;
    for (const auto& flower : screen->basket().flowers()) {
        const Point2I at = flower->position();
        // (A press there would reach the tutorial's camomile itself.)
        if (flower.get() == camomile || pixel_distance(at, camomile->position()) <= reach)
            continue;
        const auto* product = dynamic_cast<const ProductBouquetItem*>(flower.get());
        ASSERT_NE(product, nullptr);
        SCOPED_TRACE(product->product_name());
        tried.insert(product->product_name());
        EXPECT_EQ(take_at(at), nullptr);
    }
    EXPECT_EQ(tried, (std::set<std::string>{"p_romashka_1", "p_romashka_2"}));
    EXPECT_EQ(take_at(camomile->position()), camomile);

    // Laid into the first slot, it stays there: the next camomile is the one to take.
    drag(camomile->position(), order.slot_position(0));
    settle_input();
    ASSERT_EQ(order.placed(0).get(), camomile);
    ASSERT_NE(screen->forced_flower(), camomile);
    EXPECT_EQ(take_at(order.slot_position(0)), nullptr);
    EXPECT_EQ(order.placed(0).get(), camomile);
}

// The tutorial's balloon points at the camomile to take and, while it is carried, at the slot it
// goes into, each with the text that says so; let go anywhere else, it points at the camomile
// again.
TEST_F(BouquetsScreenTest, TheTutorialsBalloonPointsAtTheCamomileAndWhileItIsCarriedAtItsSlot) {
    auto screen = open(with_sell_slots());
    const Bouquet& order = farm_->bouquet_order(0);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const BouquetItem* camomile = screen->forced_flower();
        ASSERT_NE(camomile, nullptr);
        const Point2I from = camomile->position();
        expect_balloon(screen->take_balloon(), "root/tutorial/@bouquet_take_flower", from);
        // Pressed on, the camomile is carried: the balloon points at its slot.
        move_to(from);
        press(from);
        settle_input();
        ASSERT_EQ(screen->basket().carried().get(), camomile);
        expect_balloon(screen->take_balloon(), "root/tutorial/@bouquet_drag_to_target", order.slot_position(slot));
        move_to(Point2I(from.x + 5, from.y));
        settle_input();
        expect_balloon(screen->take_balloon(), "root/tutorial/@bouquet_drag_to_target", order.slot_position(slot));
        // Let go in the basket: back at the camomile, where it now lies.
        release(Point2I(from.x + 5, from.y));
        settle_input();
        ASSERT_EQ(screen->basket().carried(), nullptr);
        ASSERT_EQ(screen->forced_flower(), camomile);
        expect_balloon(screen->take_balloon(), "root/tutorial/@bouquet_take_flower", camomile->position());
        // Carried out of the window: back at the camomile too.
        move_to(camomile->position());
        press(camomile->position());
        settle_input();
        ASSERT_EQ(screen->basket().carried().get(), camomile);
        move_to(Point2I(camomile->position().x, -40));
        settle_input();
        EXPECT_EQ(screen->basket().carried(), nullptr);
        expect_balloon(screen->take_balloon(), "root/tutorial/@bouquet_take_flower", camomile->position());
        drag(camomile->position(), order.slot_position(slot));
        settle_input();
        ASSERT_EQ(order.placed(slot).get(), camomile);
    }
    EXPECT_EQ(screen->take_balloon(), nullptr);
}

// A camomile snapped into the tutorial's slot and carried out of the window goes into the slot
// as on a release, and the tutorial moves on to the next empty slot.
TEST_F(BouquetsScreenTest, ACamomileSnappedIntoTheTutorialsSlotAndCarriedOutOfTheWindowMovesTheTutorialOn) {
    auto screen = open(with_sell_slots());
    const Bouquet& order = farm_->bouquet_order(0);
    const BouquetItem* camomile = screen->forced_flower();
    ASSERT_NE(camomile, nullptr);
    const Point2I slot = order.slot_position(0);
    pick_up(camomile->position(), slot);
    move_to(Point2I(slot.x + 1, slot.y));
    move_to(slot);
    ASSERT_TRUE(screen->basket().is_snapped());
    move_to(Point2I(slot.x, -40));
    settle_input();
    EXPECT_EQ(screen->basket().carried(), nullptr);
    EXPECT_EQ(order.placed(0).get(), camomile);
    EXPECT_EQ(screen->tutorial_slot(), 1) << "the tutorial points at the next empty slot";
    ASSERT_NE(screen->forced_flower(), nullptr);
    EXPECT_NE(screen->forced_flower(), camomile);
    expect_balloon(screen->take_balloon(), "root/tutorial/@bouquet_take_flower", screen->forced_flower()->position());
}

TEST_F(BouquetsScreenTest, AFlowerSnapsIntoItsSlotOnlyUnderThirtyPixels) {
    user().add_seen_hint("bouquets");
    add_camomiles(1);
    auto screen = open(with_sell_slots());
    ASSERT_EQ(screen->basket().flowers().size(), 1u);
    const Point2I from = screen->basket().flowers().front()->position();
    const Point2I slot = farm_->bouquet_order(0).slot_position(1);
    const struct {
        int dx;
        bool snapped;
    } cases[] = {{40, false}, {32, false}, {26, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        const Point2I start =
            screen->basket().flowers().empty() ? from : screen->basket().flowers().front()->position();
        pick_up(start, slot);
        move_to(Point2I(slot.x + c.dx + 1, slot.y));
        move_to(Point2I(slot.x + c.dx, slot.y));
        EXPECT_EQ(screen->basket().is_snapped(), c.snapped);
        // Back to the basket before letting go.
        move_to(start);
        release(start);
        ASSERT_EQ(screen->basket().flowers().size(), 1u) << "the flower is back in the basket";
    }
}

// A camomile let go on a golden camomile's slot goes back to the basket; one snapped into its
// own kind's slot stays there.
TEST_F(BouquetsScreenTest, AFlowerDroppedOnASlotOfAnotherKindGoesBackToTheBasket) {
    for (const char* hint : {"bouquets", "full_bouquet", "bouquet_sell_showed"})
        user().add_seen_hint(hint);
    add_camomiles(1);
    auto screen = open(with_sell_slots());
    const Bouquet* golden_order = nullptr;
    int golden_slot = -1;
    for (int i = 0; i < farm_->bouquet_order_count() && !golden_order; ++i)
        for (int j = 0; j < farm_->bouquet_order(i).item_count(); ++j) {
            const auto* wanted =
                dynamic_cast<const ProductBouquetItem*>(&farm_->bouquet_order(i).wanted_flower(j));
            if (wanted && wanted->product_name() == "p_romashka_2") {
                golden_order = &farm_->bouquet_order(i);
                golden_slot = j;
                break;
            }
        }
    ASSERT_NE(golden_order, nullptr) << "the sample's first farm asks for golden camomiles";
    ASSERT_EQ(screen->basket().flowers().size(), 1u);
    const Point2I slot = golden_order->slot_position(golden_slot);
    drag(screen->basket().flowers().front()->position(), slot);
    EXPECT_EQ(golden_order->placed(golden_slot), nullptr);
    ASSERT_EQ(screen->basket().flowers().size(), 1u) << "the camomile is back in the basket";
    EXPECT_EQ(screen->basket().carried(), nullptr);

    drag(screen->basket().flowers().front()->position(), farm_->bouquet_order(0).slot_position(0));
    EXPECT_NE(farm_->bouquet_order(0).placed(0), nullptr);
}

TEST_F(BouquetsScreenTest, AFullOrderIsPaidAtOnceOnceTheHintWasSeen) {
    readme_keys::expect_readme_says(readme_keys::bouquet_paid_at_once);
    for (const char* hint : {"bouquets", "full_bouquet", "bouquet_sell_showed"})
        user().add_seen_hint(hint);
    add_camomiles(3);
    auto screen = open(with_sell_slots());
    Bouquet& order = farm_->bouquet_order(0);
    game_.frame();
    ASSERT_EQ(screen->price_labels().size(), 4u) << "a label per order from the start";
    const int money = game().money();
    const int paid = static_cast<int>(static_cast<float>(order.price()) * game().skills().value("sell_goods") + 0.5f);
    ASSERT_GT(paid, 0);
    for (int slot = 0; slot < 3; ++slot)
        drag(screen->basket().flowers().front()->position(), order.slot_position(slot));
    EXPECT_EQ(screen->pending_order(), nullptr);
    EXPECT_EQ(game().money(), money + paid);
    // The label shows the new order's price at once.
    const tovek::tandry::StringSpot& label = *screen->price_labels().at(&order);
    std::wstring expected = tovek::tandry::skin()->text("root/bouquet/@price");
    const std::size_t at = expected.find(L"%price%");
    if (at != std::wstring::npos)
        expected.replace(at, 7,
                         std::to_wstring(static_cast<int>(
                             static_cast<float>(order.price()) * game().skills().value("sell_goods") + 0.5f)));
    EXPECT_EQ(label.text(), expected);
    EXPECT_EQ(label.position(), Point2I(order.position().x, order.position().y - 8));
}

TEST_F(BouquetsScreenTest, AFlowerSnappedIntoTheLastSlotAndCarriedOutOfTheWindowStillPaysTheOrder) {
    for (const char* hint : {"bouquets", "full_bouquet", "bouquet_sell_showed"})
        user().add_seen_hint(hint);
    add_camomiles(3);
    auto screen = open(with_sell_slots());
    Bouquet& order = farm_->bouquet_order(0);
    const int money = game().money();
    for (int slot = 0; slot < 2; ++slot)
        drag(screen->basket().flowers().front()->position(), order.slot_position(slot));
    const Point2I from = screen->basket().flowers().front()->position();
    const Point2I slot = order.slot_position(2);
    move_to(from);
    press(from);
    move_to(Point2I(slot.x + 1, slot.y));
    move_to(slot);
    ASSERT_TRUE(screen->basket().is_snapped());
    // The pointer leaves the window with the flower in the last slot: the order is full.
    move_to(Point2I(slot.x, -40));
    EXPECT_EQ(screen->basket().carried(), nullptr);
    EXPECT_GT(game().money(), money) << "the full order was paid, not left full and unpaid";
    EXPECT_FALSE(order.is_complete());
}

TEST_F(BouquetsScreenTest, SellingAProductTakesItsFlowerFromTheBasket) {
    auto screen = open(with_sell_slots());
    ASSERT_TRUE(sold_);
    const std::size_t flowers = screen->basket().flowers().size();
    const int refreshes = refreshes_;
    auto* sold = dynamic_cast<ProductBouquetItem*>(screen->basket().flowers().back().get());
    ASSERT_NE(sold, nullptr);
    const std::shared_ptr<InventoryItem> product = sold->product();
    farm_->inventory().remove(*product, 1);
    farm_->inventory().remove_taken();
    sold_(product);
    EXPECT_EQ(screen->basket().flowers().size(), flowers - 1);
    EXPECT_GT(refreshes_, refreshes) << "the inventory's change refreshed the slots";
}

TEST_F(BouquetsScreenTest, AFarmWithoutAnOrderZeroSkipsTheTutorial) {
    farm_->bouquet_orders().clear();
    auto screen = open(with_sell_slots());
    for (const char* hint : {"bouquets", "full_bouquet", "bouquet_sell_showed"})
        EXPECT_TRUE(user().has_seen_hint(hint)) << hint;
    EXPECT_TRUE(sell_control_->is_enabled());
    EXPECT_EQ(screen->tutorial_slot(), -1);
    EXPECT_EQ(screen->take_balloon(), nullptr);
    game_.frame();
    EXPECT_TRUE(screen->price_labels().empty());
}

TEST_F(BouquetsScreenTest, AnOrderOfTwoFlowersEndsTheTutorialAfterTwo) {
    Bouquet order;
    for (int i = 0; i < 2; ++i) {
        auto product = std::make_shared<Product>();
        product->set_name("p_romashka_1");
        order.add_flower(std::make_shared<ProductBouquetItem>(product));
    }
    order.wanted_flower(1).set_position(Point2I(60, 0));
    farm_->bouquet_orders()[0] = std::move(order);
    auto screen = open(with_sell_slots());
    const Bouquet& placed = farm_->bouquet_order(0);
    for (int slot = 0; slot < 2; ++slot)
        drag(screen->forced_flower()->position(), placed.slot_position(slot));
    EXPECT_TRUE(user().has_seen_hint("bouquets"));
    EXPECT_EQ(screen->tutorial_slot(), -1);
    EXPECT_TRUE(sell_control_->is_enabled()) << "the sell slots are not left disabled";
}

TEST_F(BouquetsScreenTest, AnOrderOfAnotherFlowerSkipsTheTutorialForGood) {
    farm_->bouquet_orders()[0] = farm_->bouquet_order(2);  // golden camomiles first
    auto screen = open(with_sell_slots());
    for (const char* hint : {"bouquets", "full_bouquet", "bouquet_sell_showed"})
        EXPECT_TRUE(user().has_seen_hint(hint)) << hint;
    EXPECT_EQ(screen->basket().flowers().size(), 4u) << "the gift was made before";
}

// After the first full bouquet the sell balloon shows once, mirrored both ways: it opens below
// and right of the sample's point, its tail on the point. After 10 s without a press a balloon
// points at the top of the back button as well.
TEST_F(BouquetsScreenTest, TheSellAndBackBalloons) {
    for (const char* hint : {"bouquets", "full_bouquet"})
        user().add_seen_hint(hint);
    add_camomiles(1);
    auto screen = open(with_sell_slots());
    tovek::tandry::Tooltip* sell = screen->sell_balloon();
    ASSERT_NE(sell, nullptr) << "shown once after the first full bouquet";
    EXPECT_TRUE(sell->is_flipped_horizontal());
    EXPECT_TRUE(sell->is_flipped_vertical());
    const Point2I point = tovek::tandry::TandryPropertyHolder("root/tutorial/bouquet_screen", false)
                              .get_point("sell_flower_tt_pos", Point2I(-1000, -1000));
    ASSERT_NE(point, Point2I(-1000, -1000)) << "the sample places it";
    EXPECT_EQ(sell->position(), Point2I(point.x - 20, point.y));
    expect_balloon(sell, "root/tutorial/@bouquet_show_sell_button", point);
    EXPECT_TRUE(user().has_seen_hint("bouquet_sell_showed"));
    EXPECT_EQ(screen->back_balloon(), nullptr);
    // Ten seconds are at least 500 updates of the main loop.
    game_.run(450);
    EXPECT_EQ(screen->back_balloon(), nullptr);
    ASSERT_TRUE(game_.run_until([&] { return screen->back_balloon() != nullptr; }, 1200))
        << "after 10 s without a press";
    const tovek::tandry::StringButton& back = screen->back_button();
    expect_balloon(screen->back_balloon(), "root/tutorial/@bouquet_show_back",
                   back.position() + tovek::math::Vector2I(back.dimensions().width / 2, 0));
    EXPECT_EQ(screen->sell_balloon(), sell) << "the sell balloon stays until a sale";
    game_.move_mouse(300, 560);
    game_.run(1);
    game_.click(300, 560);
    game_.run(1);
    EXPECT_EQ(screen->back_balloon(), nullptr) << "a press drops it and starts the count again";
    ASSERT_TRUE(sold_);
    ASSERT_EQ(screen->basket().flowers().size(), 1u);
    auto* flower = dynamic_cast<ProductBouquetItem*>(screen->basket().flowers().back().get());
    ASSERT_NE(flower, nullptr);
    sold_(flower->product());
    EXPECT_EQ(screen->sell_balloon(), nullptr) << "a sale drops it";
}

TEST_F(BouquetsScreenTest, TheBouquetsFrameWithTheTutorialsBalloon) {
    auto screen = open(with_sell_slots());
    game_.run(10);
    expect_golden("bouquets");
}

// Each balloon of the bouquet tutorial, placed by the sample's groups, points at what it
// explains on the screen as laid out: the orders (order 0, the tutorial's, for its place, its
// price and the full bouquet; a card reaches about 50 pixels around its places), the basket
// and the first sale slot (the sell balloon opens below and right of its point).
TEST_F(BouquetsScreenTest, TheTutorialsBalloonsPointAtWhatTheyExplain) {
    auto screen = open(with_sell_slots());
    const Point2I nowhere(-1000, -1000);
    auto hint_point = [&](const std::string& hint) {
        return tovek::tandry::TandryPropertyHolder("root/tutorial/" + hint, false).get_point("baloon_pos", nowhere);
    };
    auto on_order = [&](const Point2I& at, int order) {
        const Bouquet& bouquet = farm_->bouquet_order(order);
        for (int slot = 0; slot < bouquet.item_count(); ++slot) {
            const Point2I place = bouquet.slot_position(slot);
            if (std::hypot(at.x - place.x, at.y - place.y) <= 52.0) return true;
        }
        return false;
    };
    auto on_any_order = [&](const Point2I& at) {
        for (int order = 0; order < farm_->bouquet_order_count(); ++order)
            if (on_order(at, order)) return true;
        return false;
    };
    const Point2I orders = hint_point("bouquets_1");
    EXPECT_TRUE(on_any_order(orders)) << orders.x << "; " << orders.y;
    for (const char* hint : {"bouquets_3", "bouquets_4", "full_bouquet"}) {
        const Point2I at = hint_point(hint);
        EXPECT_TRUE(on_order(at, 0)) << hint << " at " << at.x << "; " << at.y;
    }
    tovek::tandry::Skin& skin = *tovek::tandry::skin();
    const Point2I basket = skin.position("root/bouquets_screen/area");
    const int radius = std::stoi(skin.string_value("root/bouquets_screen/area", "radius"));
    const Point2I stock = hint_point("bouquets_2");
    EXPECT_LE(std::hypot(stock.x - basket.x, stock.y - basket.y), radius + 10.0) << stock.x << "; " << stock.y;

    // The sell balloon points at a sale slot.
    tovek::tandry::TandryPropertyHolder slots("root/shop_screen_zeda/sell_products", false);
    const Point2I row = slots.get_point("position", nowhere);
    const Point2I sell =
        tovek::tandry::TandryPropertyHolder("root/tutorial/bouquet_screen", false).get_point("sell_flower_tt_pos", nowhere);
    bool on_a_slot = false;
    for (int n = 1; n <= 4; ++n) {
        tovek::tandry::TandryPropertyHolder slot("root/shop_screen_zeda/sell_products/slots/slot_" + std::to_string(n), false);
        const Point2I inside = slot.get_point("position", nowhere);
        const Point2I corner(row.x + inside.x, row.y + inside.y);
        const tovek::math::Dimensions2I size = slot.get_dimensions("dimensions", tovek::math::Dimensions2I(0, 0));
        on_a_slot = on_a_slot || (sell.x >= corner.x && sell.x < corner.x + size.width && sell.y >= corner.y &&
                                  sell.y < corner.y + size.height);
    }
    EXPECT_TRUE(on_a_slot) << sell.x << "; " << sell.y;
}

// The first visit's hint names every flower the orders want, and where each one that is not
// the tutorial's own grows: the golden camomile of the orders after the first comes from the
// camomile bush that a camomile grows into.
TEST_F(BouquetsScreenTest, TheFirstHintTellsWhereTheOrdersFlowersGrow) {
    const auto lower = [](std::wstring text) {
        for (wchar_t& c : text)
            if (c >= L'A' && c <= L'Z')
                c = static_cast<wchar_t>(c - L'A' + L'a');
        return text;
    };
    tovek::tandry::Skin& skin = *tovek::tandry::skin();
    const std::wstring hint = lower(skin.text("root/tutorial/@bouquets_1"));
    // Each flower an order may want, and the plant it grows on.
    const std::map<std::string, std::string> grows_on = {{"p_romashka_1", "romashka"},
                                                         {"p_romashka_2", "romashka_big"}};
    std::set<std::string> wanted;
    for (const auto& entry : farm_->bouquet_set())
        wanted.insert(entry.begin(), entry.end());
    ASSERT_TRUE(wanted.count("p_romashka_2")) << "later orders want golden camomiles";
    for (const std::string& flower : wanted) {
        SCOPED_TRACE(flower);
        ASSERT_TRUE(grows_on.count(flower));
        EXPECT_NE(hint.find(lower(skin.text("root/item_names/@" + flower))), std::wstring::npos);
        EXPECT_NE(hint.find(lower(skin.text("root/item_names/@" + grows_on.at(flower)))), std::wstring::npos);
    }
}

TEST_F(BouquetsScreenTest, BackAndEscapeLeave) {
    user().add_seen_hint("bouquets");
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        auto screen = open(with_sell_slots());
        if (way == 0) {
            const Point2I at = screen->back_button().absolute_position();
            game_.click(at.x + 5, at.y + 5);
        } else {
            game_.press(platform::vk::Escape);
        }
        EXPECT_TRUE(game_.run_until([&] { return game_.stack_size() == 1; }, 60));
    }
}

// Opened by the farm shop's product storage, the screen brings its four hints one after the
// other, each when the one before is closed, in their order; then the tutorial's own balloon.
TEST_F(BouquetsScreenTest, TheShopsProductStorageOpensItThroughTheGamesParts) {
    const auto& open_screen = default_game_parts().open_bouquets_screen;
    ASSERT_TRUE(open_screen);
    auto screen = open_screen(game());
    auto* bouquets = dynamic_cast<BouquetsScreen*>(screen.get());
    ASSERT_NE(bouquets, nullptr);
    game_.run(3);
    EXPECT_TRUE(screen->is_modal());
    std::vector<std::string> shown;
    for (int hint = 0; hint < 6 && game_.top_screen() != screen.get(); ++hint) {
        auto* balloon = game_.top<TutorialScreen>();
        ASSERT_NE(balloon, nullptr);
        const std::string name = balloon->hint();
        shown.push_back(name);
        EXPECT_TRUE(user().has_seen_hint(balloon->hint()));
        const auto& stack = game_.screens().stack();
        ASSERT_GE(stack.size(), 2u);
        EXPECT_EQ(stack[stack.size() - 2], screen.get()) << "over the bouquets screen";
        EXPECT_EQ(bouquets->take_balloon(), nullptr) << "the tutorial's balloon waits for the hints";
        game_.run(30);
        ASSERT_NE(balloon->close_button(), nullptr);
        const Point2I at = balloon->close_button()->absolute_position();
        game_.click(at.x + 5, at.y + 5);
        // (The next hint's screen may take the closed one's place in memory: its name tells.)
        ASSERT_TRUE(game_.run_until(
            [&] {
                auto* top = game_.top<TutorialScreen>();
                return !top || top->hint() != name;
            },
            60));
        game_.run(5);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"bouquets_1", "bouquets_2", "bouquets_3", "bouquets_4"}));
    EXPECT_EQ(game_.top_screen(), screen.get());
    EXPECT_EQ(game().tutorial().queues().count("bouquets"), 0u) << "none is left";
    ASSERT_NE(bouquets->forced_flower(), nullptr);
    expect_balloon(bouquets->take_balloon(), "root/tutorial/@bouquet_take_flower",
                   bouquets->forced_flower()->position());
}

TEST_F(BouquetsScreenTest, TheGamesOwnScreenSellsThroughTheProductStoragesSellSlots) {
    for (const char* hint : {"bouquets", "full_bouquet", "bouquet_sell_showed", "bouquets_1", "bouquets_2",
                             "bouquets_3", "bouquets_4"})
        user().add_seen_hint(hint);
    add_camomiles(3);
    game().set_money(100);
    auto opened = default_game_parts().open_bouquets_screen(game());
    auto* screen = dynamic_cast<BouquetsScreen*>(opened.get());
    ASSERT_NE(screen, nullptr);
    game_.run(30);
    auto* row = dynamic_cast<SellProductsControl*>(screen->sell_control());
    ASSERT_NE(row, nullptr) << "the product storage's sell slots";
    EXPECT_TRUE(row->is_enabled());
    ASSERT_FALSE(row->slots().empty());
    SellProductsControl::Slot& slot = *row->slots()[0];
    ASSERT_EQ(slot.products().size(), 3u) << "the camomiles, filled when the screen opened";
    ASSERT_EQ(screen->basket().flowers().size(), 3u);

    tovek::tandry::StringButton& sell = slot.sell_button();
    const Point2I at = sell.absolute_position();
    game_.click(at.x + sell.dimensions().width / 2, at.y + sell.dimensions().height / 2);
    game_.run(3);
    EXPECT_EQ(camomiles(), 2);
    EXPECT_GT(game().money(), 100);
    EXPECT_EQ(screen->basket().flowers().size(), 2u) << "the sold camomile left the basket";
    EXPECT_EQ(row->slots()[0]->products().size(), 2u) << "the slots follow the storage";
}

}  // namespace
