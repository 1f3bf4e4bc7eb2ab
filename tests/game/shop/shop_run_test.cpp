// The farm shop over the fixture farm run headless as the player meets it: the shop control on a
// screen of a screen system, every press and move fed as a window message. The player buys a
// ridge, a vegetation, a barrel, water, a box and the well and sells a vegetation; the money,
// the inventory and the farm end as expected, and the shop's last frame matches its golden
// picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "game/controls/buy_shop_item_control.h"
#include "game/controls/buy_vegetation_control.h"
#include "game/controls/buy_water_control.h"
#include "game/controls/sell_shop_vegetation.h"
#include "game/controls/shop_control.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/storage_shop_item.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"
#include "game/world/item_kinds.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "platform/window_messages.h"
#include "tandry/base/startup_settings.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/tooltip.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tests/game/controls/shop_controls_test_support.h"
#include "tests/game/shop/shop_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using namespace tovek::harvora;
using tovek::math::Point2I;
namespace msg = platform::msg;

// The shop over the whole window, stepped with the screens.
class ShopRunScreen : public tovek::tandry::BasicScreen {
public:
    ShopRunScreen(tovek::tandry::ScreenSystem& screens, Zeda& farm) : BasicScreen(&screens, std::string()) {
        control()->set_position({0, 0});
        control()->set_dimensions({800, 600});
        shop = std::make_unique<ShopControl>(control(), &farm, screens);
    }
    ~ShopRunScreen() override { shop.reset(); }
    void on_calculate() override {
        BasicScreen::on_calculate();
        shop->update(0.01f);
    }
    std::unique_ptr<ShopControl> shop;
};

class ShopRun : public ::testing::Test {
protected:
    void SetUp() override {
        shop_controls_test::add_popup_skin(world_.fixture());
        world_.well_without_pail_control();
        // Short vegetation entries keep the balloon inside the window.
        tovek::tandry::skin()->set_text("root/shop_screen_zeda/buy_veg_buy/@text", L"%price%");
        // The water popup's buttons.
        const std::pair<const char*, const char*> water_buttons[] = {
            {"buy", "20; 240"}, {"buy_all", "140; 240"}, {"exit", "260; 240"}};
        for (const auto& [name, position] : water_buttons) {
            world_.fixture().skin().set(std::string("root/controls/buy_water/") + name, "position", position);
            world_.fixture().skin().set(std::string("root/controls/buy_water/") + name, "dimensions", "100; 40");
        }
        // The clock's weather pictures, clear: the frame shows the shop's own pixels.
        for (const char* kind : {"normal", "sun", "rain"})
            world_.fixture().skin().add_image(std::string("root/whether_time_ctrl/") + kind,
                                              farm_test::plain(4, 4, 0x00000000u));
        // The first-vegetation hint was shown on an earlier visit.
        world_.game().set_mark("first_vegetation");
        tovek::tandry::set_screen_dimensions(800, 600);
        frame_.CreateEmpty(800, 600);
        manager_.width = 800;
        manager_.height = 600;
        manager_.SetMouseRects(Lumo::Rect(0, 0, 800, 600), Lumo::Rect(0, 0, 800, 600));
        screen_ = std::make_unique<ShopRunScreen>(screens_, world_.farm());
        screens_.push_screen(screen_.get());
        frames(2);
    }
    void TearDown() override {
        screens_.pop_screen();
        frames(1);
        screen_.reset();
        while (!manager_.GetChildren().empty()) manager_.RemoveChild(manager_.GetChildren().front());
        tovek::tandry::set_screen_dimensions(window_before_.width, window_before_.height);
    }

    ShopControl& shop() { return *screen_->shop; }
    Game& game() { return world_.game(); }
    Zeda& farm() { return world_.farm(); }

