#pragma once
// The flower area of the bouquets screen: the player's products lie on it as flowers; the player
// picks one up (from the area, or out of a slot of one of the current farm's orders), drags it,
// lets it snap into a slot that asks for its kind and drops it. Placing a flower takes its
// product out of the inventory; taking it out of an order gives the product back. The screen
// reports the order a drop completed to the farm, which pays it.
//
//     BouquetItems area(game);
//     for (const auto& product : products) area.add(std::make_shared<ProductBouquetItem>(product));
//     if (area.pick(click)) {
//         area.drag_to(mouse);
//         area.set_candidate(&order.wanted_flower(0), order.slot_position(0));
//         area.snap_to_slot(&order, 0);
//         if (Bouquet* done = area.drop()) farm_pays(*done);
//     }
//
// Points are in the screen's own coordinates. The orders are those of the current farm; with no
// location current there are none.
#include <memory>
#include <vector>

#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
}

namespace tovek::harvora {

class Bouquet;
class BouquetItem;
class Game;
class InventoryItem;

class BouquetItems {
public:
    // Where new flowers are scattered: x 330 to 580 and y 290 to 475, the ends excluded.
    static constexpr int scatter_x = 330;
    static constexpr int scatter_y = 290;
    static constexpr int scatter_width = 250;
    static constexpr int scatter_height = 185;
    // Within this many pixels of its slot a carried flower snaps and shrinks to its own size.
    static constexpr int snap_distance = 30;

    // Reads the position of the main skin's "root/bouquets_screen/area" and its "radius".
    explicit BouquetItems(Game& game);

    // Lays the flower on the area, on top; one at (0, 0) first gets a free spot, which its
    // product keeps.
    void add(std::shared_ptr<BouquetItem> flower);
    // Takes the first flower on the area showing the product off the area.
    void remove_product(const InventoryItem& product);

    // Picks up the flower under the point: from the area (the nearest within its pick radius;
    // one nearer than half its radius at once), else out of an order's slot. Plays
    // "data/sounds/flower_get"; false when nothing was picked up.
    bool pick(const math::Point2I& point);
    // Moves the carried flower (a snapped one stays until the point is more than 30 pixels from
    // its slot) and scales it: 1.25 carried, down to 1.0 as it nears the candidate slot.
    void drag_to(const math::Point2I& point);
    // The wanted flower the carried one is being matched with, and that slot's position.
    void set_candidate(const BouquetItem* wanted, const math::Point2I& slot_position);
    // Moves the carried flower into the slot, at its own size.
    void snap_to_slot(Bouquet* bouquet, int slot);
    bool is_snapped() const { return snapped_ != nullptr; }
    const std::shared_ptr<BouquetItem>& carried() const { return carried_; }
    // Lets the carried flower go (playing "data/sounds/flower_put"): into the slot it snapped
    // to, onto the area inside the scatter rectangle, or back where it was picked up. A flower
    // taken out of an order goes onto the area only while the boxes have room for it: else it
    // goes back into its slot. The order the drop completed, or null.
    Bouquet* drop();
    // Only that flower can be picked up (the tutorial); null lifts the restriction.
    void restrict_pick(const BouquetItem* flower) { restriction_ = flower; }

    // The flowers placed into the orders, those on the area and last the carried one.
    void draw(Lumo::Graphics& graphics);

    const std::vector<std::shared_ptr<BouquetItem>>& flowers() const { return flowers_; }
    const BouquetItem* candidate() const { return candidate_; }
    const math::Point2I& candidate_position() const { return candidate_position_; }
    const math::Point2I& area_position() const { return area_position_; }
    int area_radius() const { return area_radius_; }

private:
    std::vector<Bouquet>* orders() const;
    // The best of a first random spot and 20 more: the one farthest from the flowers on the area.
    math::Point2I free_spot() const;
    void lay_on_top(const std::shared_ptr<BouquetItem>& flower);
    void take_off_area(const BouquetItem* flower);
    // The flower goes back onto the area, its slot empties and its product returns.
    void take_out_of_order(Bouquet& bouquet, const std::shared_ptr<BouquetItem>& flower);
    void put_into_slot(Bouquet& bouquet, int slot, const std::shared_ptr<BouquetItem>& flower);
    void clear_carried();

    Game* game_;
    std::vector<std::shared_ptr<BouquetItem>> flowers_;
    const BouquetItem* candidate_ = nullptr;
    math::Point2I candidate_position_{0, 0};
    Bouquet* snapped_ = nullptr;
    int snapped_slot_ = -1;
    std::shared_ptr<BouquetItem> carried_;
    Bouquet* source_ = nullptr;
    int source_slot_ = -1;
    math::Point2I picked_at_{0, 0};
    const BouquetItem* restriction_ = nullptr;
    math::Point2I area_position_{0, 0};
    int area_radius_ = 0;
};

// Whole pixels between two points: the square root of dx² + dy², truncated.
int pixel_distance(const math::Point2I& a, const math::Point2I& b);

}  // namespace tovek::harvora
