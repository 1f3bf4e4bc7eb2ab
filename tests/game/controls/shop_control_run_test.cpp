// The farm shop over the sample's location_1 in the running game: every item's popup grown
// from its click, a camomile bought from the vegetation balloon, water bought until the barrels
// are full, a vegetation sold from its ridge and products sold from their slots, all by input
// through the window; frames with the popups fully grown match golden pictures.
#ifdef HARVORA_GAME_FOLDER
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "foundation/game_random.h"
#include "game/base/user_list.h"
#include "game/controls/buy_shop_item_control.h"
#include "game/controls/buy_vegetation_control.h"
#include "game/controls/buy_water_control.h"
#include "game/controls/sell_products_control.h"
#include "game/controls/sell_shop_vegetation.h"
#include "game/controls/shop_control.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/input.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/basic_screen.h"
#include "tests/game/screens/game_driver.h"
#include "tests/support/golden_frames.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;
using tovek::math::Point2I;

// A screen holding the shop over the whole window, stepped with the game.
class ShopScreen : public tovek::tandry::BasicScreen {
public:
    // The screen's control lies at (0, 0) with the window's size, so points of the shop and of the
    // window are the same and the tests can click where the shop finds an item. It gets its size
    // before the shop is built on it.
    ShopScreen(App& app, Zeda& farm) : BasicScreen(&app.zeda_screen_system(), std::string()) {
        control()->set_position({0, 0});
        control()->set_dimensions({app.width, app.height});
        shop = std::make_unique<ShopControl>(control(), &farm, app.zeda_screen_system());
    }
    // Both controls hang on the base screen's control, so they go while it still exists, the
    // products before the shop.
    ~ShopScreen() override {
        products.reset();
        shop.reset();
    }
    // The shop moves on by a fixed 0.01 s at each calculation, whatever the real time. Lengths of
    // animations can therefore be counted in frames, and the golden pictures repeat.
    void on_calculate() override {
        BasicScreen::on_calculate();
        shop->update(0.01f);
    }
    std::unique_ptr<ShopControl> shop;
    std::unique_ptr<SellProductsControl> products;
};

class ShopControlRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeded before the game starts, so that what is drawn by chance is the same in every run
        // and can match a golden picture.
        tovek::game_random().seed(7);
        game_.start(GameDriver::plain_base);
        game_.app().set_jobs_on_main_thread(true);
        GameSession& session = game_.session();
        // The order matters: a user is selected before the save slot is used, and the new game is
        // begun before session.game() is read.
        session.select_user(session.users().create_user("Ann"));
        session.save_slot()->new_game("adventure");
        // A borrowed pointer: the game belongs to the session, which lives as long as game_.
        game_ptr_ = session.game();
        // As the session does when it starts a game.
        game_ptr_->attach_session(&session);
        // The location is named before the farm is entered; only then is there a current farm to
        // hold.
        game_ptr_->set_location_name("location_1");
        game_ptr_->enter_zeda();
        farm_ = std::static_pointer_cast<Zeda>(game_ptr_->current_zeda());
        game_ptr_->set_money(1000);
        for (const char* mark : {"shop_barrel", "shop_box", "shop_well", "shop_ridges", "shop_vegetation"})
            game_ptr_->set_mark(mark);
        // With this hint seen and "buy_water" not yet, the water test finds the water balloon
        // showing.
        session.user()->add_seen_hint("can_buy_water");
        screen_ = std::make_shared<ShopScreen>(game_.app(), *farm_);
        // The screen system gets a plain pointer while the fixture keeps the ownership, so the
        // screen has to be popped before it is released.
        game_.screens().push_screen(screen_.get());
        game_.run(5);
    }
    // Pops only when this screen is on top, since a test that stopped early may have left another
    // state. Two frames pass before the screen is destroyed, and the farm is released last because
    // the shop refers to it.
    void TearDown() override {
        if (screen_ && game_.top_screen() == screen_.get())
            game_.screens().pop_screen();
        game_.run(2);
        screen_.reset();
        farm_.reset();
    }

    ShopControl& shop() { return *screen_->shop; }
    Game& game() { return *game_ptr_; }

    // A point of the window where the shop finds the item and the condition holds.
    bool find_point(ShopItem* item, Point2I& found, const std::function<bool(const Point2I&)>& also = {}) {
        // Goes row by row from the top left in steps of 2 pixels, so the same scene gives the same
        // point. The extra condition is asked only where the item is found, and the point it last
        // accepts is the result; a condition that moves the hover thus leaves it on that point.
        // Without a match the caller's point stays as it was.
        for (int y = 0; y < 600; y += 2) {
            for (int x = 0; x < 800; x += 2) {
                const Point2I point(x, y);
                if (shop().item_at(point) == item && (!also || also(point))) {
                    found = point;
                    return true;
                }
            }
        }
        return false;
    }
    // Gives the first listed item of the type, or null. The shop owns it, and a refresh replaces
    // the items, so the pointer must be fetched again after one.
    template <class Item>
    Item* item() {
        for (const auto& listed : shop().items())
            if (auto* found = dynamic_cast<Item*>(listed.get()))
                return found;
        return nullptr;
    }
    // The cursor goes first and gets two frames, so the hover is on the item before the press
    // comes. With the three frames after it, a call takes five frames, less than a popup needs to
    // grow.
    void hover_and_click(const Point2I& point) {
        game_.move_mouse(point.x, point.y);
        game_.run(2);
        game_.click(point.x, point.y);
        // The press reaches the screens on the updates after it.
        game_.run(3);
    }
    // The popup shown once its growth ended.
    bool popup_grown() {
        // popup() is set as soon as the growth begins, so only its visibility tells that it has
        // ended. Growing takes about 15 steps of 0.01 s; 40 leave room.
        return game_.run_until([&] { return shop().popup() && shop().popup()->is_visible(); }, 40);
    }
    // Clicks the middle of the control, from its absolute position, so that it works for buttons
    // deep inside a popup.
    void click_control(tovek::tandry::Control& control) {
        const Point2I at = control.absolute_position();
        const auto size = control.dimensions();
        hover_and_click({at.x + size.width / 2, at.y + size.height / 2});
    }

    // The content of a shown popup frame on the shop (the items put their own popups there).
    template <class Content>
    Content* shown_content() {
        // shop().popup() does not know the frames that items put up themselves, so the shop's
        // child widgets are searched for a visible frame with this kind of content. Null means not
        // yet, which lets run_until() ask again each frame.
        for (Lumo::Widget* child : shop().widget()->GetChildren()) {
            auto* frame = dynamic_cast<tovek::tandry::Tooltip*>(tovek::tandry::control_of_widget(child));
            if (frame && frame->is_visible())
                if (auto* content = dynamic_cast<Content*>(frame->content()))
                    return content;
        }
        return nullptr;
    }

    // The popup's content, texts and pictures, lies on the board inside the frame's border:
    // none of it touches the groove along the board's edge.
    static void expect_inside_border(const tovek::tandry::Tooltip& frame) {
        // The content's position is relative to the frame, so it compares directly with the border
        // widths. A failed ASSERT here leaves only this helper; the test that called it goes on.
        const tovek::tandry::Control* content = frame.content();
        ASSERT_NE(content, nullptr);
        const Point2I at = content->position();
        const auto size = content->dimensions();
        const auto outer = frame.dimensions();
        EXPECT_GE(at.x, frame.border_left());
        EXPECT_GE(at.y, frame.border_top());
        EXPECT_LE(at.x + size.width, outer.width - frame.border_right());
        EXPECT_LE(at.y + size.height, outer.height - frame.border_bottom());
    }
    template <class Content>
    static const tovek::tandry::Tooltip* frame_of(const Content& content) {
        // Null when the content does not sit directly in a popup frame, so callers check before
        // using it.
        return dynamic_cast<const tovek::tandry::Tooltip*>(content.parent());
    }

    // The frame against tests/fixtures/game/controls/<name>.png (tests/support/golden_frames.h).
    void expect_golden(const std::string& name) {
        // Takes the whole window, not only the popup, so anything else that changed on the farm
        // shows too. The comparison gives an empty text for a match and otherwise the difference,
        // which then stands in the failure message.
        displaytest::Picture picture;
        picture.width = game_.app().width;
        picture.height = game_.app().height;
        picture.argb = game_.frame();
        const std::string folder = std::string(HARVORA_TEST_FIXTURES) + "/game/controls/";
        EXPECT_EQ(test_support::golden_frame_difference(folder, name, picture, temp_), "") << name;
    }

    GameDriver game_;
    test_support::TempFolder temp_{"harvora-controls-versions"};
    Game* game_ptr_ = nullptr;
    std::shared_ptr<Zeda> farm_;
    std::shared_ptr<ShopScreen> screen_;
};

