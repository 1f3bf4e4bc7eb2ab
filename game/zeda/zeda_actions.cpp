// The player's actions on the field and the farm-wide changes of bonuses and planting.
#include <algorithm>

#include "foundation/game_random.h"
#include "foundation/log.h"
#include "game/world/bonuses.h"
#include "game/world/events_broadcaster.h"
#include "game/world/game.h"
#include "game/world/item_creator.h"
#include "game/world/item_kinds.h"
#include "game/zeda/drop_product_controller.h"
#include "game/zeda/helper.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/water_storage.h"
#include "game/zeda/well.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"

namespace tovek::harvora {

namespace {

// Quest items are picked up within this many pixels.
constexpr std::int32_t quest_item_reach = 20;
// Tries to find a free landing cell for a thrown product.
constexpr int landing_tries = 20;

// The result is a whole number of pixels, so the reach tests below compare integers, and with a
// strict < a point exactly at the reach is outside.
std::int32_t distance(const math::Point2I& a, const math::Point2I& b) { return math::Vector2I(a, b).length(); }

// The cast drops the fraction toward zero, so (12.9, 7.2) becomes (12, 7).
math::Point2I whole(const math::Point2F& point) {
    return math::Point2I(static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y));
}

// A draw in [low, high): the lower bound alone when the window is empty or reversed.
std::int32_t drawn_in(std::int32_t low, std::int32_t high) {
    const std::int32_t span = high - low;
    // The draw is taken before the window is checked, so the shared generator advances by one step
    // even for an empty window. With low 4, high 20 and a draw of 35, the result is 4 + 35 % 16 =
    // 7; high itself is never returned.
    const std::int32_t draw = game_random().next();
    return span > 0 ? low + draw % span : low;
}

}  // namespace

// Ridges without a plant, or holding something that is not a Vegetation, are skipped. The returned
// list shares ownership, so callers can loop over it while a plant's action changes its ridge.
std::vector<std::shared_ptr<Vegetation>> Zeda::planted() const {
    std::vector<std::shared_ptr<Vegetation>> plants;
    for (const std::shared_ptr<Ridge>& ridge : ridges_) {
        if (auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation()))
            plants.push_back(plant);
    }
    return plants;
}

// Puts the plant on a randomly chosen free ridge among the installed ones. Returns false when all
// of them are taken; a null item or one of another kind raises an Exception.
bool Zeda::plant_vegetation(const std::shared_ptr<InventoryItem>& item) {
    const auto vegetation = std::dynamic_pointer_cast<Vegetation>(item);
    if (!vegetation) {
        const std::string text =
            std::string("Only vegetation can be planted, not \"") + (item ? item->name() : "") + "\".";
        throw Exception(text.c_str());
    }
    // A copy, because the drawing below erases entries and ridges_ must keep its own.
    std::vector<std::shared_ptr<Ridge>> candidates(ridges_.begin(), ridges_.end());
    // Plants marked removed still sit on their ridges; clearing them first lets those ridges count
    // as free in the draw.
    for (const std::shared_ptr<Ridge>& ridge : candidates) {
        const auto plant = std::dynamic_pointer_cast<InventoryItem>(ridge->vegetation());
        if (plant && plant->is_removed())
            ridge->set_vegetation(nullptr);
    }
    // Each occupied ridge drawn is struck from the candidates, so the loop ends after at most as
    // many draws as there are ridges.
    while (!candidates.empty()) {
        const std::size_t drawn = static_cast<std::size_t>(game_random().next()) % candidates.size();
        const std::shared_ptr<Ridge> ridge = candidates[drawn];
        if (ridge->vegetation()) {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(drawn));
            continue;
        }
        // The link is made in both directions: the ridge receives the shared plant, the plant only
        // a raw pointer to its ridge.
        ridge->set_vegetation(vegetation);
        vegetation->set_ridge(ridge.get());
        return true;
    }
    return false;
}

