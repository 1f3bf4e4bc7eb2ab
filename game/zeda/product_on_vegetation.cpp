/*
 * Grows flowers on the nodes of a plant, lets them open, draws them and hands them to the farm on
 * a click. The nodes and the lists of what may grow come from the property store, and updaters
 * rebuild them when a count changes. The nodes, slots and poses are matched by index: a slot holds
 * the flower on its node or null, and a pose its picture and angles. A flower grown on a node is
 * also held in products_ and, while it opens, keyed in appear_, so taking a single flower off must
 * go through remove_product, which updates all three.
 */
#include "game/zeda/product_on_vegetation.h"

#include <algorithm>
#include <cmath>

#include "foundation/game_random.h"
#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/Transform2D.h"
#include "game/base/user_list.h"
#include "game/world/events_broadcaster.h"
#include "game/world/game.h"
#include "game/world/record_checks.h"
#include "game/world/session.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/config/config_values.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

namespace {

// A draw of 32767 gives exactly 1.0, so the upper end is included and grow_product has to allow
// for it.
float flower_draw() { return static_cast<float>(game_random().next()) / 32767.0f; }

// Reads a shared product reference: null, or a Product; anything else fails the stream.
bool read_product_ref(io::IStream& in, std::shared_ptr<Product>& product) {
    std::shared_ptr<io::Object> object;
    in >> object;
    if (in.failed()) return false;
    // The cast gives null both for a null reference and for an object of another type, so the
    // object itself is checked next to tell them apart.
    product = std::dynamic_pointer_cast<Product>(object);
    if (object && !product) return refuse_record(in, "Products on vegetation", "an entry is no product.");
    return true;
}

}  // namespace

ProductOnVegetation::ProductOnVegetation(Vegetation& vegetation) : vegetation_(vegetation) {}

ProductOnVegetation::~ProductOnVegetation() = default;

void ProductOnVegetation::reload() {
    // Clearing first drops the flowers too. Calling load_nodes alone keeps those whose node index
    // still exists, because fit_slots only cuts the surplus.
    clear();
    load_nodes();
}

void ProductOnVegetation::clear() {
    // The holders go first, since their updaters write into the lists that are cleared below.
    nodes_holder_.reset();
    products_holder_.reset();
    available_.clear();
    nodes_.clear();
    products_.clear();
    slots_.clear();
    appear_.clear();
}

void ProductOnVegetation::load_nodes() {
    nodes_holder_.reset();
    products_holder_.reset();
    if (!tandry::lang_property_manager()) {
        // Without a property store the plant has no nodes, and fit_slots then removes the flowers
        // that stood on them.
        build_nodes(0, "");
        return;
    }
    const std::string group = std::string("root/vegetations/") + vegetation_.name();
    nodes_holder_ = std::make_shared<tandry::TandryPropertyHolder>(group + "/nodes", false);
    products_holder_ = std::make_shared<tandry::TandryPropertyHolder>(group + "/products", false);
    // The group is captured by value because the updater can run again, on a later change of the
    // count, when this method has long returned.
    nodes_holder_->get_int("nodes_count", 0, properties::make_property_value_updater<std::int32_t>(
                                                 [this, group](std::int32_t count) { build_nodes(count, group + "/nodes"); }));
    products_holder_->get_int("available_products", 0,
                              properties::make_property_value_updater<std::int32_t>([this, group](std::int32_t count) {
                                  build_available(count, available_, group + "/products");
                              }));
}

void ProductOnVegetation::build_nodes(std::int32_t count, const std::string& group) {
    // A negative count becomes 0 and a huge one max_entries, the same limit that read sets for the
    // lists of a record.
    count = std::clamp(count, 0, max_entries);
    poses_.resize(static_cast<std::size_t>(count));
    nodes_.clear();
    for (std::int32_t i = 1; i <= count; ++i) {
        // Each node is allocated on its own, so the plain pointer held by its updaters stays good
        // when nodes_ grows and moves its elements.
        auto node = std::make_shared<Node>();
        // The store numbers nodes from 1 and the vectors from 0, so node_1 is nodes_[0].
        node->holder = std::make_shared<tandry::TandryPropertyHolder>(group + "/node_" + std::to_string(i), false);
        Node* slot = node.get();
        const std::string node_group = group + "/node_" + std::to_string(i);
        node->holder->get_int("available_products", 0,
                              properties::make_property_value_updater<std::int32_t>([this, slot, node_group](std::int32_t n) {
                                  build_available(n, slot->available, node_group);
                              }));
        node->holder->get_vector("offset", math::Vector2I(0, 0),
                                 properties::make_property_value_updater<const math::Vector2I&>(
                                     [slot](const math::Vector2I& offset) { slot->offset = offset; }));
        node->holder->get_float("base_angle", 0.0f, properties::make_property_value_updater<float>([slot](float angle) {
                                    // An angle that is not finite is ignored, as it would spread
                                    // into the pose and the drawing.
                                    if (std::isfinite(angle)) slot->base_angle = angle;
                                }));
        nodes_.push_back(node);
    }
    // Must come after the loop, because the slots are fitted to the new size of nodes_.
    fit_slots();
}