TEST_F(ShopControlRun, TheWellAndTheBoxOpenTheirBuyPopups) {
    // The items are looked up once for both cases. That holds because cancelling a popup leaves
    // the shop's list of items as it is.
    const struct {
        const char* name;
        ShopItem* item;
    } cases[] = {{"well", item<WellShopItem>()}, {"box", item<ProductStorageShopItem>()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.item, nullptr);
        Point2I point;
        ASSERT_TRUE(find_point(c.item, point));
        hover_and_click(point);
        ASSERT_TRUE(popup_grown());
        EXPECT_EQ(shop().click_point(), point);
        auto* content = dynamic_cast<BuyShopItemControl*>(shop().popup()->content());
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->buy_button().is_visible());
        expect_inside_border(*shop().popup());
        expect_golden(std::string("shop_popup_") + c.name);
        click_control(content->cancel_button());
        // Closing takes the frame off the shop but does not clear popup(), so a missing parent is
        // the sign of a closed popup.
        EXPECT_EQ(shop().popup()->parent(), nullptr);
        // Lets the popup shrink away before the next case clicks, so that it gets in neither the
        // click nor the picture.
        game_.run(20);
    }
}

TEST_F(ShopControlRun, ACamomileBoughtFromTheBalloonAndSoldFromItsRidge) {
    auto* ridges = item<RidgesShopItem>();
    ASSERT_NE(ridges, nullptr);
    Ridge* empty = nullptr;
    // Takes the first ridge without a plant; the later ones are left alone.
    for (const auto& ridge : farm_->ridges())
        if (!ridge->vegetation() && !empty)
            empty = ridge.get();
    ASSERT_NE(empty, nullptr);
    Point2I point;
    // The ridges are one item for the whole farm, so finding the item is not enough: the point
    // must also lie within 5 pixels of this ridge's centre on both axes.
    ASSERT_TRUE(find_point(ridges, point, [&](const Point2I& at) {
        const Point2I centre = empty->position();
        return std::abs(at.x - centre.x) < 6 && std::abs(at.y - centre.y) < 6;
    }));
    hover_and_click(point);
    game_.run(5);
    // This balloon is held by the screen system, not by shop().popup(), which is why it is looked
    // for there.
    auto* balloon = dynamic_cast<tovek::tandry::Tooltip*>(game_.screens().tooltip().get());
    ASSERT_NE(balloon, nullptr);
    auto* choice = dynamic_cast<BuyVegetationControl*>(balloon->content());
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->entries().size(), 1u);
    expect_golden("shop_vegetation_balloon");
    const auto& entry = choice->entries()[0];
    const Point2I corner = choice->absolute_position();
    // Copied before the click, so that nothing of the balloon or its entries is needed once the
    // plant is bought.
    const int price = entry.price;
    // Recording starts with the balloon already open, so only the purchase and the sale are
    // counted.
    tandry_test::RecordedSounds sounds(game_.app());
    // An entry is a picture inside the content and not a control of its own, so its middle is
    // worked out by hand: the content's corner, the picture's place in it and half its size.
    hover_and_click({corner.x + entry.picture_position.x + entry.picture_size.width / 2,
                     corner.y + entry.picture_position.y + entry.picture_size.height / 2});
    EXPECT_TRUE(game().has_mark("first_vegetation"));
    EXPECT_EQ(game().money(), 1000 - price);
    ASSERT_NE(empty->vegetation(), nullptr);
    auto planted = std::dynamic_pointer_cast<Vegetation>(empty->vegetation());
    ASSERT_NE(planted, nullptr);
    EXPECT_STREQ(planted->name(), "romashka");
    EXPECT_EQ(sounds.played("data\\sounds\\vegetation_buy"), 1);

    game_.run(10);
    // The same click as before, but on a ridge that now has a plant, so it offers the sale instead
    // of the purchase.
    hover_and_click(point);
    SellShopVegetation* sale = nullptr;
    // The ridge puts up its own frame, so popup_grown() would not see it. The lambda keeps the
    // content it finds for the lines below.
    ASSERT_TRUE(game_.run_until([&] { return (sale = shown_content<SellShopVegetation>()) != nullptr; }, 40))
        << "the sale popup of the ridge";
    game_.run(5);
    ASSERT_NE(frame_of(*sale), nullptr);
    expect_inside_border(*frame_of(*sale));
    expect_golden("shop_sell_vegetation");
    const int before = game().money();
    click_control(sale->sell_button());
    EXPECT_EQ(empty->vegetation(), nullptr);
    // Only compared with the money before, as the price of the young plant comes from the game's
    // data.
    EXPECT_GT(game().money(), before);
    EXPECT_EQ(sounds.played("data\\sounds\\vegetation_sell"), 1);
}

