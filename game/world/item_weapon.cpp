/*
 * Loads a weapon from the items document, saves and restores it, and makes it the game's current
 * weapon when added. A clone is loaded anew by name, so its attack, price and cursor follow the
 * document and not the object it was cloned from.
 */
#include <cmath>

#include "game/base/item_documents.h"
#include "game/base/resource_cache.h"
#include "game/world/game.h"
#include "game/world/item_errors.h"
#include "game/world/item_kinds.h"
#include "game/world/record_checks.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

const tovek::Factory<Weapon> weapon_factory;

void Weapon::write(io::OStream& out) const {
    out << record_version;
    InventoryItem::write(out);
    out << name_ << attack_ << price_ << cursor_;
}

void Weapon::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "weapon", record_version, version)) return;
    InventoryItem::read(in);
    std::string name;
    float attack = 0.0f;
    std::int32_t price = 0;
    std::string cursor = "attack";
    in >> name >> attack >> price;
    // Version 0 records end after the price, so reading on would take bytes of the next record;
    // their cursor stays "attack".
    if (version > 0) in >> cursor;
    if (in.failed()) return;
    // Infinity and NaN fail the stream, so callers see the same state as for a broken record, and
    // the fields below keep their old values.
    if (!std::isfinite(attack)) {
        in.fail("The attack of the weapon '" + name + "' is not a finite number.");
        return;
    }
    name_ = std::move(name);
    attack_ = attack;
    price_ = price;
    cursor_ = std::move(cursor);
}

void Weapon::load(const std::string& weapon_name) {
    const auto node = items_document()->find_node("weapons/" + weapon_name);
    if (!node) throw ItemNotFound("Can't find product: ", weapon_name);
    name_ = weapon_name;
    // An absent attribute keeps the current value; on a new weapon that is attack 1, cursor
    // "attack" and price 0.
    if (const auto attack = float_attribute(*node, "attack")) attack_ = *attack;
    if (const auto cursor = text_attribute(*node, "cursor")) cursor_ = *cursor;
    if (const auto price = int_attribute(*node, "price")) price_ = *price;
}

std::shared_ptr<tandry::AnimationSpot> Weapon::make_picture() const { return make_item_picture("root/shop_items/" + name_); }

std::shared_ptr<InventoryItem> Weapon::clone() const {
    auto copy = std::make_shared<Weapon>();
    copy->load(name_);
    return copy;
}

void Weapon::on_added(Game& game) {
    // The current weapon must be the inventory's object, which may not be this one. When none is
    // found, the current weapon stays.
    std::shared_ptr<InventoryItem> held = game.inventory().find(*this);
    if (held) game.set_weapon(std::static_pointer_cast<Weapon>(held));
}

}  // namespace tovek::harvora