void ProductOnVegetation::fit_slots() {
    const std::size_t count = nodes_.size();
    // Surplus flowers are removed one by one before the cut, so that none stays behind in
    // products_ or appear_. When five nodes become three, the flowers in slots 3 and 4 go and
    // those in slots 0 to 2 stay.
    for (std::size_t i = count; i < slots_.size(); ++i) {
        if (slots_[i]) remove_product(slots_[i].get());
    }
    slots_.resize(count);
    poses_.resize(count);
}

void ProductOnVegetation::build_available(std::int32_t count, std::vector<std::shared_ptr<Available>>& list,
                                          const std::string& group) {
    count = std::clamp(count, 0, max_entries);
    list.clear();
    for (std::int32_t j = 1; j <= count; ++j) {
        auto entry = std::make_shared<Available>();
        // The entries too are numbered from 1 in the store, so product_1 is the first of the list.
        entry->holder = std::make_shared<tandry::TandryPropertyHolder>(group + "/product_" + std::to_string(j), false);
        Available* slot = entry.get();
        entry->holder->get_float("probability", 1.0f, properties::make_property_value_updater<float>([slot](float p) {
                                     if (std::isfinite(p)) slot->probability = p;
                                 }));
        entry->holder->get_string("product", "", properties::make_property_value_updater<const std::string&>(
                                                     [slot](const std::string& name) { slot->product = name; }));
        list.push_back(entry);
    }
}

// Takes the flowers off but keeps the nodes, their lists and the number of slots, so the plant can
// grow again without reading its properties.
void ProductOnVegetation::reset() {
    products_.clear();
    appear_.clear();
    std::fill(slots_.begin(), slots_.end(), nullptr);
}

bool ProductOnVegetation::has_free_node() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return !slot; });
}

// Draws among the indices not tried yet until one is free, and returns -1 when all are taken or
// there are no nodes. With slots 0 and 2 of four taken, a draw of index 2 strikes it out and the
// next draw is among 0, 1 and 3. The number of draws therefore depends on how full the plant is.
std::int32_t ProductOnVegetation::pick_free_node() const {
    std::vector<std::int32_t> candidates(slots_.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i] = static_cast<std::int32_t>(i);
    while (!candidates.empty()) {
        const std::size_t drawn = static_cast<std::size_t>(game_random().next()) % candidates.size();
        const std::int32_t index = candidates[drawn];
        if (!slots_[static_cast<std::size_t>(index)]) return index;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(drawn));
    }
    return -1;
}