    // Frames of the window: the tree drawn (a growing popup moves on as it is drawn), then the
    // screens stepped.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            Lumo::Graphics graphics(&frame_);
            manager_.DrawTreeInto(&graphics);
            screens_.calculate();
        }
    }
    // The tree drawn over a checkered field.
    void draw() {
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                frame_.GetBits()[y * 800 + x] = (x / 50 + y / 50) % 2 ? 0xFF306030u : 0xFF408040u;
        Lumo::Graphics graphics(&frame_);
        manager_.DrawTreeInto(&graphics);
    }
    void send(std::uint32_t message, const Point2I& at) {
        screens_.process_message(message, 0, static_cast<std::int32_t>(platform::make_lparam(at.x, at.y)));
    }
    void click(const Point2I& at) {
        send(msg::MouseMove, at);
        frames(1);
        send(msg::LButtonDown, at);
        send(msg::LButtonUp, at);
        frames(1);
    }
    void click_centre(tovek::tandry::Control& control) {
        ASSERT_TRUE(control.is_visible());
        const Point2I at = control.absolute_position();
        click({at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2});
    }
    // A point of the rectangle where the shop finds the item and the condition holds.
    Point2I point_of(const ShopItem* item, const std::function<bool(const Point2I&)>& also = {},
                     const Lumo::Rect& area = Lumo::Rect(0, 0, 800, 600)) {
        for (int y = area.y; y < area.y + area.height; y += 2)
            for (int x = area.x; x < area.x + area.width; x += 2)
                if (shop().item_at({x, y}) == item && (!also || also({x, y}))) return {x, y};
        ADD_FAILURE() << "no point of the item";
        return {-1, -1};
    }
    // A point of the ridges item within 5 pixels of a ridge's middle.
    Point2I near(const Point2I& centre) { return point_of(shop().ridges(), {}, Lumo::Rect(centre.x - 4, centre.y - 4, 9, 9)); }
    template <class Item>
    Item* item() {
        for (const auto& listed : shop().items())
            if (auto* found = dynamic_cast<Item*>(listed.get())) return found;
        return nullptr;
    }
    // The content of a popup frame on the shop, once grown.
    template <class Content>
    Content* grown_popup() {
        for (int i = 0; i < 40; ++i) {
            for (Lumo::Widget* child : shop().widget()->GetChildren()) {
                auto* frame = dynamic_cast<tovek::tandry::Tooltip*>(tovek::tandry::control_of_widget(child));
                if (frame && frame->is_visible())
                    if (auto* content = dynamic_cast<Content*>(frame->content())) return content;
            }
            frames(1);
        }
        ADD_FAILURE() << "no popup grew";
        return nullptr;
    }
    // The storage's next level bought through its popup.
    void buy_next_level(StorageShopItem& storage) {
        click(point_of(&storage, [&](const Point2I& at) {
            send(msg::MouseMove, at);
            return storage.next_hovered();
        }));
        auto* popup = grown_popup<BuyShopItemControl>();
        ASSERT_NE(popup, nullptr);
        click_centre(popup->buy_button());
    }
    int water() {
        const Water probe;
        return game().inventory_for(probe).count(probe);
    }

    shop_test::ShopWorld world_;
    const tovek::math::Dimensions2I window_before_ = tovek::tandry::screen_dimensions();
    Lumo::WidgetManager manager_{nullptr};
    tovek::tandry::ScreenSystem screens_{&manager_, nullptr};
    std::unique_ptr<ShopRunScreen> screen_;
    Lumo::MemoryImage frame_;
};

