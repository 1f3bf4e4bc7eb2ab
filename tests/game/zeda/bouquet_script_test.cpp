// A bouquet order of the fixture farm filled by a scripted player: each flower picked up from the
// area, dragged to a slot of its kind, snapped and dropped, as the bouquets screen drives the
// flower area; the drop that fills the last slot completes the order, which the farm pays at its
// price times the "sell_goods" factor before it puts the next order in the slot.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/world/game.h"
#include "game/world/skill_table.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bouquet_items.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tests/game/zeda/farm_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using tovek::harvora::Bouquet;
using tovek::harvora::BouquetItems;
using tovek::harvora::Product;
using tovek::harvora::ProductBouquetItem;
using tovek::math::Point2I;

// One flower's way: picked up where it lies, let go at a point; snapped into a slot of the
// first order when `slot` is 0 or more.
struct FlowerMove {
    Point2I from;
    Point2I to;
    int slot;
};

class BouquetScript : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        Bouquet::reset_points();
        world_ = std::make_unique<farm_test::FarmGame>();
        // Three flowers' points of the skin; the first order stands at (100, 100), so its
        // slots are at (100, 100), (140, 100) and (180, 110).
        const char* points[] = {"0; 0", "40; 0", "80; 10"};
        for (int k = 0; k < 3; ++k)
            world_->skin().set("root/bouquets_screen/bouquet_points/c3/p" + std::to_string(k + 1), "position",
                               points[k]);
        // The farm laid its orders out before the skin had the points.
        Bouquet::reset_points();
        farm().bouquet_order(0).set_position({100, 100});
        farm().reset_bouquet_orders();
        // A trade level: selling pays 1.1 times the price.
        std::map<std::string, tovek::harvora::SkillLevelProgress> progress;
        game().skills().level_progress(progress);
        game().skills().apply_level(progress.at("trade"));
        game().set_money(100);
        // The first order asks for two small camomiles and a big one; they lie on the area.
        area_ = std::make_unique<BouquetItems>(game());
        const std::pair<const char*, Point2I> flowers[] = {
            {"p_romashka_1", {400, 300}}, {"p_romashka_1", {450, 300}}, {"p_romashka_2", {500, 300}}};
        for (const auto& [name, place] : flowers) {
            auto product = std::make_shared<Product>();
            product->set_name(name);
            product->set_bouquet_position(place);
            game().add_item(product);
            area_->add(std::make_shared<ProductBouquetItem>(product));
        }
    }
    void TearDown() override {
        area_.reset();
        world_.reset();
        Bouquet::reset_points();
        SoundFixture::TearDown();
    }

    tovek::harvora::Game& game() { return world_->game(); }
    tovek::harvora::Zeda& farm() { return world_->farm(); }
    int held(const char* name) { return farm().inventory().count("product", name); }
    int sounds_named(const std::string& name) const {
        int count = 0;
        for (const std::string& loaded : sound_->loadedNames) count += loaded == name;
        return count;
    }

    // Plays the moves as the screen does; the farm is paid for an order a drop completed.
    int play(const std::vector<FlowerMove>& moves) {
        int completed = 0;
        Bouquet& order = farm().bouquet_order(0);
        for (const FlowerMove& move : moves) {
            EXPECT_TRUE(area_->pick(move.from)) << move.from.x << "," << move.from.y;
            area_->drag_to(move.to);
            if (move.slot >= 0) {
                area_->set_candidate(&order.wanted_flower(move.slot), order.slot_position(move.slot));
                area_->snap_to_slot(&order, move.slot);
            }
            if (Bouquet* done = area_->drop()) {
                ++completed;
                game().remove_taken_items();
                farm().submit_bouquet(*done);
            }
        }
        return completed;
    }

    std::unique_ptr<farm_test::FarmGame> world_;
    std::unique_ptr<BouquetItems> area_;
};

TEST_F(BouquetScript, AnOrderFilledByPickDragSnapAndDropIsPaidAtItsPriceTimesSellGoods) {
    Bouquet& order = farm().bouquet_order(0);
    ASSERT_EQ(order.item_count(), 3);
    EXPECT_EQ(order.slot_position(2), Point2I(180, 110));
    // (4 + 4 + 9) x 1.3 = 22.1, rounded to 22; paid 22 x 1.1 = 24.2, rounded to 24.
    ASSERT_EQ(order.price(), 22);
    ASSERT_FLOAT_EQ(game().skills().value("sell_goods"), 1.1f);

    EXPECT_EQ(play({{{400, 300}, {102, 98}, 0}, {{450, 300}, {141, 103}, 1}, {{500, 300}, {178, 112}, 2}}), 1);
    EXPECT_EQ(game().money(), 124);
    EXPECT_EQ(held("p_romashka_1"), 0);
    EXPECT_EQ(held("p_romashka_2"), 0);
    EXPECT_TRUE(area_->flowers().empty());
    EXPECT_EQ(sounds_named("data\\sounds\\flower_get"), 3);
    EXPECT_EQ(sounds_named("data\\sounds\\flower_put"), 3);
    EXPECT_EQ(sounds_named("data\\sounds\\bouquet_submited"), 1);
    // The slot holds the set's next order (the farm's four orders used the first four entries).
    const Bouquet& next = farm().bouquet_order(0);
    ASSERT_EQ(next.item_count(), 3);
    EXPECT_EQ(static_cast<const ProductBouquetItem&>(next.wanted_flower(0)).product_name(), "f4a");
    EXPECT_FALSE(next.placed(0));
}

TEST_F(BouquetScript, AnOrderLeftShortIsNotPaidAndKeepsItsFlowersProducts) {
    const struct {
        const char* what;
        std::vector<FlowerMove> moves;
        int on_area;
        int small_held;
        int big_held;
    } cases[] = {
        {"the last flower let go beside its slot", {{{400, 300}, {100, 100}, 0}, {{450, 300}, {140, 100}, 1},
                                                    {{500, 300}, {450, 420}, -1}}, 1, 0, 1},
        {"a flower taken back out of its slot",
         {{{400, 300}, {100, 100}, 0}, {{450, 300}, {140, 100}, 1}, {{140, 100}, {350, 450}, -1},
          {{500, 300}, {180, 110}, 2}},
         1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EXPECT_EQ(play(c.moves), 0);
        EXPECT_EQ(game().money(), 100);
        EXPECT_EQ(static_cast<int>(area_->flowers().size()), c.on_area);
        game().remove_taken_items();
        EXPECT_EQ(held("p_romashka_1"), c.small_held);
        EXPECT_EQ(held("p_romashka_2"), c.big_held);
        EXPECT_EQ(sounds_named("data\\sounds\\bouquet_submited"), 0);
        EXPECT_FALSE(farm().bouquet_order(0).is_complete());
    }
}

}  // namespace
