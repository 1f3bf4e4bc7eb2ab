#pragma once
// The farm of one location: the field with its obstacles and ridges, the products that fell
// from the vegetation, the dropped quest items, the barrels and boxes, the well's names, the
// quest switches and the day clock. The game world makes one per location on first need (new)
// or reads it from a saved game (for loading); the location document gives its field.
//
//     auto farm = std::make_shared<Zeda>(game, "location_1");   // reads xml/locations/location_1.xml
//     farm->start_day();
//     while (!farm->day_over()) farm->update(0.01f);
//     farm->next_day();
//
// A location document with errors (location_check.h) makes no farm: the constructor raises a
// LocationError naming the file and the node; what the farm skips or takes as (0, 0) is logged
// as a warning.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "game/base/cursor_kinds.h"
#include "game/world/game_parts.h"
#include "game/world/inventory.h"
#include "game/world/weather.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bug.h"
#include "game/zeda/bug_arriver.h"
#include "game/zeda/controller.h"
#include "game/zeda/draw_order.h"
#include "game/zeda/flying_product.h"
#include "game/zeda/product_storage.h"
#include "game/zeda/water_storage.h"
#include "game/zeda/way_map.h"

namespace tovek::tandry {
class TandryPropertyHolder;
}  // namespace tovek::tandry

namespace tovek::tandry::xml {
class XmlNodeReader;
struct Node;
}  // namespace tovek::tandry::xml

namespace tovek::harvora {

class Game;
class Helper;
class Obstacle;
class Product;
class QuestItem;
class Ridge;
class Vegetation;
class VisualObject;
class Well;

// A location document the farm cannot be made from.
class LocationError : public Exception {
public:
    using Exception::Exception;
    const char* class_name() const noexcept override { return "class tovek::harvora::LocationError"; }
};

class Zeda : public ZedaSite, public StorageHost {
public:
    // The field: 800 x 600 pixels in cells of 25 x 15.
    static constexpr std::int32_t field_width = 800;
    static constexpr std::int32_t field_height = 600;
    static constexpr std::int32_t cell_width = 25;
    static constexpr std::int32_t cell_height = 15;
    static constexpr float default_day_length = 10.0f;
    // The record this build writes (zeda_record.cpp); 0 to 4 are read.
    static constexpr std::int32_t record_version = 4;

    // An empty farm that a saved record is read into.
    explicit Zeda(Game& game);
    // A new farm of the location: its document is read, a "product" section made, and the
    // first day is normal weather.
    Zeda(Game& game, const std::string& location);
    ~Zeda() override;
    Zeda(const Zeda&) = delete;
    Zeda& operator=(const Zeda&) = delete;

    // Reads the location document into the farm (its field, storages' levels, ridges).
    void load(const std::string& location);
    // After a saved farm was read: the document's dynamic obstacles replace the saved ones (a
    // placed one is placed again at its new rectangle; one with a "removed" name lives on under
    // that name), and the well's names are read again.
    void fix_up_after_load();

    // ZedaSite.
    const std::string& location_name() const override { return location_; }
    InventoryManager& inventory() override { return inventory_; }
    void next_day() override;
    bool plant_vegetation(const std::shared_ptr<InventoryItem>& vegetation) override;
    int water_capacity() const override { return water_storage_.capacity(); }
    int next_storage_price(StorageKind kind) const override;
    bool can_add_storage_level(StorageKind kind) const override;
    void add_storage_level(StorageKind kind) override;
    std::vector<Bouquet>& bouquet_orders() override { return bouquet_orders_; }
    void place_dynamic_obstacle(const std::string& name) override;
    // A new well of these values replaces the farm's well.
    void create_well_control(const std::string& pail, std::int32_t delay, std::int32_t fill_time,
                             std::int32_t water_capacity, std::int32_t pail_height) override;
    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // StorageHost.
    std::vector<StorageLevel> storage_levels(const std::string& node) override;
    bool remove_dynamic_obstacle(const std::string& name) override;
    void notify_inventory_changed() override { inventory_.notify_changed(); }
    std::optional<std::int32_t> products_held() override;
    void remove_products(std::int32_t count) override;
    std::int32_t water_held() override;
    void remove_water(std::int32_t count) override;