void ProductOnVegetation::grow_product() {
    const std::int32_t index = pick_free_node();
    if (index < 0) return;
    const Node& node = *nodes_[static_cast<std::size_t>(index)];
    // A node with a list of its own uses only that list; the plant's common list serves the other
    // nodes.
    const auto& list = node.available.empty() ? available_ : node.available;
    float total = 0.0f;
    for (const auto& entry : list) total += entry->probability;
    // The probabilities are weights and need not add up to 1. With weights 1, 2 and 1 the total is
    // 4, and a draw of 0.5 gives the target 2, which falls in the second entry's range from 1 up
    // to but not including 3.
    const float target = flower_draw() * total;
    std::string kind;
    bool matched = false;
    float sum = 0.0f;
    for (const auto& entry : list) {
        if (sum <= target && target < sum + entry->probability) {
            kind = entry->product;
            matched = true;
            break;
        }
        sum += entry->probability;
    }
    // A draw of 1.0 puts the target on the total, which no range includes, and weights that are
    // all 0 give only empty ranges. The last entry is taken in these cases.
    if (!matched && !list.empty()) kind = list.back()->product;
    // An entry without a product grows nothing.
    if (kind.empty()) return;

    auto product = std::make_shared<Product>();
    product->set_name(kind);
    Game* game = vegetation_.game();
    if (game && !game->item_creator().contains(kind)) game->item_creator().add(*product);
    const Product::NodeData& data = product->node_data(kind);
    const math::Point2I node_point = vegetation_.draw_base() + data.offset + node.offset;
    // A shooting flower does not occupy the node: a fresh copy is dropped from the plant, and the
    // slot stays free for the next growth.
    if (product->is_shooting()) {
        auto thrown = std::static_pointer_cast<Product>(product->clone());
        vegetation_.drop_product(node_point, thrown);
        if (game) game->events().product_appear(&vegetation_, thrown.get());
    } else {
        slots_[static_cast<std::size_t>(index)] = product;
        // Opening starts at a fifth of the full size and update adds five times dt. With dt 0.05
        // the value goes 0.2, 0.45, 0.7, 0.95 and then past 1, so the flower is open after four
        // updates.
        appear_[product.get()] = 0.2f;
        products_.push_back(product);
        Lumo::Image* picture = product->image(kind);
        // The position is the middle of the picture: for one 40 by 30 it lies 20 right of and 15
        // below the node point.
        product->set_position(node_point + math::Vector2I(picture->GetWidth() / 2, picture->GetHeight() / 2));
        if (game) game->events().product_appear(&vegetation_, product.get());
    }
    Pose& pose = poses_[static_cast<std::size_t>(index)];
    // Makes draw_product look the picture up again; otherwise the node would go on showing its
    // previous flower.
    pose.image = nullptr;
    pose.orientation_min = product->orientation_min();
    pose.orientation_max = product->orientation_max();
    // On a node with base angle 10, limits of -20 and 20 and a draw of 0.75 give 10 - 20 + 30 = 20
    // degrees.
    pose.target_angle = node.base_angle + pose.orientation_min + flower_draw() * (pose.orientation_max - pose.orientation_min);
    pose.node = index;
}

void ProductOnVegetation::update(float dt) {
    // The loop steps by hand because an opened flower is erased on the way, and erase returns the
    // entry after it.
    for (auto it = appear_.begin(); it != appear_.end();) {
        it->second += dt * 5.0f;
        if (it->second < 1.0f) {
            ++it;
            continue;
        }
        Game* game = vegetation_.game();
        if (game) {
            const std::string context = "zeda_" + vegetation_.zeda()->location_name();
            const bool queued = game->tutorial().queue_hint(context, "flower");
            GameSession* session = game->session();
            // The hint is noted as seen whether or not it was queued just now.
            if (session && session->user()) session->user()->add_seen_hint("first_flower");
            // The flower that queued the hint owns its balloon: the balloon points at it and a
            // click there gathers from its vegetation. A flower opening while the hint waits
            // leaves both alone.
            if (queued) {
                game->tutorial().set_hint_position(context, "flower", it->first->position());
                if (vegetation_.ridge())
                    game->set_tutorial_vegetation(
                        "flower", std::dynamic_pointer_cast<InventoryItem>(vegetation_.ridge()->vegetation()));
            }
        }
        // Erased last, as the hint above still reads the flower's position through the entry. From
        // here on appear_progress gives 1 for it.
        it = appear_.erase(it);
    }
}

// One click takes each flower in reach, so several can go at once. The result is true when at
// least one was taken, even if a later one found no room.
bool ProductOnVegetation::gather(const math::Point2I& point, const math::Point2I& base) {
    Game* game = vegetation_.game();
    Zeda* farm = vegetation_.zeda();
    if (!game || !farm) return false;
    bool gathered = false;
    for (std::size_t i = 0; i < nodes_.size() && i < slots_.size(); ++i) {
        // A copy of the pointer, not a reference to the slot: remove_product empties the slot
        // while the product is still in use here.
        const std::shared_ptr<Product> product = slots_[i];
        if (!product) continue;
        const math::Point2I node_point = base + nodes_[i]->offset;
        // The distance is measured to the node, without the kind's picture offset, and must be
        // below the radius: with radius 25 a click exactly 25 away misses.
        if (math::Vector2I(point, node_point).length() >= product->node_radius(product->name())) continue;
        farm->apply_bonuses(*product);
        // Only a flower without bonuses can be turned away for lack of room. The first refusal
        // ends the click and leaves that flower and those after it on their nodes.
        if (product->bonuses().empty() && product->is_max_reached(*game)) {
            game->events().no_room(&vegetation_, product.get());
            return gathered;
        }
        game->events().product_harvest(&vegetation_, product.get());
        game->add_item(product);
        farm->product_storage().update_fill();
        remove_product(product.get());
        gathered = true;
    }
    return gathered;
}

