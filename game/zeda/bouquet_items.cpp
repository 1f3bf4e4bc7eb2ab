/*
 * Moves one flower at a time between the open area and the slots of the farm's orders. A drag
 * starts with pick, runs through drag_to, set_candidate and snap_to_slot, and ends with drop; the
 * slots and the inventory change only in drop, so until then the flower can still go back. The
 * source and snapped fields remember where it came from and where it would land. The area list is
 * also the drawing order, with its last flower on top.
 */
#include "game/zeda/bouquet_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/game_random.h"
#include "game/world/game.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

constexpr int free_spot_candidates = 20;
// The distance of a candidate spot when no flower lies on the area.
constexpr int empty_area_distance = 1000;
constexpr float snapped_scale = 1.0f;

float drawn_fraction() { return static_cast<float>(game_random().next()) / static_cast<float>(GameRandom::max_value); }

math::Point2I random_scatter_point() {
    // The first draw decides y and the second x, so swapping these lines changes the spot that a
    // given random sequence yields.
    const float r1 = drawn_fraction();
    const float r2 = drawn_fraction();
    return {static_cast<int>(BouquetItems::scatter_x + r2 * BouquetItems::scatter_width + 0.5f),
            static_cast<int>(BouquetItems::scatter_y + r1 * BouquetItems::scatter_height + 0.5f)};
}

bool in_scatter_rectangle(const math::Point2I& point) {
    // The left and top edges belong to the rectangle, the right and bottom ones do not.
    return point.x >= BouquetItems::scatter_x && point.x < BouquetItems::scatter_x + BouquetItems::scatter_width &&
           point.y >= BouquetItems::scatter_y && point.y < BouquetItems::scatter_y + BouquetItems::scatter_height;
}

}  // namespace