    // The day (update, start_day, next_day: zeda_day.cpp).
    void update(float dt);
    void update_field(float dt);
    bool day_over() const { return time_left_ == 0.0f; }
    void start_day();
    void end_day_now() { time_left_ = 0.0f; }

    Game& game() const { return game_; }
    WayMap& way_map() { return way_map_; }
    const WayMap& way_map() const { return way_map_; }
    const std::list<std::shared_ptr<Obstacle>>& obstacles() const { return obstacles_; }
    const std::list<std::shared_ptr<Ridge>>& ridges() const { return ridges_; }
    const std::list<std::shared_ptr<Ridge>>& uninstalled_ridges() const { return uninstalled_ridges_; }
    const std::list<std::shared_ptr<Ridge>>& spare_ridges() const { return spare_ridges_; }
    const std::list<std::shared_ptr<Bug>>& bugs() const { return bugs_; }
    bool has_bugs() const { return !bugs_.empty(); }
    BugArriver& bug_arriver() { return bug_arriver_; }
    const BugArriver& bug_arriver() const { return bug_arriver_; }
    // The first hover over a bug has queued the bug hint.
    bool bug_hint_shown() const { return bug_hint_shown_; }
    const std::map<std::int32_t, std::shared_ptr<QuestItem>>& dropped_items() const { return dropped_items_; }
    ControllerList& controllers() { return controllers_; }
    WaterStorage& water_storage() { return water_storage_; }
    const WaterStorage& water_storage() const { return water_storage_; }
    ProductStorage& product_storage() { return product_storage_; }
    const ProductStorage& product_storage() const { return product_storage_; }
    float day_length() const { return day_length_; }
    float time_left() const { return time_left_; }
    WeatherKind weather() const { return weather_.kind; }
    const DayWeather& day_weather() const { return weather_; }
    bool day_start_sound_armed() const { return day_start_sound_armed_; }
    const std::string& well_name() const { return well_name_; }
    const std::string& pail_name() const { return pail_name_; }
    const std::vector<std::string>& buyable_vegetations() const { return buyable_vegetations_; }
    const std::map<std::string, std::shared_ptr<Obstacle>>& dynamic_obstacles() const { return dynamic_obstacles_; }
    bool can_buy_well() const { return can_buy_well_; }
    bool has_well() const { return well_ != nullptr; }
    // Null while the farm has no well.
    Well* well() const { return well_.get(); }
    const std::shared_ptr<Well>& shared_well() const { return well_; }
    // Pours the well into the water storage, as much as it has room for (the rest is lost),
    // and empties the well. Nothing without a well, without water or without room.
    void pour_well();
    bool buy_water_enabled() const { return buy_water_enabled_; }
    bool manual_work_enabled() const { return manual_work_enabled_; }
    // Switching the well's sale off also takes the farm's well away.
    void set_can_buy_well(bool enabled);
    // A quest gives the farm its well: the catalogue's item of the well name is added to the game,
    // and the item builds the well. Nothing when the farm has a well or names none.
    void add_well();
    // A quest takes the well away: its control, one well item of the inventory and the well's and
    // pail's obstacles. Nothing without a well, or when the farm names no well or pail.
    void remove_well();
    void set_buy_water_enabled(bool enabled) { buy_water_enabled_ = enabled; }
    void set_manual_work_enabled(bool enabled) { manual_work_enabled_ = enabled; }

    // Queries.
    std::int32_t installed_ridge_count() const { return static_cast<std::int32_t>(ridges_.size()); }
    // Installed and not installed; the spare ridges are not counted.
    std::int32_t ridge_count() const;
    std::int32_t planted_ridge_count() const;
    // The first ridge without a plant answers true; the first whose plant is marked removed is
    // cleared and answers true.
    bool has_empty_ridge();
    // The same without clearing anything.
    bool any_ridge_free() const;
    std::int32_t product_storage_capacity() const { return product_storage_.capacity(); }
    std::int32_t water_storage_capacity() const { return water_storage_.capacity(); }

    // The obstacle stored under the name; a LocationError for an unknown one.
    const std::shared_ptr<Obstacle>& dynamic_obstacle(const std::string& name) const;