// Uses the same distance test as gather, so the two must be changed together, or a point could
// count as a hit that gathers nothing.
int ProductOnVegetation::hit_test(const math::Point2I& point, const math::Point2I& base) {
    for (std::size_t i = 0; i < nodes_.size() && i < slots_.size(); ++i) {
        const std::shared_ptr<Product>& product = slots_[i];
        if (!product) continue;
        if (math::Vector2I(point, base + nodes_[i]->offset).length() < product->node_radius(product->name())) return 2;
    }
    return 0;
}

// Matches by identity, not by kind, so other flowers of the same kind stay.
void ProductOnVegetation::remove_product(const Product* product) {
    products_.remove_if([product](const auto& held) { return held.get() == product; });
    const auto slot = std::find_if(slots_.begin(), slots_.end(), [product](const auto& held) { return held.get() == product; });
    if (slot != slots_.end()) slot->reset();
    // The list and the slot may have held the last references, so the product can be gone by now.
    // The pointer serves only as a key here and must not be followed.
    appear_.erase(product);
}

// The flowers without bonuses are the ones that gather can refuse when the boxes are full.
bool ProductOnVegetation::has_plain_product() const {
    return std::any_of(products_.begin(), products_.end(), [](const auto& product) { return product->bonuses().empty(); });
}

float ProductOnVegetation::appear_progress(const Product* product) const {
    const auto found = appear_.find(product);
    return found == appear_.end() ? 1.0f : found->second;
}

