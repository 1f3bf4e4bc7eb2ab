// The farm's bouquet orders and the set of flower combinations they are made from.
#include <algorithm>

#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "game/base/common_param.h"
#include "game/world/game.h"
#include "game/world/skill_prices.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/name_list.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

namespace {

// A farm asks for at most this many bouquets at once.
constexpr std::size_t most_bouquet_orders = 4;
// More entries than any set has; a larger count is taken as this.
constexpr std::int32_t most_bouquet_entries = 1000;

}  // namespace

// Values arrive through updaters: the count's updater sizes the set and makes one holder per
// entry, and each entry's updater calls read_bouquet_entry. add_orders governs the entries handed
// over while this runs; after_read passes false, so the saved orders stay as they are.
void Zeda::bind_bouquet_set(bool add_orders) {
    bouquet_entries_add_orders_ = add_orders;
    bouquet_entry_holders_.clear();
    bouquet_set_holder_.reset();
    bouquet_set_.clear();
    if (!tandry::lang_property_manager())
        return;
    const std::string group = "root/locations/" + location_ + "/bouquet_set";
    bouquet_set_holder_ = std::make_shared<tandry::TandryPropertyHolder>(group, false);
    bouquet_set_holder_->get_int(
        "bouquet_count", 0, properties::make_property_value_updater<std::int32_t>([this, group](std::int32_t count) {
            // A negative count becomes 0, so the cast to std::size_t below cannot wrap to a huge
            // size.
            count = std::clamp(count, 0, most_bouquet_entries);
            bouquet_entry_holders_.clear();
            // All slots exist before an entry is read, since read_bouquet_entry ignores an index
            // past the end.
            bouquet_set_.assign(static_cast<std::size_t>(count), {});
            for (std::int32_t i = 1; i <= count; ++i) {
                const std::string entry_group =
                    group + "/bouquet." + properties::to_zero_padded_string(static_cast<std::uint32_t>(i));
                auto holder = std::make_shared<tandry::TandryPropertyHolder>(entry_group, false);
                const std::size_t index = static_cast<std::size_t>(i - 1);
                bouquet_entry_holders_.push_back(holder);
                holder->get_string("bouquet", "",
                                   properties::make_property_value_updater<const std::string&>(
                                       [this, index](const std::string& text) { read_bouquet_entry(index, text); }));
            }
        }));
    // Later changes of the set add orders as a new farm's do.
    bouquet_entries_add_orders_ = true;
}

void Zeda::read_bouquet_entry(std::size_t index, const std::string& text) {
    if (index >= bouquet_set_.size())
        return;
    bouquet_set_[index] = split_names(text);
    if (text.empty() || !bouquet_entries_add_orders_ || bouquet_orders_.size() >= most_bouquet_orders)
        return;
    // new_bouquet_order fills only a slot that exists, so a blank order goes in first; the third
    // order gets slot 2.
    bouquet_orders_.emplace_back();
    new_bouquet_order(static_cast<std::int32_t>(bouquet_orders_.size()) - 1);
}

void Zeda::new_bouquet_order(std::int32_t slot) {
    if (bouquet_set_.empty() || slot < 0 || static_cast<std::size_t>(slot) >= bouquet_orders_.size())
        return;
    const std::int32_t entries = static_cast<std::int32_t>(bouquet_set_.size());
    // After the last entry the turn goes back to the middle: with 10 entries the indexes run 0 to
    // 9, then 5 to 9 over and over, until reset_bouquet_orders starts again at 0.
    if (bouquet_counter_ >= entries)
        bouquet_counter_ = entries / 2;
    const std::vector<std::string>& names = bouquet_set_[static_cast<std::size_t>(bouquet_counter_++)];
    // The counter has moved on already, so the next call tries the following entry; the slot's
    // order is left as it was.
    if (names.size() != 3)
        return;
    Bouquet order;
    for (const std::string& name : names) {
        auto product = std::make_shared<Product>();
        product->set_name(name);
        order.add_flower(std::make_shared<ProductBouquetItem>(product));
    }
    Bouquet& place = bouquet_orders_[static_cast<std::size_t>(slot)];
    // The old order's position is taken before the move overwrites it, so the new one stands in
    // the same place.
    order.set_position(place.position());
    order.layout(game_.common_param().bouquet_price_k());
    place = std::move(order);
}

// The order is found by address, so the argument must refer to an element of bouquet_orders_; an
// equal copy matches nothing and pays nothing.
void Zeda::submit_bouquet(const Bouquet& bouquet) {
    for (std::size_t slot = 0; slot < bouquet_orders_.size(); ++slot) {
        if (&bouquet_orders_[slot] != &bouquet)
            continue;
        tandry::play_sound("data/sounds/bouquet_submited", false);
        // The price is read before new_bouquet_order, which can overwrite the very object that
        // bouquet refers to.
        game_.add_money(sale_price(game_, bouquet.price()));
        new_bouquet_order(static_cast<std::int32_t>(slot));
        return;
    }
}

void Zeda::reset_bouquet_orders() {
    bouquet_counter_ = 0;
    for (std::size_t slot = 0; slot < bouquet_orders_.size(); ++slot) {
        Bouquet& order = bouquet_orders_[slot];
        for (int i = 0; i < order.item_count(); ++i) {
            // Placed flowers go back to the game before the order that holds them is replaced.
            if (const std::shared_ptr<BouquetItem> placed = order.placed(i))
                placed->give_back(game_);
            order.clear_placed(i);
        }
        new_bouquet_order(static_cast<std::int32_t>(slot));
    }
}

}  // namespace tovek::harvora