TEST_F(ShopControlRun, WaterIsBoughtUntilTheBarrelsAreFull) {
    auto* water = item<WaterStorageShopItem>();
    ASSERT_NE(water, nullptr);
    // Room for more water than the farm starts with; the first plant bought, whose balloon
    // comes before the water's.
    farm_->add_storage_level(StorageKind::water);
    game().set_mark("first_vegetation");
    // The level and the mark take effect in the shop through this refresh. It also replaces the
    // items, which is why water is fetched a second time below.
    shop().refresh();
    ASSERT_NE(shop().balloon(ShopControl::water_balloon), nullptr) << "Ann may buy water and has not yet";
    water = item<WaterStorageShopItem>();
    Point2I point;
    tovek::tandry::Input input;
    // The water item covers both the barrels that stand and the next one on offer, and item_at()
    // does not tell them apart. Each candidate is therefore sent to the shop as a cursor move,
    // after which the item says which of the two is hovered.
    ASSERT_TRUE(find_point(water, point, [&](const Point2I& at) {
        input.set_cursor_position(at);
        shop().on_event(tovek::tandry::PositionEvent(&input, {0, 0}));
        return water->hovered() && !water->next_hovered();
    })) << "a point on a barrel";
    hover_and_click(point);
    ASSERT_TRUE(popup_grown());
    auto* popup = dynamic_cast<BuyWaterControl*>(shop().popup()->content());
    ASSERT_NE(popup, nullptr);
    expect_inside_border(*shop().popup());
    // Opening the popup is enough to mark the hint as seen and take the balloon away; nothing has
    // been bought yet.
    EXPECT_TRUE(game().session()->user()->has_seen_hint("buy_water"));
    EXPECT_EQ(shop().balloon(ShopControl::water_balloon), nullptr);
    expect_golden("shop_water_popup");
    // A water object that is never added to the game: it names the inventory to count in and
    // answers whether the limit is reached.
    const Water probe;
    tandry_test::RecordedSounds sounds(game_.app());
    const int water_before = game().inventory_for(probe).count(probe);
    click_control(popup->buy_button());
    EXPECT_EQ(game().inventory_for(probe).count(probe), water_before + 1);
    EXPECT_EQ(sounds.played("data\\sounds\\buy_water"), 1);
    // The same content still stands in the frame, so the pointer to it is good for the second
    // purchase too.
    ASSERT_EQ(shop().popup()->content(), popup) << "one unit leaves room for more";
    click_control(popup->buy_all_button());
    EXPECT_TRUE(probe.is_max_reached(game()));
    EXPECT_EQ(shop().popup()->parent(), nullptr) << "a full storage closes the popup";
    EXPECT_EQ(sounds.played("data\\sounds\\buy_water_all"), 1);
    EXPECT_EQ(sounds.played("data\\sounds\\buy_water"), 1) << "buying all is heard once";
}

TEST_F(ShopControlRun, ProductsAreSoldOneAndAll) {
    // The first plant bought, whose balloon comes before the selling one.
    game().set_mark("first_vegetation");
    EXPECT_EQ(shop().balloon(ShopControl::sell_balloon), nullptr) << "an empty box";
    for (int i = 0; i < 3; ++i) {
        auto product = std::make_shared<Product>();
        product->set_name("p_romashka_1");
        game().add_item(product);
    }
    // The products were added straight to the game, so the shop has to be refreshed before its
    // balloons follow them.
    shop().refresh();
    EXPECT_NE(shop().balloon(ShopControl::sell_balloon), nullptr) << "a box with flowers, and Ann has not sold any";
    game().session()->user()->add_seen_hint("sell_prod");
    shop().refresh();
    EXPECT_EQ(shop().balloon(ShopControl::sell_balloon), nullptr);
    // No callback is given: the control sells without a listener. The screen owns it, and the
    // screen's control only takes it as a child.
    screen_->products = std::make_unique<SellProductsControl>(&game(), nullptr);
    screen_->control()->add_child(screen_->products.get());
    game_.run(5);
    // at() throws when the row has no slot, where an index would read past the end.
    auto& slot = *screen_->products->slots().at(0);
    ASSERT_EQ(slot.products().size(), 3u);
    tandry_test::RecordedSounds sounds(game_.app());
    const int before = game().money();
    click_control(slot.sell_button());
    EXPECT_EQ(slot.products().size(), 2u);
    // The price is taken from the first sale, so the test does not depend on the number in the
    // game's data.
    const int one = game().money() - before;
    EXPECT_GT(one, 0);
    EXPECT_EQ(sounds.played("data\\sounds\\sell_one"), 1);
    EXPECT_EQ(sounds.played("data\\sounds\\sell_all"), 0);
    expect_golden("shop_sell_products");
    click_control(slot.sell_all_button());
    // One product was sold before and two now, so three prices in all have come in since the money
    // was noted.
    EXPECT_EQ(game().money(), before + 3 * one);
    EXPECT_TRUE(slot.is_empty());
    EXPECT_EQ(sounds.played("data\\sounds\\sell_all"), 1);
    EXPECT_EQ(sounds.played("data\\sounds\\sell_one"), 1) << "selling the rest is heard once";
}

