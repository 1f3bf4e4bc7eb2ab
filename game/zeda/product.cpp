/*
 * Fills a flower from the property store by its kind name and saves and restores it. Naming a kind
 * drops all that belonged to the old one, then opens a property holder whose updaters write
 * straight into the fields. Node data and pictures are fetched per kind on first use and cached
 * until the kind is set again. A record carries the name but no kind data, so reading goes through
 * the same naming step.
 */
#include "game/zeda/product.h"

#include <cmath>

#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "game/world/game.h"
#include "game/world/record_checks.h"
#include "game/zeda/zeda.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

const tovek::Factory<Product> product_factory;

namespace {

constexpr const char* product_group = "root/products/";

// The updater holds a reference to the slot, so the slot must outlive the holder. A NaN or
// infinite value is ignored and the slot keeps its last finite one.
properties::PropertyValueUpdaterPtr finite_into(float& slot) {
    return properties::make_property_value_updater<float>([&slot](float value) {
        if (std::isfinite(value)) slot = value;
    });
}

}  // namespace

Product::Product() = default;

Product::~Product() = default;

void Product::set_name(const std::string& kind) {
    // The kind must not refer to name_ itself, because reset empties that before it is copied.
    reset();
    name_ = kind;
    load_type_data();
}

void Product::reset() {
    // The holder goes first, so that its updaters are gone before the fields they write are
    // cleared.
    holder_.reset();
    name_.clear();
    node_data_.clear();
    images_.clear();
    price_ = 0;
    exp_ = 1;
    bonuses_.clear();
    shooting_ = taken_ = placed_ = false;
}

void Product::load_type_data() {
    holder_.reset();
    node_data_.clear();
    images_.clear();
    // A named kind without a price costs 1, while a product without a kind costs 0.
    price_ = 1;
    if (!tandry::common_property_manager()) return;
    holder_ = std::make_shared<tandry::TandryPropertyHolder>(product_group + name_, true);
    holder_->get_int("price", price_, properties::make_value_updater(&price_));
    holder_->get_int("exp", exp_, properties::make_value_updater(&exp_));
    holder_->get_string("bonuses", "", properties::make_property_value_updater<const std::string&>(
                                           [this](const std::string& text) { properties::split_semicolon_list(bonuses_, text); }));
    // Only the exact text "true" shoots.
    holder_->get_string("shooting", "false", properties::make_property_value_updater<const std::string&>(
                                                 [this](const std::string& text) { shooting_ = text == "true"; }));
    holder_->get_float("orientation_to_zero", 0.0f, finite_into(orientation_to_zero_));
    holder_->get_float("orientation_min", 0.0f, finite_into(orientation_min_));
    holder_->get_float("orientation_max", 0.0f, finite_into(orientation_max_));
}

const Product::NodeData& Product::node_data(const std::string& kind) {
    // For a new kind this puts an empty pointer in the map, and filling the reference below fills
    // the cache.
    std::shared_ptr<NodeData>& data = node_data_[kind];
    if (data) return *data;
    data = std::make_shared<NodeData>();
    if (!tandry::common_property_manager()) return *data;
    data->holder = std::make_shared<tandry::TandryPropertyHolder>(product_group + name_ + "/" + kind, true);
    // The updaters get a plain pointer, since a shared one would let the entry keep itself alive
    // through its own holder.
    NodeData* slot = data.get();
    data->holder->get_vector("offset", math::Vector2I(0, 0),
                             properties::make_property_value_updater<const math::Vector2I&>(
                                 [slot](const math::Vector2I& offset) { slot->offset = offset; }));
    data->holder->get_int("radius", slot->radius, properties::make_value_updater(&slot->radius));
    return *data;
}

Lumo::Image* Product::image(const std::string& kind) {
    const auto cached = images_.find(kind);
    if (cached != images_.end()) return cached->second;
    node_data(kind);
    tandry::Skin* skin = tandry::skin();
    // Thrown before anything is cached, so a later call looks the picture up again.
    if (!skin) throw Exception("Product pictures: no skin is loaded.");
    Lumo::Image* picture = skin->image(product_group + kind);
    images_[kind] = picture;
    return picture;
}

// A kind without a picture is the skin's error, told when the picture is first asked for.
Lumo::Image* Product::product_image() { return image(name_); }

std::shared_ptr<tandry::AnimationSpot> Product::make_picture() const {
    return make_item_picture("root/shop_items/" + name_);
}

std::shared_ptr<InventoryItem> Product::clone() const {
    auto copy = std::make_shared<Product>();
    copy->set_name(name_);
    return copy;
}

bool Product::is_max_reached(Game& game) const {
    const auto farm = std::dynamic_pointer_cast<Zeda>(game.current_zeda());
    const InventorySection* products = farm ? farm->inventory().section("product") : nullptr;
    // A current farm that is missing or no Zeda also counts as full.
    return !products || products->total_count() >= farm->product_storage_capacity();
}

void Product::write(io::OStream& out) const {
    out << record_version;
    InventoryItem::write(out);
    out << name_ << taken_ << placed_ << position_ << bouquet_position_;
}

void Product::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Product", record_version, version)) return;
    InventoryItem::read(in);
    std::string name;
    if (!read_record_string(in, "Product name", max_name, name)) return;
    bool taken = false;
    bool placed = false;
    math::Point2I position(0, 0);
    math::Point2I bouquet_position(0, 0);
    in >> taken >> placed >> position;
    // A version 0 record has no bouquet position, which then becomes (0, 0).
    if (version >= 1) in >> bouquet_position;
    if (in.failed()) return;
    // The name is set before the flags because its reset clears them. The position is then
    // assigned directly, as set_position would mark the product as placed.
    set_name(name);
    taken_ = taken;
    placed_ = placed;
    position_ = position;
    bouquet_position_ = bouquet_position;
}

}  // namespace tovek::harvora
