#pragma once
// The flowers of one vegetation: the nodes of its picture where products grow, the product kinds
// that may grow there with their weights, the products on it now and their growth. The layout
// comes from the language property groups of the vegetation's kind and follows them live:
//
//     root/vegetations/<kind>/nodes            nodes_count
//     .../nodes/node_<i>                       available_products, offset, base_angle
//     .../nodes/node_<i>/product_<j>           probability, product
//     root/vegetations/<kind>/products         available_products (the kind-wide list)
//     .../products/product_<j>                 probability, product
//
// Record: int32 version (1); the products (int32 count, shared references); the slots (int32
// count, shared references, null for a free node); the poses (int32 count; per pose int32
// version 1, target angle, orientation min and max as floats, int32 node index). Counts may be
// announced by -2.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/insertion_ordered.h"
#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class Product;
class Vegetation;

class ProductOnVegetation {
public:
    static constexpr std::int32_t record_version = 1;
    // Most products, slots and poses a record may hold.
    static constexpr std::int32_t max_entries = 4096;

    // A product kind and its weight.
    struct Available {
        float probability = 1.0f;
        std::string product;
        std::shared_ptr<tandry::TandryPropertyHolder> holder;
    };
    struct Node {
        std::vector<std::shared_ptr<Available>> available;
        math::Vector2I offset{0, 0};
        float base_angle = 0.0f;
        std::shared_ptr<tandry::TandryPropertyHolder> holder;
    };
    // The orientation drawn for a node's product.
    struct Pose {
        float target_angle = 0.0f;
        float orientation_min = -25.0f;
        float orientation_max = 25.0f;
        std::int32_t node = 0;
        Lumo::Image* image = nullptr;
    };

    explicit ProductOnVegetation(Vegetation& vegetation);
    ~ProductOnVegetation();
    ProductOnVegetation(const ProductOnVegetation&) = delete;
    ProductOnVegetation& operator=(const ProductOnVegetation&) = delete;

    // clear, then the layout of the vegetation's kind.
    void reload();
    void clear();
    void load_nodes();
    // Start of a day: every product goes, the nodes stay.
    void reset();
    bool has_free_node() const;
    // Grows a product of a weighted kind on a free node drawn at random (a shooting one is
    // thrown onto the field instead).
    void grow_product();
    void update(float dt);
    // Gathers every product whose node point (draw base + node offset) lies within its radius
    // of the point; whether one was gathered. A full storage stops at the first plain product.
    bool gather(const math::Point2I& point, const math::Point2I& base);
    // 2 when the point lies within the radius of a product, else 0.
    int hit_test(const math::Point2I& point, const math::Point2I& base);
    void remove_product(const Product* product);
    bool has_products() const { return !products_.empty(); }
    bool has_plain_product() const;
    const std::list<std::shared_ptr<Product>>& product_list() const { return products_; }
    const std::vector<std::shared_ptr<Product>>& slots() const { return slots_; }
    const std::vector<Pose>& poses() const { return poses_; }
    const std::vector<std::shared_ptr<Node>>& nodes() const { return nodes_; }
    const std::vector<std::shared_ptr<Available>>& available() const { return available_; }
    // The growth of a product still appearing (0.2 to 1); 1 for any other.
    float appear_progress(const Product* product) const;

    void draw(Lumo::Graphics& graphics, const math::Point2I& base);

    void write(io::OStream& out) const;
    // A damaged record fails the stream and leaves the products as they were.
    void read(io::IStream& in);

private:
    void build_nodes(std::int32_t count, const std::string& group);
    void build_available(std::int32_t count, std::vector<std::shared_ptr<Available>>& list, const std::string& group);
    void fit_slots();
    std::int32_t pick_free_node() const;
    void draw_product(Lumo::Graphics& graphics, Product& product, Pose& pose, const Node& node, float progress,
                      const math::Point2I& point);

    Vegetation& vegetation_;
    std::list<std::shared_ptr<Product>> products_;
    std::vector<Pose> poses_;
    std::vector<std::shared_ptr<Available>> available_;
    std::vector<std::shared_ptr<Node>> nodes_;
    std::vector<std::shared_ptr<Product>> slots_;
    // The growth of the products still appearing, in the order they appeared: those that end
    // in one update tell the tutorial in that order.
    InsertionOrderedMap<const Product*, float> appear_;
    // Last, so their updaters go first.
    std::shared_ptr<tandry::TandryPropertyHolder> nodes_holder_;
    std::shared_ptr<tandry::TandryPropertyHolder> products_holder_;
};

}  // namespace tovek::harvora
