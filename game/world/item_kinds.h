#pragma once
// The item kinds besides vegetation and products: water, the water-storage and product-storage
// expansions, weapons, wells, farm upgrades and quest items. Weapons, wells, farm upgrades and
// the water price come from the items document ("xml/locations/items.xml"); the storage
// expansions take their prices from the current farm's storages; quest items are dropped by
// bugs and carried for quests.
//
//     auto sword = std::make_shared<Weapon>();
//     sword->load("simple_sword");          // "weapons/simple_sword"; ItemNotFound when missing
//     game.add_item(sword);                 // becomes the current weapon
//
// Records (each starts with its own int32 version, then the base record of InventoryItem):
//   Water                base record only
//   WaterStorageItem     0, base, game holder (shared reference)
//   ProductStorageItem   0, base, game holder (shared reference)
//   Weapon               1, base, name, attack (float32), price, cursor (version 0: no cursor)
//   WellItem             0, base, name, pail, pail_height, price, delay, fill_time, water_capacity
//   UpgradeZedaItem      0, base, name, price
//   QuestItem            0, base, name, position (two int32)
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/factory.h"
#include "foundation/math_types.h"
#include "game/world/dropped_item.h"
#include "game/world/inventory_item.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::harvora {

class GameHolder;

class Water : public InventoryItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::Water";

    // The water price of the resource cache's items document (read once per cache).
    int buy_price() const override;
    int sell_price() const override { return 0; }
    const char* name() const override { return "water"; }
    const char* category() const override { return "water"; }
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override;
    std::shared_ptr<InventoryItem> clone() const override;
    bool in_zeda_inventory() const override { return true; }
    // The current farm's water fills its storage's capacity.
    bool is_max_reached(Game& game) const override;
};

// The two storage expansions share everything but the storage they act on.
enum class StorageKind { water, product };

class StorageItem : public InventoryItem {
public:
    static constexpr std::int32_t record_version = 0;

    StorageItem() = default;
    explicit StorageItem(std::shared_ptr<GameHolder> holder) : holder_(std::move(holder)) {}

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // The price of the storage's next level, 0 when there is none.
    int buy_price() const override;
    int sell_price() const override { return 0; }
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override;
    // The current farm's storage buys its next level.
    void on_added(Game& game) override;
    bool in_zeda_inventory() const override { return true; }
    bool is_max_reached(Game& game) const override;
    bool shows_level() const override { return true; }

    virtual StorageKind kind() const = 0;
    const std::shared_ptr<GameHolder>& holder() const { return holder_; }

private:
    const char* stream_name_of_kind() const;

    std::shared_ptr<GameHolder> holder_;
};

class WaterStorageItem : public StorageItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::WaterStorageItem";
    using StorageItem::StorageItem;

    const char* name() const override { return "water_storage"; }
    const char* category() const override { return "water_storage_inventory"; }
    std::shared_ptr<InventoryItem> clone() const override;
    StorageKind kind() const override { return StorageKind::water; }
};

class ProductStorageItem : public StorageItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::ProductStorageItem";
    using StorageItem::StorageItem;

    const char* name() const override { return "product_storage"; }
    const char* category() const override { return "product_storage_inventory"; }
    std::shared_ptr<InventoryItem> clone() const override;
    StorageKind kind() const override { return StorageKind::product; }
};

class Weapon : public InventoryItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::Weapon";
    static constexpr std::int32_t record_version = 1;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // The weapon of the name from "weapons/<name>" of the resource cache's items document
    // (attributes present replace the current values). ItemNotFound "Can't find product: <name>"
    // when the document has no such node.
    void load(const std::string& weapon_name);

    int buy_price() const override { return price_; }
    int sell_price() const override { return price_; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return "weapon"; }
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override;
    std::shared_ptr<InventoryItem> clone() const override;
    // The game's own inventory's pointer to this weapon becomes the current weapon.
    void on_added(Game& game) override;
    const char* unique_key() const override { return "weapon"; }

    float attack() const { return attack_; }
    const std::string& cursor() const { return cursor_; }
    int price() const { return price_; }

