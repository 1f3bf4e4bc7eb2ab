#pragma once
// A plant of a kind: bought as an item, planted on a ridge, drawn there and living through the
// farm's days. It needs water at random intervals, shows its thirst, dies when it stays dry too
// long or when bugs eat its life away, grows products on its nodes, and after enough waterings
// turns into another kind. The kind data come from the language property group
// "root/vegetations/<kind>" and follow it live.
//
//     auto plant = std::make_shared<Vegetation>();
//     plant->set_name("romashka");
//     ridge->set_vegetation(plant);
//     plant->set_ridge(ridge.get());
//     plant->update(0.01f);          // the farm, once per tick
//
// Random draws are tovek::game_random().next() / 32767, in the order the steps below give.
// Record: int32 version (1), the item base, the name, the image offset, upgrade_left (float;
// an int32 in version 0), upgrade_to_vegetation, the four delays, life, max life, exp for a
// watering, the two prices, a reserved string, the products, the three timers, hungry, dead.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/factory.h"
#include "foundation/math_types.h"
#include "game/base/cursor_kinds.h"
#include "game/world/inventory_item.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge_plant.h"

namespace Lumo {
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class Product;
class Ridge;
class Zeda;

class Vegetation : public InventoryItem, public RidgePlant {
public:
    static constexpr const char* stream_name = "class tovek::harvora::Vegetation";
    static constexpr std::int32_t record_version = 1;
    static constexpr std::int32_t max_text = 4096;
    // A click waters within this many pixels of the ridge's centre (less than).
    static constexpr std::int32_t pour_reach = 25;

    Vegetation();
    ~Vegetation() override;
    Vegetation(const Vegetation&) = delete;
    Vegetation& operator=(const Vegetation&) = delete;

    void set_name(const std::string& kind);
    void reset();
    void load_type_data();

    void update(float dt);
    void start_day();
    void take_damage(float amount);
    // A player's click with water; true when it watered.
    bool pour(const math::Point2I& point);
    CursorKind cursor_kind_at(const math::Point2I& point);
    // The watering itself (also the "pour_all" bonus): only a hungry vegetation takes it.
    void poured();
    void grow_product_now();
    void set_product_timer(float seconds) { product_timer_ = seconds; }
    bool take_pending_upgrade(std::string& kind);
    // Throws a product off the vegetation onto a free cell of the field near the start point.
    void drop_product(const math::Point2I& start, const std::shared_ptr<Product>& product);

    void set_ridge(Ridge* ridge) { ridge_ = ridge; }
    Ridge* ridge() const { return ridge_; }
    Zeda* zeda() const;
    // Null when not planted.
    Game* game() const;
    // The ridge's centre plus the image offset: where the picture and the nodes are placed.
    math::Point2I draw_base() const;
    bool is_dead() const { return dead_; }
    bool is_hungry() const { return hungry_; }
    float life() const { return life_; }
    float max_life() const { return max_life_; }
    std::int32_t exp_for_pour() const { return exp_for_pour_; }
    float water_left() const { return water_left_; }
    float water_period() const { return water_period_; }
    float product_timer() const { return product_timer_; }
    float upgrade_left() const { return upgrade_left_; }
    const std::string& pending_upgrade() const { return pending_upgrade_; }
    const math::Vector2I& image_offset() const { return image_offset_; }
    Lumo::Image* image();
    ProductOnVegetation& products() { return products_; }
    const ProductOnVegetation& products() const { return products_; }
    bool has_products() const { return products_.has_products(); }
    bool has_plain_product() const { return products_.has_plain_product(); }
    // How often the thirst silhouette was built (it is kept while its picture and its alpha stay).
    std::uint64_t tint_builds() const { return tint_builds_; }

    // InventoryItem.
    int buy_price() const override { return price_buy_; }
    int sell_price() const override { return price_sell_; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return "vegetation"; }
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override;
    std::shared_ptr<InventoryItem> clone() const override;
    bool in_zeda_inventory() const override { return true; }
    // True when the current farm has no free installed ridge.
    bool is_max_reached(Game& game) const override;
    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // RidgePlant.
    int draw_priority() override;
    void draw(Lumo::Graphics& graphics) override;
    void mark_removed_from_ridge() override { mark_removed(); }

private:
    float drawn_between(std::int32_t low, std::int32_t high, float factor) const;
    float product_delay() const;
    float water_period_length() const;
    float skill(const std::string& name) const;
    float weather_factor(bool product) const;
    void queue_hint(const std::string& context, const std::string& hint, const math::Point2I& position);
    bool hint_seen(const std::string& hint) const;
    bool has_water() const;

    std::string name_;
    math::Vector2I image_offset_{0, 0};
    std::int32_t upgrade_ = -1;
    float upgrade_left_ = -1.0f;
    std::string upgrade_to_vegetation_;
    std::int32_t min_product_delay_ = 5;
    std::int32_t max_product_delay_ = 25;
    std::int32_t hunger_min_ = 25;
    std::int32_t hunger_max_ = 70;
    float max_life_ = 10.0f;
    float life_ = 0.0f;
    std::int32_t exp_for_pour_ = 1;
    std::int32_t price_sell_ = 5;
    std::int32_t price_buy_ = 10;
    std::string reserved_;
    Lumo::Image* image_ = nullptr;
    Lumo::Image* water_pot_image_ = nullptr;
    float product_timer_ = 0.0f;
    float water_left_ = 0.0f;
    float water_period_ = 0.0f;
    bool dead_ = false;
    bool hungry_ = false;
    Ridge* ridge_ = nullptr;
    std::string pending_upgrade_;
    ProductOnVegetation products_;
    std::shared_ptr<Lumo::MemoryImage> tint_image_;
    const Lumo::Image* tinted_from_ = nullptr;
    int tint_alpha_ = -1;
    std::uint64_t tint_builds_ = 0;
    // Last, so its updaters go first.
    std::shared_ptr<tandry::TandryPropertyHolder> holder_;
};

extern const tovek::Factory<Vegetation> vegetation_factory;

}  // namespace tovek::harvora
