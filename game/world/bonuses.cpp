/*
 * Turns bonus names into changes to the game: the registry clones the prototype held under a name
 * and applies the clone.
 */
#include "game/world/bonuses.h"

#include "game/world/game.h"
#include "game/world/item_kinds.h"

namespace tovek::harvora {

void AddWaterBonus::apply(Game& game) {
    auto water = std::make_shared<Water>();
    // With no room left, neither the items nor the farm's water fill change.
    if (water->is_max_reached(game)) return;
    game.add_item(water);
    // The water counts even without a current farm; only the fill update needs one.
    if (const std::shared_ptr<ZedaSite> farm = game.current_zeda()) farm->update_water_fill();
}

void NewProductAllBonus::apply(Game& game) {
    if (const std::shared_ptr<ZedaSite> farm = game.current_zeda()) farm->new_product_on_all();
}

void PourAllBonus::apply(Game& game) {
    if (const std::shared_ptr<ZedaSite> farm = game.current_zeda()) farm->pour_all();
}

BonusRegistry::BonusRegistry() {
    add_prototype(PourAllBonus());
    add_prototype(NewProductAllBonus());
    add_prototype(AddWaterBonus());
}

// Storing a clone lets the constructor pass temporaries.
void BonusRegistry::add_prototype(const Bonus& bonus) { prototypes_[bonus.name()] = bonus.clone(); }

std::shared_ptr<Bonus> BonusRegistry::create(const std::string& name) const {
    const auto found = prototypes_.find(name);
    return found == prototypes_.end() ? nullptr : found->second->clone();
}

void BonusRegistry::apply_all(Game& game, const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
        // An unknown name gives null and is passed over.
        if (const std::shared_ptr<Bonus> bonus = create(name)) bonus->apply(game);
    }
}

}  // namespace tovek::harvora