TEST_F(ShopRun, APlayerBuysAndSellsEveryKindOfItemByMessages) {
    ASSERT_EQ(shop().items().size(), 4u);
    ASSERT_EQ(game().money(), 1000);
    const std::size_t ridges_before = farm().ridges().size();
    const auto held = [&](const char* category, const char* name) { return farm().inventory().count(category, name); };
    const int boxes_capacity = farm().product_storage_capacity();
    ASSERT_EQ(held("add_water_per_day", "well"), 0);

    // A ridge on the place for sale: its popup, then Buy.
    Ridge* place = farm().uninstalled_ridges().front().get();
    click(near(place->position()));
    auto* ridge_popup = grown_popup<BuyShopItemControl>();
    ASSERT_NE(ridge_popup, nullptr);
    click_centre(ridge_popup->buy_button());
    EXPECT_EQ(farm().ridges().size(), ridges_before + 1);
    const int after_ridge = game().money();
    EXPECT_LT(after_ridge, 1000);
    frames(20);

    // A camomile on an empty ridge, from the vegetation balloon.
    Ridge* empty = nullptr;
    for (const auto& ridge : farm().ridges())
        if (!ridge->vegetation() && !empty) empty = ridge.get();
    ASSERT_NE(empty, nullptr);
    click(near(empty->position()));
    frames(5);
    auto* balloon = dynamic_cast<tovek::tandry::Tooltip*>(screens_.tooltip().get());
    ASSERT_NE(balloon, nullptr);
    auto* choice = dynamic_cast<BuyVegetationControl*>(balloon->content());
    ASSERT_NE(choice, nullptr);
    const BuyVegetationControl::Entry* camomile = nullptr;
    for (const auto& entry : choice->entries())
        if (std::string(entry.vegetation->name()) == "romashka") camomile = &entry;
    ASSERT_NE(camomile, nullptr);
    const int camomile_price = camomile->price;
    const Point2I picture = choice->drawn_picture_position(*camomile);
    click(choice->absolute_position() + tovek::math::Vector2I(picture.x + camomile->picture_size.width / 2,
                                                               picture.y + camomile->picture_size.height / 2));
    const auto planted = std::dynamic_pointer_cast<Vegetation>(empty->vegetation());
    ASSERT_NE(planted, nullptr);
    EXPECT_STREQ(planted->name(), "romashka");
    EXPECT_EQ(game().money(), after_ridge - camomile_price);
    frames(20);

    // A barrel: the next barrel's popup, then Buy; the storage has room for water then.
    auto* barrels = item<WaterStorageShopItem>();
    ASSERT_NE(barrels, nullptr);
    const int capacity_before = farm().water_storage_capacity();
    const int before_barrel = game().money();
    buy_next_level(*barrels);
    EXPECT_EQ(farm().water_storage_capacity(), capacity_before + 5);
    EXPECT_EQ(game().money(), before_barrel - 60);
    frames(20);

    // Water: a barrel now opens the water popup; one unit bought.
    barrels = item<WaterStorageShopItem>();
    const int water_before = water();
    click(point_of(barrels, [&](const Point2I& at) {
        send(msg::MouseMove, at);
        return barrels->hovered() && !barrels->next_hovered();
    }));
    auto* water_popup = grown_popup<BuyWaterControl>();
    ASSERT_NE(water_popup, nullptr);
    const int before_water = game().money();
    click_centre(water_popup->buy_button());
    EXPECT_EQ(water(), water_before + 1);
    EXPECT_EQ(game().money(), before_water - water_popup->unit_price());
    click_centre(water_popup->exit_button());
    frames(20);

    // A box.
    auto* boxes = item<ProductStorageShopItem>();
    ASSERT_NE(boxes, nullptr);
    const int before_box = game().money();
    buy_next_level(*boxes);
    EXPECT_EQ(game().money(), before_box - 80);
    EXPECT_FALSE(farm().can_add_storage_level(StorageKind::product)) << "the fixture's last box";
    frames(20);

    // The well.
    auto* well = item<WellShopItem>();
    ASSERT_NE(well, nullptr);
    const int before_well = game().money();
    click(point_of(well));
    auto* well_popup = grown_popup<BuyShopItemControl>();
    ASSERT_NE(well_popup, nullptr);
    click_centre(well_popup->buy_button());
    EXPECT_EQ(game().money(), before_well - 400);
    frames(20);

    // The camomile sold back from its ridge.
    const int before_sale = game().money();
    click(near(empty->position()));
    auto* sale = grown_popup<SellShopVegetation>();
    ASSERT_NE(sale, nullptr);
    click_centre(sale->sell_button());
    EXPECT_EQ(empty->vegetation(), nullptr);
    EXPECT_GT(game().money(), before_sale);
    frames(30);

    // What the player has at the end, and the shop at rest.
    send(msg::MouseMove, {5, 595});
    frames(40);
    // 1000 - 20 (ridge) - 10 (camomile) - 60 (barrel) - 3 (water) - 80 (box) - 400 (well) + 5 (sale).
    EXPECT_EQ(game().money(), 432);
    EXPECT_EQ(water(), water_before + 1);
    EXPECT_EQ(farm().product_storage_capacity(), boxes_capacity + 6);
    EXPECT_EQ(held("add_water_per_day", "well"), 1);
    EXPECT_EQ(farm().ridges().size(), ridges_before + 1);
    int growing = 0;
    for (const auto& ridge : farm().ridges()) growing += ridge->vegetation() != nullptr;
    EXPECT_EQ(growing, 1) << "the start's camomile; the bought one was sold";
    EXPECT_TRUE(farm().uninstalled_ridges().empty());
    EXPECT_EQ(farm().water_storage_capacity(), capacity_before + 5);
    draw();
    displaytest::Picture picture_of_frame;
    picture_of_frame.width = 800;
    picture_of_frame.height = 600;
    picture_of_frame.argb.assign(frame_.GetBits(), frame_.GetBits() + 800 * 600);
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/game/shop/shop_run_end.png",
                                             picture_of_frame),
              "");
}

}  // namespace
