#pragma once
// The common base of everything a player can own, buy, sell or keep in a saved game: vegetation,
// products, weapons, water, the storage expansions, wells, farm upgrades and quest items. Items
// are held by shared pointers, filed by an inventory under their category and name, and written
// into saved games as polymorphic shared references.
//
//     std::shared_ptr<InventoryItem> sword = catalogue.create("simple_sword");
//     game.add_item(sword);                         // filed under "weapon" / "simple_sword"
//     sword->mark_removed();                        // the next clean-up pass drops it
//
// Record of the base: int32 version (0), then the removed mark as one byte. Every derived class
// but water writes its own int32 version first, then this record, then its fields.
#include <memory>
#include <string>

#include "foundation/object_stream.h"

namespace tovek::tandry {
class AnimationSpot;
}

namespace tovek::harvora {

class Game;

class InventoryItem : public io::Object {
public:
    // The newest version of the base record; a newer one is refused when read.
    static constexpr std::int32_t base_version = 0;

    InventoryItem() = default;
    InventoryItem(const InventoryItem&) = default;
    InventoryItem& operator=(const InventoryItem&) = default;
    ~InventoryItem() override = default;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // The price of one item in a shop, before the skill factor "buy_goods".
    virtual int buy_price() const = 0;
    // What one item brings when sold, before the skill factor "sell_goods"; 0 when it cannot be sold.
    virtual int sell_price() const = 0;
    // The type name: the key of the item's prototype in the catalogue and of its list in an inventory.
    virtual const char* name() const = 0;
    // The inventory section the item is filed under.
    virtual const char* category() const = 0;
    // The picture for shop and item lists, set up from a skin path of the main skin; may be empty.
    virtual std::shared_ptr<tandry::AnimationSpot> make_picture() const = 0;
    // A new item of the same class and name with fresh state.
    virtual std::shared_ptr<InventoryItem> clone() const = 0;
    // Called once the item has been filed into a section that has an owner game.
    virtual void on_added(Game& game);
    // Called for every item of an inventory when a new day starts.
    virtual void on_new_day(Game& game);
    // Null, or a key: an item with a key replaces a listed item of its name with an equal key.
    virtual const char* unique_key() const { return nullptr; }
    // True when the item belongs to the current farm's inventory, false for the game's own.
    virtual bool in_zeda_inventory() const { return false; }
    // True when the player cannot hold one more.
    virtual bool is_max_reached(Game& game) const;
    // Whether a shop lists the item as buyable now.
    virtual bool is_available(Game& game) const;
    // True for items a shop row shows as a level rather than a count.
    virtual bool shows_level() const { return false; }
    // True for a gathered product that carries bonus names: its gatherer has applied the bonuses,
    // so the game stores and counts it nowhere. Only products carry bonuses.
    virtual bool carries_bonuses() const { return false; }

    void clear_removed() { removed_ = false; }
    void mark_removed() { removed_ = true; }
    bool is_removed() const { return removed_; }

private:
    bool removed_ = false;
};

// A new picture spot set up from the main skin's entry at the path.
std::shared_ptr<tandry::AnimationSpot> make_item_picture(const std::string& skin_path);

}  // namespace tovek::harvora