bool Zeda::has_products_to_gather() const {
    if (!flying_products_.empty())
        return true;
    const auto plants = planted();
    return std::any_of(plants.begin(), plants.end(), [](const auto& plant) { return plant->has_products(); });
}

bool Zeda::has_hungry_vegetation() const {
    const auto plants = planted();
    return std::any_of(plants.begin(), plants.end(), [](const auto& plant) { return plant->is_hungry(); });
}

void Zeda::new_product_on_all() {
    for (const auto& plant : planted())
        plant->grow_product_now();
}

void Zeda::pour_all() {
    for (const auto& plant : planted())
        plant->poured();
}

void Zeda::apply_bonuses(const Product& product) { game_.bonuses().apply_all(game_, product.bonuses()); }

bool Zeda::drop_flying_product(const math::Point2I& start, std::int32_t ridge_y,
                               const std::shared_ptr<Product>& product, const Vegetation& vegetation) {
    // The window is turned into cells first. 200 pixels are 8 columns of 25, so a start in column
    // 16 away from the edges draws columns 8 to 23, since drawn_in leaves out the upper bound.
    const std::int32_t first_column = way_map_.node_at(start.x - 200, start.y).column;
    const std::int32_t last_column = way_map_.node_at(start.x + 200, start.y).column;
    const std::int32_t first_row = way_map_.node_at(start.x, ridge_y).row;
    const std::int32_t last_row = way_map_.node_at(start.x, start.y + 200).row;
    for (int attempt = 0; attempt < landing_tries; ++attempt) {
        const std::int32_t column = drawn_in(first_column, last_column);
        const std::int32_t row = drawn_in(first_row, last_row);
        if (!way_map_.is_passable(column, row))
            continue;
        const math::Point2I target = way_map_.cell_to_point(column, row);
        product->set_position(target);
        // The occupant is entered at the landing cell when the throw starts, not when it lands.
        // Its id is kept in the flying product, and click() releases it when the product is
        // gathered.
        const std::int32_t occupant = way_map_.add_occupant(target, product->node_radius(product->name()));
        // The flight is shared: the controller list and the flying product refer to the same
        // object.
        auto flight = std::make_shared<DropProductController>(start, target);
        controllers_.add(flight);
        flying_products_.emplace_back(occupant, flight, product, vegetation);
        return true;
    }
    return false;
}

// The first match decides, in the order plants, flying products, quest items, bugs, helper.
// Without manual work only quest items and the helper can answer.
CursorKind Zeda::cursor_kind_at(const math::Point2I& point) {
    if (manual_work_enabled_) {
        for (const auto& plant : planted()) {
            if (const CursorKind kind = plant->cursor_kind_at(point))
                return kind;
        }
        for (FlyingProduct& flying : flying_products_) {
            flying.follow();
            const Product& product = *flying.product();
            if (distance(whole(flying.position()), point) < flying.product()->node_radius(product.name()))
                return cursor_gather_product;
        }
    }
    for (const auto& [occupant, item] : dropped_items_) {
        if (distance(item->position(), point) < quest_item_reach)
            return cursor_gather_product;
    }
    if (manual_work_enabled_) {
        if (Bug* bug = bug_at(point)) {
            // The flag belongs to the farm, not to the bug, so hovering over a second bug does not
            // queue the hint again.
            if (!bug_hint_shown_) {
                bug_hint_shown_ = true;
                bug->queue_hint();
            }
            return cursor_attack;
        }
    }
    if (helper_in_reach(point))
        return cursor_select_helper;
    return cursor_none;
}