    // Quest actions on the field.
    void enable_buy_vegetation(const std::string& name);
    void disable_buy_vegetation(const std::string& name);
    // Installs it when it is one of the not-installed ridges; nothing otherwise.
    void install_ridge(const std::shared_ptr<Ridge>& ridge);
    // Redistributes the ridges: planted ones stay installed first; nothing when the farm has
    // fewer ridges than asked for.
    void set_ridges(std::int32_t installed, std::int32_t not_installed);

    // The field's objects in depth order: the storages, the placed obstacles, the ridges' beds
    // and plants, the flying products, the bugs, the helper; the view that draws the well (null
    // for none) joins with its part.
    void order_objects(DrawOrder& order, VisualObject* well_view = nullptr);
    // The dropped quest items (always below), then the ordered objects.
    void draw_field(Lumo::Graphics& graphics, DrawOrder& order, VisualObject* well_view = nullptr);

    // Bouquet orders (zeda_bouquets.cpp). The set's entries come from the language group
    // "root/locations/<location>/bouquet_set": "bouquet_count", then "bouquet.00001" ... each
    // with a "bouquet" list of three product names; entries are used in order, and after the
    // last the second half of the set repeats.
    std::int32_t bouquet_order_count() const { return static_cast<std::int32_t>(bouquet_orders_.size()); }
    Bouquet& bouquet_order(std::int32_t index) { return bouquet_orders_.at(static_cast<std::size_t>(index)); }
    const std::vector<std::vector<std::string>>& bouquet_set() const { return bouquet_set_; }
    std::int32_t bouquet_counter() const { return bouquet_counter_; }
    // The next entry's order in the slot; nothing without entries or for an entry that does not
    // name three products.
    void new_bouquet_order(std::int32_t slot);
    // Pays the order in whose slot this very bouquet stands, and puts a new order there.
    void submit_bouquet(const Bouquet& bouquet);
    // Every order anew from the first entry; flowers placed on the orders go back to the player.
    void reset_bouquet_orders();

    // Bugs (zeda_bugs.cpp). A new bug of the type at the point joins the field; when it cannot
    // be made, a box says "Can't init bug: <type>" and no bug is added. Whether one was added.
    bool spawn_bug(const std::string& type, const math::Point2I& point);
    // The quest items a dying bug carries: each one the game still lets bugs drop flies from
    // the bug to a free cell within 3 cells (radius 20) and lies there until picked up; without
    // a free cell it is lost.
    void drop_bug_items(const std::vector<std::string>& items, const math::Point2I& point);
    // Every bug whose click radius is greater than its distance to the point is hit with the
    // weapon's attack times the skills "attack" and "attack_specific_<type>"; a death raises
    // the event and gives the bug's experience. Whether any bug was hit.
    bool hit_bugs_at(const math::Point2I& point);
    // The first bug whose click radius is greater than its distance to the point; null for none.
    Bug* bug_at(const math::Point2I& point) const;
    // The game's helper when it works on this farm; null otherwise.
    Helper* helper() const;
    // Queues the "bug" hint of this farm's context, its balloon pointing where the bug stands
    // now; a later bug's call moves the balloon to that bug.
    void queue_bug_hint(const Bug& bug);
    // The context press: the helper drops its task and is whistled to (at most once a second).
    void whistle_to_helper(const math::Point2I& point);

    // The plants of the installed ridges, in order.
    std::vector<std::shared_ptr<Vegetation>> planted() const;
    // The player's mouse (zeda_actions.cpp): the cursor kind a press would give, and the press.
    CursorKind cursor_kind_at(const math::Point2I& point);
    void click(const math::Point2I& point);
    // The bonuses: every planted vegetation grows a product now, or is watered; the water
    // storage shows the water held.
    void new_product_on_all() override;
    void pour_all() override;
    void update_water_fill() override { water_storage_.update_fill(); }
    // Applies the product's bonuses to the game.
    void apply_bonuses(const Product& product);