private:
    std::string cursor_ = "attack";
    std::string name_;
    float attack_ = 1.0f;
    std::int32_t price_ = 0;
};

class WellItem : public InventoryItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::WellItem";
    static constexpr std::int32_t record_version = 0;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // Resets the values, then reads "items/wells/<name>"; ItemNotFound "Can't find WellItem: <name>".
    void load(const std::string& well_name);

    int buy_price() const override { return price_; }
    int sell_price() const override { return 0; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return "add_water_per_day"; }
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override;
    std::shared_ptr<InventoryItem> clone() const override;
    // Places the well on the current farm; with a pail also the pail and the well control.
    void on_added(Game& game) override;
    const char* unique_key() const override { return name_.c_str(); }
    bool in_zeda_inventory() const override { return true; }

    const std::string& pail() const { return pail_; }
    std::int32_t pail_height() const { return pail_height_; }
    std::int32_t price() const { return price_; }
    std::int32_t delay() const { return delay_; }
    std::int32_t fill_time() const { return fill_time_; }
    std::int32_t water_capacity() const { return water_capacity_; }

private:
    std::string name_;
    std::string pail_;
    std::int32_t pail_height_ = 0;
    std::int32_t price_ = 0;
    std::int32_t delay_ = 10;
    std::int32_t fill_time_ = 10;
    std::int32_t water_capacity_ = 0;
};

class UpgradeZedaItem : public InventoryItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::UpgradeZedaItem";
    static constexpr std::int32_t record_version = 0;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // Resets the values, then reads "items/upgrade_zeda_items/<name>"; ItemNotFound
    // "Can't find product: <name>".
    void load(const std::string& upgrade_name);

    int buy_price() const override { return price_; }
    int sell_price() const override { return 0; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return "upgrade_zeda"; }
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override;
    std::shared_ptr<InventoryItem> clone() const override;
    bool in_zeda_inventory() const override { return true; }
    bool is_max_reached(Game&) const override { return false; }

private:
    std::string name_;
    std::int32_t price_ = 0;
};

class QuestItem : public InventoryItem, public DroppedItem {
public:
    static constexpr const char* stream_name = "class tovek::harvora::QuestItem";
    static constexpr std::int32_t record_version = 0;
    // How far from its position a click still picks the item up.
    static constexpr int pick_radius = 20;

    QuestItem() = default;
    explicit QuestItem(std::string item_name) : name_(std::move(item_name)) {}

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    int buy_price() const override { return 0; }
    int sell_price() const override { return 0; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return "quest_item"; }
    // Quest items have no shop picture.
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override { return {}; }
    // The same name; the position is not copied.
    std::shared_ptr<InventoryItem> clone() const override;
    bool is_available(Game&) const override { return false; }

    void set_name(const std::string& item_name) { name_ = item_name; }
    void set_position(const math::Point2I& position) { position_ = position; }
    const math::Point2I& position() const { return position_; }
    // A bug's drop carries the item over the field.
    void move_on_field(const math::Point2I& position) override { set_position(position); }
    // The skin image "root/quest_items/<name>" (taken on the first draw), centred on the position.
    void draw(Lumo::Graphics& graphics);

private:
    std::string name_;
    math::Point2I position_{0, 0};
    Lumo::Image* image_ = nullptr;
};

}  // namespace tovek::harvora

namespace tovek::harvora {

// The factories of the item kinds, each defined beside its class's virtual functions.
extern const tovek::Factory<Water> water_factory;
extern const tovek::Factory<WaterStorageItem> water_storage_item_factory;
extern const tovek::Factory<ProductStorageItem> product_storage_item_factory;
extern const tovek::Factory<Weapon> weapon_factory;
extern const tovek::Factory<WellItem> well_item_factory;
extern const tovek::Factory<UpgradeZedaItem> upgrade_zeda_item_factory;
extern const tovek::Factory<QuestItem> quest_item_factory;

}  // namespace tovek::harvora