int pixel_distance(const math::Point2I& a, const math::Point2I& b) {
    // Doubles keep the differences and squares from overflowing an int. The root is truncated, so
    // (0, 0) to (1, 1) is 1.
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

BouquetItems::BouquetItems(Game& game) : game_(&game) {
    if (tandry::Skin* main_skin = tandry::skin()) {
        area_position_ = main_skin->position("root/bouquets_screen/area");
        area_radius_ = main_skin->get_int_or("root/bouquets_screen/area", "radius", 0);
    }
}

std::vector<Bouquet>* BouquetItems::orders() const {
    // Callers must test for null. The result points at the farm's own list, not at a copy, so
    // changes made through it reach the farm.
    if (game_->location_name().empty()) return nullptr;
    return &game_->current_zeda()->bouquet_orders();
}

void BouquetItems::add(std::shared_ptr<BouquetItem> flower) {
    if (!flower) return;
    // Removing the flower first keeps it from being listed twice and from counting as its own
    // neighbour in free_spot.
    take_off_area(flower.get());
    if (flower->position() == math::Point2I{0, 0}) {
        flower->set_position(free_spot());
        flower->sync_position();
    }
    flowers_.push_back(std::move(flower));
}

void BouquetItems::remove_product(const InventoryItem& product) {
    // The product is matched by address, so another one of the same name stays on the area.
    const auto shows = std::find_if(flowers_.begin(), flowers_.end(), [&](const auto& flower) {
        const auto* product_flower = dynamic_cast<const ProductBouquetItem*>(flower.get());
        return product_flower && product_flower->product().get() == &product;
    });
    if (shows != flowers_.end()) flowers_.erase(shows);
}

math::Point2I BouquetItems::free_spot() const {
    math::Point2I spot = random_scatter_point();
    int best = 0;
    // Each candidate is rated by its nearest flower and the highest rating wins: of 30, 80 and 55
    // the 80 is kept. On an empty area all rate 1000, so the first candidate stands. The initial
    // spot is returned only if every candidate rates 0.
    for (int i = 0; i < free_spot_candidates; ++i) {
        const math::Point2I candidate = random_scatter_point();
        int nearest = flowers_.empty() ? empty_area_distance : std::numeric_limits<int>::max();
        for (const auto& flower : flowers_) nearest = std::min(nearest, pixel_distance(candidate, flower->position()));
        if (nearest > best) {
            best = nearest;
            spot = candidate;
        }
    }
    return spot;
}

bool BouquetItems::pick(const math::Point2I& point) {
    candidate_ = nullptr;
    snapped_ = nullptr;
    snapped_slot_ = -1;
    clear_carried();
    const auto may_pick = [&](const BouquetItem& flower) { return restriction_ == nullptr || restriction_ == &flower; };

    std::shared_ptr<BouquetItem> chosen;
    int best = std::numeric_limits<int>::max();
    for (const auto& flower : flowers_) {
        const int radius = flower->pick_radius();
        const int distance = pixel_distance(flower->position(), point);
        // On equal distances the flower earlier in the list wins.
        if (distance > radius || !may_pick(*flower) || distance >= best) continue;
        best = distance;
        chosen = flower;
        // A click well inside a flower settles the choice without looking at the rest: with radius
        // 30, a distance of 14 ends the search and 15 does not.
        if (distance < radius / 2) break;
    }
    if (chosen) {
        carried_ = chosen;
        // Reorders flowers_, so it has to wait until the loop over that list has ended.
        lay_on_top(chosen);
        chosen->set_scale(BouquetItem::carried_scale);
    } else if (std::vector<Bouquet>* farm_orders = orders()) {
        // Slots are searched only when no area flower was hit, so best still holds its maximum
        // here.
        for (Bouquet& bouquet : *farm_orders) {
            for (int slot = 0; slot < bouquet.item_count(); ++slot) {
                const std::shared_ptr<BouquetItem> flower = bouquet.placed(slot);
                if (!flower || !may_pick(*flower)) continue;
                const int distance = pixel_distance(bouquet.slot_position(slot), point);
                if (distance > flower->pick_radius() || distance >= best) continue;
                best = distance;
                carried_ = flower;
                // A raw pointer into the farm's list of orders: that list must not grow or shrink
                // until the drag ends, and the same holds for snapped_.
                source_ = &bouquet;
                source_slot_ = slot;
            }
        }
        if (source_) {
            // The flower's own slot becomes the candidate, so drag_to shrinks it again when it
            // comes back near the place it left.
            candidate_ = &source_->wanted_flower(source_slot_);
            candidate_position_ = source_->slot_position(source_slot_);
        }
    }
    if (!carried_) return false;
    // drop returns the flower to this position when it lands nowhere useful.
    picked_at_ = carried_->position();
    tandry::play_sound("data/sounds/flower_get", false);
    return true;
}

void BouquetItems::drag_to(const math::Point2I& point) {
    if (!carried_) return;
    // A snapped flower ignores the pointer until that is more than snap_distance from the slot,
    // which keeps it from jittering at small movements.
    if (snapped_ && pixel_distance(point, snapped_->slot_position(snapped_slot_)) > snap_distance) {
        snapped_ = nullptr;
        snapped_slot_ = -1;
    }
    if (!snapped_) carried_->set_position(point);
    float scale = BouquetItem::carried_scale;
    if (snapped_) {
        scale = snapped_scale;
    } else if (candidate_) {
        const int distance = pixel_distance(carried_->position(), candidate_position_);
        // The scale runs from 1.0 on the slot to 1.25 at snap_distance, where it meets
        // carried_scale without a jump; halfway it is 1.125.
        if (distance < snap_distance) scale = 1.0f + 0.25f * static_cast<float>(distance) / snap_distance;
    }
    carried_->set_scale(scale);
}

void BouquetItems::set_candidate(const BouquetItem* wanted, const math::Point2I& slot_position) {
    candidate_ = wanted;
    candidate_position_ = slot_position;
}

void BouquetItems::snap_to_slot(Bouquet* bouquet, int slot) {
    // Kinds are not compared here, so the caller decides whether the flower fits. Nothing enters
    // the slot yet; drop does that.
    if (!carried_ || bouquet == nullptr || slot < 0 || slot >= bouquet->item_count()) return;
    carried_->set_position(bouquet->slot_position(slot));
    carried_->set_scale(snapped_scale);
    snapped_ = bouquet;
    snapped_slot_ = slot;
}

Bouquet* BouquetItems::drop() {
    if (!carried_) return nullptr;
    tandry::play_sound("data/sounds/flower_put", false);
    carried_->set_scale(snapped_scale);
    const std::shared_ptr<BouquetItem> flower = carried_;
    Bouquet* completed = nullptr;
    if (snapped_) {
        // The old slot is emptied first. This returns the product to the game, and put_into_slot
        // then takes it again, so moving between orders uses it once; dropping onto the same slot
        // finds it empty and refills it.
        if (source_) take_out_of_order(*source_, flower);
        put_into_slot(*snapped_, snapped_slot_, flower);
        // Tested only after the slot is filled, since this flower may be the last one the order
        // lacked.
        if (snapped_->is_complete()) completed = snapped_;
        take_off_area(flower.get());
    } else if (in_scatter_rectangle(flower->position()) && source_ && !flower->has_room_back(*game_)) {
        // Full boxes take no flower back out of an order: it stays in its slot.
        flower->set_position(picked_at_);
    } else if (in_scatter_rectangle(flower->position())) {
        flower->sync_position();
        if (source_) take_out_of_order(*source_, flower);
    } else {
        flower->set_position(picked_at_);
    }
    clear_carried();
    snapped_ = nullptr;
    snapped_slot_ = -1;
    return completed;
}

void BouquetItems::draw(Lumo::Graphics& graphics) {
    if (std::vector<Bouquet>* farm_orders = orders()) {
        for (const Bouquet& bouquet : *farm_orders) {
            for (int slot = 0; slot < bouquet.item_count(); ++slot) {
                const std::shared_ptr<BouquetItem> flower = bouquet.placed(slot);
                // The carried flower may still sit in a slot or on the area; both loops skip it so
                // that it is drawn once, above everything else.
                if (flower && flower != carried_) flower->draw(graphics);
            }
        }
    }
    for (const auto& flower : flowers_)
        if (flower != carried_) flower->draw(graphics);
    if (carried_) carried_->draw(graphics);
}

void BouquetItems::lay_on_top(const std::shared_ptr<BouquetItem>& flower) {
    // The argument must not be a reference to an element of flowers_, because the erase would
    // invalidate it before the push; callers pass a pointer held elsewhere.
    take_off_area(flower.get());
    flowers_.push_back(flower);
}

void BouquetItems::take_off_area(const BouquetItem* flower) {
    std::erase_if(flowers_, [&](const auto& listed) { return listed.get() == flower; });
}

void BouquetItems::take_out_of_order(Bouquet& bouquet, const std::shared_ptr<BouquetItem>& flower) {
    // Does nothing when the flower is in none of the slots, so no product is given back twice.
    for (int slot = 0; slot < bouquet.item_count(); ++slot) {
        if (bouquet.placed(slot) != flower) continue;
        lay_on_top(flower);
        bouquet.clear_placed(slot);
        flower->give_back(*game_);
        return;
    }
}

void BouquetItems::put_into_slot(Bouquet& bouquet, int slot, const std::shared_ptr<BouquetItem>& flower) {
    const std::shared_ptr<BouquetItem> held = bouquet.placed(slot);
    // Without this return the flower would be treated as its own predecessor and put out onto the
    // area.
    if (held == flower) return;
    // A slot holds one flower: one already there goes back onto the area with its product, so
    // no product is lost with a flower nobody can reach.
    if (held) take_out_of_order(bouquet, held);
    // The mark has to be set before remove_taken_items below, which is what clears taken products
    // from the game.
    flower->take_if_any();
    bouquet.set_placed(flower, slot);
    take_off_area(flower.get());
    game_->remove_taken_items();
}

void BouquetItems::clear_carried() {
    // The snapped fields are left alone; pick and drop reset those themselves.
    carried_.reset();
    source_ = nullptr;
    source_slot_ = -1;
}

}  // namespace tovek::harvora
