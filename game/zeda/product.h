#pragma once
// A flower that grows on a vegetation, is gathered, kept in the farm's boxes, sold or tied into
// bouquets. Its kind data come from the common property group "root/products/<kind>" and follow
// it live: price, experience, the bonuses it triggers when gathered, whether it leaves the
// vegetation at once ("shooting"), and its orientation on a node. Per kind it also keeps the
// node data (where its picture sits on a node, how close a click must be) and the picture.
//
//     auto flower = std::make_shared<Product>();
//     flower->set_name("p_romashka_1");
//     flower->node_radius("p_romashka_1");   // 25 unless the kind says otherwise
//
// Record: int32 version (1), the item base, the name, taken and placed (a byte each), the
// position and (from version 1) the bouquet position as two int32 each. The kind data are read
// again from the property store after reading.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "foundation/math_types.h"
#include "game/world/inventory_item.h"
#include "game/zeda/bouquet_item.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class Product : public InventoryItem, public BouquetProduct {
public:
    static constexpr const char* stream_name = "class tovek::harvora::Product";
    static constexpr std::int32_t record_version = 1;
    // The longest kind name a record may hold.
    static constexpr std::int32_t max_name = 1024;

    // Where a kind's picture sits on a node and how near a click must come to gather it.
    struct NodeData {
        math::Vector2I offset{0, 0};
        std::int32_t radius = 25;
        std::shared_ptr<tandry::TandryPropertyHolder> holder;
    };

    Product();
    ~Product() override;
    Product(const Product&) = delete;
    Product& operator=(const Product&) = delete;

    // Forgets the kind, then reads the kind's data.
    void set_name(const std::string& kind);
    // No kind: price 0, exp 1, no bonuses, the flags off, the caches empty.
    void reset();
    void load_type_data();

    // The kind's picture ("root/products/<kind>" of the main skin), looked up once; the skin
    // reports a missing one.
    Lumo::Image* image(const std::string& kind);
    const NodeData& node_data(const std::string& kind);
    std::int32_t node_radius(const std::string& kind) { return node_data(kind).radius; }

    void set_position(const math::Point2I& position) {
        position_ = position;
        placed_ = true;
    }
    const math::Point2I& position() const { return position_; }
    bool is_placed() const { return placed_; }
    // BouquetProduct: the picture and radius of its own kind, its place on the bouquets screen.
    Lumo::Image* product_image() override;
    int node_radius() override { return node_radius(name_); }
    math::Point2I bouquet_position() const override { return bouquet_position_; }
    void set_bouquet_position(const math::Point2I& position) override { bouquet_position_ = position; }
    const std::vector<std::string>& bonuses() const { return bonuses_; }
    std::int32_t exp() const { return exp_; }
    bool is_shooting() const { return shooting_; }
    bool is_taken() const { return taken_; }
    void set_taken() { taken_ = true; }
    float orientation_min() const { return orientation_min_; }
    float orientation_max() const { return orientation_max_; }
    float orientation_to_zero() const { return orientation_to_zero_; }

    // InventoryItem.
    int buy_price() const override { return price_; }
    int sell_price() const override { return price_; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return "product"; }
    std::shared_ptr<tandry::AnimationSpot> make_picture() const override;
    // A product of the same kind, fresh: no position, the flags off.
    std::shared_ptr<InventoryItem> clone() const override;
    bool in_zeda_inventory() const override { return true; }
    // True without a "product" section in the current farm's inventory, or when its products
    // fill the farm's boxes.
    bool is_max_reached(Game& game) const override;
    bool carries_bonuses() const override { return !bonuses_.empty(); }

    void write(io::OStream& out) const override;
    // A damaged record fails the stream and leaves the product as it was.
    void read(io::IStream& in) override;

private:
    math::Point2I bouquet_position_{0, 0};
    std::string name_;
    std::int32_t price_ = 0;
    std::int32_t exp_ = 1;
    std::vector<std::string> bonuses_;
    bool shooting_ = false;
    bool taken_ = false;
    bool placed_ = false;
    math::Point2I position_{0, 0};
    float orientation_min_ = 0.0f;
    float orientation_max_ = 0.0f;
    float orientation_to_zero_ = 0.0f;
    std::map<std::string, Lumo::Image*> images_;
    std::map<std::string, std::shared_ptr<NodeData>> node_data_;
    // Last, so its updaters go first when the product goes.
    std::shared_ptr<tandry::TandryPropertyHolder> holder_;
};

extern const tovek::Factory<Product> product_factory;

}  // namespace tovek::harvora