// Unlike the cursor query, a press does not stop at its first match: it is offered to every plant,
// then gathers all products and quest items in reach, then strikes bugs. Only the helper depends
// on an earlier step, being poked only when no bug was hit.
void Zeda::click(const math::Point2I& point) {
    if (manual_work_enabled_) {
        for (const auto& plant : planted())
            plant->pour(point);
        for (auto it = flying_products_.begin(); it != flying_products_.end();) {
            it->follow();
            const std::shared_ptr<Product> product = it->product();
            // A product stays on the field when the press is out of reach or when its maximum is
            // reached, and the loop goes on to the next one.
            if (distance(whole(it->position()), point) >= product->node_radius(product->name()) ||
                product->is_max_reached(game_)) {
                ++it;
                continue;
            }
            // The harvest is completed before the entry is erased, because the event needs the
            // entry's vegetation and the release needs the entry itself. erase() then gives the
            // iterator for the next product.
            product->set_taken();
            game_.add_experience(product->exp());
            game_.events().product_harvest(it->vegetation().get(), product.get());
            game_.add_item(product);
            apply_bonuses(*product);
            it->release(way_map_);
            it = flying_products_.erase(it);
        }
    }
    // This runs even with manual work switched off, so quest items can always be picked up by
    // hand.
    for (auto it = dropped_items_.begin(); it != dropped_items_.end();) {
        if (distance(it->second->position(), point) >= quest_item_reach) {
            ++it;
            continue;
        }
        game_.events().quest_item_gather(it->second.get(), &game_);
        game_.add_item(it->second);
        // The map's key is the occupant id, so the cell must be freed before the entry is erased.
        way_map_.remove_occupant(it->first);
        it = dropped_items_.erase(it);
    }
    // hit_bugs_at deals damage, so the order of the conditions matters: with manual work off it is
    // not called, and the press can still reach the helper.
    const bool bug_hit = manual_work_enabled_ && has_bugs() && hit_bugs_at(point);
    if (!bug_hit && helper_in_reach(point))
        helper()->poke();
}

void Zeda::pour_well() {
    if (!well_)
        return;
    // A sample item, used only to find the right inventory, count the water held and supply the
    // name.
    const Water water;
    const std::int32_t room = water_storage_capacity() - game_.inventory_for(water).count(water);
    // With a capacity of 10, 7 held and 5 in the well, room is 3: three units are added and the
    // other two are lost when the well is emptied. If more is held than fits, room is negative and
    // the well keeps its water.
    const std::int32_t amount = std::min(well_->water_amount(), room);
    if (amount <= 0)
        return;
    // A catalogue without water would empty the well for nothing.
    if (!game_.item_creator().create(water.name())) {
        warning_log.default_stream() << "The well cannot pour: the item catalogue has no \"" << water.name() << "\"."
                                     << std::endl;
        return;
    }
    for (std::int32_t i = 0; i < amount; ++i)
        game_.add_item(game_.item_creator().create(water.name()));
    well_->empty();
    // The fill is updated after the items are added, so that it can reflect the new amount.
    water_storage_.update_fill();
    tandry::play_sound("data/sounds/well_use", false);
}

// Compares squared lengths and keeps the helper's fractional position. With a radius of 20, an
// offset of (12, 16) gives 144 + 256 = 400, which is not below 400 and so is out of reach.
bool Zeda::helper_in_reach(const math::Point2I& point) const {
    const Helper* hand = helper();
    if (!hand || !hand->can_be_poked())
        return false;
    const float dx = hand->position().x - static_cast<float>(point.x);
    const float dy = hand->position().y - static_cast<float>(point.y);
    const float radius = static_cast<float>(hand->click_radius());
    return dx * dx + dy * dy < radius * radius;
}

void Zeda::order_objects(DrawOrder& order, VisualObject* well_view) {
    FieldSingles singles;
    // A view passed in while the farm has no well is left out of the order.
    singles.well = well_ ? well_view : nullptr;
    singles.helper = helper();
    singles.water_storage = &water_storage_;
    singles.product_storage = &product_storage_;
    order_field_objects(order, singles, obstacles_, ridges_, flying_products_, bugs_);
}

void Zeda::draw_field(Lumo::Graphics& graphics, DrawOrder& order, VisualObject* well_view) {
    // Quest items are drawn straight away, in order of occupant id, and take no part in the depth
    // order.
    for (const auto& [occupant, item] : dropped_items_)
        item->draw(graphics);
    order_objects(order, well_view);
    order.draw(graphics);
}

}  // namespace tovek::harvora
