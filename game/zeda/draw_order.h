#pragma once
// The depth order of the farm field. Every frame the field view gathers the field's objects in
// a fixed order and sorts them by draw key with a stable sort, so objects with equal keys keep
// the order in which they were gathered; then it draws them. The list only points at the
// objects, and keeps its storage from frame to frame.
//
//     order_field_objects(order, {farm.well(), game.helper(), &water, &boxes}, farm.obstacles(),
//                         farm.ridges(), farm.flying_products(), farm.bugs());
//     order.draw(graphics);
//
// Gathering order: the well; the placed obstacles; for each installed ridge its bed, then its
// plant; the flying products; the bugs; the helper; the water storage; the product storage.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/zeda/obstacle.h"
#include "game/zeda/ridge.h"
#include "game/zeda/ridge_plant.h"
#include "game/zeda/visual_object.h"

namespace Lumo {
class Graphics;
}

namespace tovek::harvora {

class DrawOrder {
public:
    void clear() { entries_.clear(); }
    // Nothing for null.
    void add(VisualObject* object);
    // By draw key, ascending (signed); equal keys keep the order of add. Each key is asked once.
    void sort();
    // Each object's draw, in order.
    void draw(Lumo::Graphics& graphics) const;

    std::size_t size() const { return entries_.size(); }
    VisualObject* at(std::size_t index) const { return entries_[index].object; }
    // The key the last sort read for the object at the index.
    int key_at(std::size_t index) const { return entries_[index].key; }

private:
    struct Entry {
        int key = 0;
        std::uint32_t sequence = 0;
        VisualObject* object = nullptr;
    };
    std::vector<Entry> entries_;
};

// The objects of the field that stand once; any of them may be null.
struct FieldSingles {
    VisualObject* well = nullptr;
    VisualObject* helper = nullptr;
    VisualObject* water_storage = nullptr;
    VisualObject* product_storage = nullptr;
};

namespace field_order {

inline VisualObject* visual_of(VisualObject& object) { return &object; }
inline VisualObject* visual_of(VisualObject* object) { return object; }
template <class T>
VisualObject* visual_of(const std::shared_ptr<T>& object) {
    return object.get();
}
inline Ridge& ridge_of(Ridge& ridge) { return ridge; }
inline Ridge& ridge_of(const std::shared_ptr<Ridge>& ridge) { return *ridge; }

}  // namespace field_order

// Gathers the field's objects into the order (emptied first) and sorts it. The lists may hold
// the objects themselves, pointers or shared pointers.
template <class Obstacles, class Ridges, class FlyingProducts, class Bugs>
void order_field_objects(DrawOrder& order, const FieldSingles& singles, Obstacles&& obstacles, Ridges&& ridges,
                         FlyingProducts&& flying_products, Bugs&& bugs) {
    using field_order::ridge_of;
    using field_order::visual_of;
    order.clear();
    order.add(singles.well);
    for (auto&& obstacle : obstacles) order.add(visual_of(obstacle));
    for (auto&& entry : ridges) {
        Ridge& ridge = ridge_of(entry);
        order.add(ridge.obstacle().get());
        order.add(ridge.vegetation().get());
    }
    for (auto&& product : flying_products) order.add(visual_of(product));
    for (auto&& bug : bugs) order.add(visual_of(bug));
    order.add(singles.helper);
    order.add(singles.water_storage);
    order.add(singles.product_storage);
    order.sort();
}

}  // namespace tovek::harvora