// While a buy popup is open or growing it takes every press, and the vegetation balloon takes
// every key and closes at a press outside it: the money cannot change beside either, so a
// barrel offered for its price is still paid in full, and a plant the balloon offered is
// still affordable when chosen.
TEST_F(ShopControlRun, NothingIsSpentBesideAnOpenPopupOrBalloon) {
    auto* water = item<WaterStorageShopItem>();
    auto* ridges = item<RidgesShopItem>();
    ASSERT_NE(water, nullptr);
    ASSERT_NE(ridges, nullptr);
    // The second barrel costs 60, a camomile 5.
    game().set_money(62);
    // The money set above pays for either purchase but not for both: 62 - 5 = 57 is less than the
    // barrel's 60, and 62 - 60 = 2 is less than the camomile's 5.
    Point2I on_next;
    tovek::tandry::Input input;
    ASSERT_TRUE(find_point(water, on_next, [&](const Point2I& at) {
        input.set_cursor_position(at);
        shop().on_event(tovek::tandry::PositionEvent(&input, {0, 0}));
        return water->next_hovered();
    })) << "a point on the next barrel";
    Ridge* empty = nullptr;
    for (const auto& ridge : farm_->ridges())
        if (!ridge->vegetation() && !empty)
            empty = ridge.get();
    ASSERT_NE(empty, nullptr);

    hover_and_click(on_next);
    ASSERT_NE(shop().popup(), nullptr);
    // Five frames have passed since the cursor moved, fewer than the growth needs. The next click
    // thus tests the growing popup and not the grown one.
    ASSERT_FALSE(shop().popup()->is_visible()) << "still growing";
    // The frame already has its final place and size while it is hidden, so the area it will cover
    // can be worked out now.
    const Point2I corner = shop().popup()->position();
    const auto size = shop().popup()->dimensions();
    // A point of the empty ridge that the popup does not cover.
    Point2I on_ridge;
    ASSERT_TRUE(find_point(ridges, on_ridge, [&](const Point2I& at) {
        const bool covered = at.x >= corner.x && at.x < corner.x + size.width && at.y >= corner.y &&
                             at.y < corner.y + size.height;
        // Wider limits than around a ridge's centre alone, because the popup may cover the centre
        // and leave only an edge free.
        return !covered && std::abs(at.x - empty->position().x) < 20 && std::abs(at.y - empty->position().y) < 30;
    })) << "the empty ridge beside the popup";
    hover_and_click(on_ridge);
    EXPECT_EQ(game_.screens().tooltip(), nullptr) << "no balloon while the popup grows";
    ASSERT_TRUE(popup_grown());
    hover_and_click(on_ridge);
    EXPECT_EQ(game_.screens().tooltip(), nullptr) << "nor once it has grown";
    EXPECT_EQ(game().money(), 62);
    auto* content = dynamic_cast<BuyShopItemControl*>(shop().popup()->content());
    ASSERT_NE(content, nullptr);
    click_control(content->cancel_button());
    // Once the popup has shrunk away, the click below on the same point opens the balloon. That
    // shows the two clicks before it were held back by the popup and had not simply missed the
    // ridge.
    game_.run(30);

    hover_and_click(on_ridge);
    ASSERT_NE(game_.screens().tooltip(), nullptr) << "the balloon of the empty ridge";
    game_.press(13);
    game_.run(3);
    EXPECT_NE(game_.screens().tooltip(), nullptr) << "Enter is the balloon's";
    EXPECT_EQ(game().money(), 62);
    // The press lands on the barrel that was for sale, yet it only closes the balloon: the money
    // stays at 62.
    hover_and_click(on_next);
    EXPECT_EQ(game_.screens().tooltip(), nullptr) << "a press outside closes the balloon";
    EXPECT_EQ(game().money(), 62);
    EXPECT_EQ(empty->vegetation(), nullptr);
}

}  // namespace
#endif