void ProductOnVegetation::draw(Lumo::Graphics& graphics, const math::Point2I& base) {
    const bool placement = tandry::config_product_placement();
    for (std::size_t i = 0; i < nodes_.size() && i < slots_.size(); ++i) {
        const Node& node = *nodes_[i];
        const math::Point2I point = base + node.offset;
        if (slots_[i]) draw_product(graphics, *slots_[i], poses_[i], node, appear_progress(slots_[i].get()), point);
        // In placement mode each node is marked, empty ones too, with a blue cross on the node and
        // a red line along its base angle.
        if (!placement) continue;
        const Lumo::Color colour = graphics.GetColor();
        graphics.SetColor(Lumo::Color(0, 0, 255, 255));
        graphics.DrawLine(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
        graphics.DrawLine(point.x + 5, point.y - 5, point.x - 5, point.y + 5);
        // The sign is turned because screen rows grow downwards. Base angle 0 draws the line
        // straight up, and 90 draws it 20 pixels to the left.
        const double angle = -node.base_angle * 3.1415927 / 180.0;
        graphics.SetColor(Lumo::Color(255, 0, 0, 255));
        graphics.DrawLine(point.x, point.y, point.x + static_cast<int>(std::lround(20.0 * std::sin(angle))),
                          point.y - static_cast<int>(std::lround(20.0 * std::cos(angle))));
        // Gives the caller's colour back, so the markers do not tint what is drawn next.
        graphics.SetColor(colour);
    }
}

void ProductOnVegetation::draw_product(Lumo::Graphics& graphics, Product& product, Pose& pose, const Node& node,
                                       float progress, const math::Point2I& point) {
    if (!pose.image) pose.image = product.image(product.name());
    Lumo::Image* picture = pose.image;
    const math::Vector2I nd = product.node_data(product.name()).offset;
    const math::Point2I at = point + nd;
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    if (graphics.destIs3D) {
        // The 3-D renderer turns products on their nodes; software surfaces show them upright.
        const float angle = product.orientation_to_zero() + node.base_angle;
        // The offset is added before the scaling and turning and taken off after them, so the
        // flower grows and turns about its node point rather than about its own corner.
        const auto turned = [&](float scale, float degrees) {
            Lumo::Transform2D transform;
            transform.Translate(static_cast<float>(width / 2), static_cast<float>(height / 2));
            transform.Translate(static_cast<float>(nd.x), static_cast<float>(nd.y));
            transform.Scale(scale, scale);
            transform.RotateDeg(degrees);
            transform.Translate(static_cast<float>(-nd.x), static_cast<float>(-nd.y));
            return transform;
        };
        // Placement mode shows the flower twice: slightly transparent on its node, and 100 pixels
        // higher at full size, turned only by its kind's own angle.
        if (tandry::config_product_placement()) {
            const Lumo::Color colour = graphics.GetColor();
            const bool tinted = graphics.GetTintImages();
            graphics.SetTintImages(true);
            graphics.SetColor(Lumo::Color(255, 255, 255, 220));
            graphics.DrawImageTransform(picture, turned(progress, angle), static_cast<float>(at.x), static_cast<float>(at.y));
            graphics.SetColor(colour);
            graphics.SetTintImages(tinted);
            graphics.DrawImageTransform(picture, turned(1.0f, product.orientation_to_zero()), static_cast<float>(at.x),
                                        static_cast<float>(at.y - 100));
        } else if (progress >= 0.99f) {
            // The turning centre is counted from the picture's corner, which lies at the node
            // point plus the offset, so minus the offset is the node point again. The flower thus
            // keeps its place when the opening ends. The angle is converted from degrees to
            // radians.
            graphics.DrawImageRotated(picture, at.x, at.y, angle * 3.1415927 / 180.0, -nd.x, -nd.y);
        } else {
            graphics.DrawImageTransform(picture, turned(progress, angle), static_cast<float>(at.x), static_cast<float>(at.y));
        }
        return;
    }
    // The exact comparison works because appear_progress returns the constant 1.0 for an opened
    // flower, and update erases values from 1 up.
    if (progress == 1.0f) {
        graphics.DrawImage(picture, at.x, at.y);
        return;
    }
    // The shrunken picture stays centred: a width of 40 at progress 0.2 shows 8 pixels, shifted
    // right by 16.
    const int shown_width = static_cast<int>(static_cast<float>(width) * progress + 0.5f);
    const int shown_height = static_cast<int>(static_cast<float>(height) * progress + 0.5f);
    graphics.DrawImageStretched(picture, at.x + (width - shown_width) / 2, at.y + (height - shown_height) / 2,
                                shown_width, shown_height);
}

// Flowers go out as shared references both in the list and in the slots, because remove_product
// finds them by pointer and needs the same object in both places after reading. Empty slots are
// written as null, which keeps the node indices.
void ProductOnVegetation::write(io::OStream& out) const {
    out << record_version << static_cast<std::int32_t>(products_.size());
    for (const auto& product : products_) out << std::static_pointer_cast<io::Object>(product);
    out << static_cast<std::int32_t>(slots_.size());
    for (const auto& product : slots_) out << std::static_pointer_cast<io::Object>(product);
    out << static_cast<std::int32_t>(poses_.size());
    for (const Pose& pose : poses_) {
        // The leading 1 is the pose's own version, which read checks for each pose. The picture is
        // not written, as draw_product finds it again by the kind.
        out << std::int32_t(1) << pose.target_angle << pose.orientation_min << pose.orientation_max << pose.node;
    }
}

void ProductOnVegetation::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Products on vegetation", record_version, version)) return;
    std::int32_t count = 0;
    // A shared reference takes at least 4 bytes; a pose 20.
    if (!read_record_count(in, "Products on vegetation", max_entries, 4, count)) return;
    // The record is read into local lists that replace the members only at the end, so a refused
    // record leaves the plant's flowers as they were.
    std::list<std::shared_ptr<Product>> products;
    for (std::int32_t i = 0; i < count; ++i) {
        std::shared_ptr<Product> product;
        if (!read_product_ref(in, product)) return;
        // Null entries are dropped because has_plain_product follows each pointer of the list. In
        // the slots below null is kept, as it means a free node.
        if (product) products.push_back(product);
    }
    if (!read_record_count(in, "Product slots", max_entries, 4, count)) return;
    std::vector<std::shared_ptr<Product>> slots(static_cast<std::size_t>(count));
    for (auto& slot : slots) {
        if (!read_product_ref(in, slot)) return;
    }
    std::vector<Pose> poses;
    if (version >= 1) {
        // The smallest pose takes 16 bytes, a version and three floats of 4 bytes each; the node
        // index from pose version 1 on makes it 20.
        if (!read_record_count(in, "Product poses", max_entries, 16, count)) return;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t pose_version = 0;
            if (!read_record_version(in, "Product pose", 1, pose_version)) return;
            Pose pose;
            if (!read_finite_float(in, "Product pose", pose.target_angle) ||
                !read_finite_float(in, "Product pose", pose.orientation_min) ||
                !read_finite_float(in, "Product pose", pose.orientation_max)) {
                return;
            }
            if (pose_version >= 1) in >> pose.node;
            if (in.failed()) return;
            poses.push_back(pose);
        }
    }
    products_ = std::move(products);
    slots_ = std::move(slots);
    poses_ = std::move(poses);
    // The record holds no opening progress, so loaded flowers show at full size at once, and the
    // keys of the replaced flowers must not stay behind.
    appear_.clear();
}

}  // namespace tovek::harvora