    // Products thrown off a vegetation: a landing cell is drawn near the start point (columns
    // 200 px either side, rows from the ridge's centre down to 200 px below); after 20 tries
    // without a free cell nothing is dropped. Whether it was dropped.
    bool drop_flying_product(const math::Point2I& start, std::int32_t ridge_y, const std::shared_ptr<Product>& product,
                             const Vegetation& vegetation);
    const std::list<FlyingProduct>& flying_products() const { return flying_products_; }
    std::list<FlyingProduct>& flying_products() { return flying_products_; }
    void add_flying_product(const FlyingProduct& flying) { flying_products_.push_back(flying); }
    // Has a flying product, or a plant with a product.
    bool has_products_to_gather() const;
    bool has_hungry_vegetation() const;

private:
    friend void write_zeda(io::OStream& out, const Zeda& farm);
    friend void read_zeda(io::IStream& in, Zeda& farm);

    // A record read: ridges attached, the bouquet set bound, the document's static obstacles and
    // day length, fix_up_after_load.
    void after_read();
    // The helper works here, may be poked and stands within its click radius of the point.
    bool helper_in_reach(const math::Point2I& point) const;
    static std::shared_ptr<Obstacle> obstacle_from(const tandry::xml::Node& node);
    // With add_orders, each non-empty entry delivered adds an order while fewer than 4 exist.
    void bind_bouquet_set(bool add_orders = true);
    void read_bouquet_entry(std::size_t index, const std::string& text);
    void make_ridges(const std::string& group, bool installed);
    void install(const std::shared_ptr<Ridge>& ridge);
    LevelStorage& storage(StorageKind kind);
    const LevelStorage& storage(StorageKind kind) const;

    Game& game_;
    std::string location_;
    float day_length_ = default_day_length;
    float time_left_ = default_day_length;
    std::int32_t reserved_[2] = {0, 0};
    WayMap way_map_;
    std::list<std::shared_ptr<Obstacle>> obstacles_;
    std::list<std::shared_ptr<Ridge>> ridges_;
    std::list<std::shared_ptr<Ridge>> uninstalled_ridges_;
    std::list<std::shared_ptr<Ridge>> spare_ridges_;
    std::list<std::shared_ptr<Bug>> bugs_;
    std::vector<Bouquet> bouquet_orders_;
    BugArriver bug_arriver_;
    InventoryManager inventory_;
    ControllerList controllers_;
    WaterStorage water_storage_;
    ProductStorage product_storage_;
    bool day_start_sound_armed_ = false;
    std::string well_name_;
    std::string pail_name_;
    std::shared_ptr<Well> well_;
    bool can_buy_well_ = true;
    bool buy_water_enabled_ = true;
    bool manual_work_enabled_ = true;
    DayWeather weather_;
    std::map<std::string, std::shared_ptr<Obstacle>> dynamic_obstacles_;
    std::map<std::int32_t, std::shared_ptr<QuestItem>> dropped_items_;
    std::vector<std::string> buyable_vegetations_;
    std::list<FlyingProduct> flying_products_;
    std::vector<std::vector<std::string>> bouquet_set_;
    std::int32_t bouquet_counter_ = 0;
    bool bug_hint_shown_ = false;
    bool bouquet_entries_add_orders_ = true;
    // Last, so their updaters go before what they write to.
    std::vector<std::shared_ptr<tandry::TandryPropertyHolder>> bouquet_entry_holders_;
    std::shared_ptr<tandry::TandryPropertyHolder> bouquet_set_holder_;
};

// The farm's record, version 4: the location name, day length and time left, two reserved
// int32, the way map, the bouquet orders (int32 count, at most 4) and the bouquet counter, the
// bug waves, the inventory, the controllers, the flying products, the water and product
// storages, the dropped quest items (int32 count, then the occupant id and the item as a shared
// object), the weather, the buyable vegetations, the switches can buy well (from version 1),
// buy water (version 3) and manual work (version 4), has well (one byte) and then the well's own
// record (Well::write), the bugs, the placed
// obstacles, the dynamic obstacles (name and obstacle), the installed, not installed and (from
// version 2) spare ridges.
void write_zeda(io::OStream& out, const Zeda& farm);
// Reads a record into a farm made for loading, then brings it to life (after_read). A version
// newer than 4, a location name that is no safe file name, a count beyond the bytes left or
// its cap, a float that is not finite, a grid other than 33 x 41 or a damaged well fails the
// stream with a clear error; the game then keeps no part of the farm. A saved bug whose type no
// longer loads is left out with a log line.
void read_zeda(io::IStream& in, Zeda& farm);

}  // namespace tovek::harvora
