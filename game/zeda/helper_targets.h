#pragma once
// The tasks of the farm's helper (helper.h): gathering a product lying on the field, gathering
// the products of a plant, watering a plant, attacking a bug, wandering. A target plans, when
// it is made, a way-map path from the helper's cell to a free cell within 3 cells of its object;
// the helper walks it at its speed times the target's speed factor; the target acts once the
// helper has arrived (the attack whenever the bug is in range) and then reports finished.
//
//     auto task = std::make_unique<HelperTargetPourVegetation>(farm, start, ridge);
//     helper.walk(...);              // along task->path()
//     task->update(dt);
//     if (task->is_finished()) ...
//
// Targets hold what they work on by shared or weak reference: a plant, product, ridge or bug
// that goes away while the helper walks ends the task instead of being reached through a
// dangling pointer. Random draws are tovek::game_random().next().
#include <memory>

#include "foundation/math_types.h"
#include "game/world/way_cell.h"

namespace Lumo {
class Image;
}

namespace tovek::harvora {

class Bug;
class Helper;
class Product;
class Ridge;
class Vegetation;
class WayMap;
class Zeda;

class HelperTarget {
public:
    HelperTarget() = default;
    virtual ~HelperTarget();
    HelperTarget(const HelperTarget&) = delete;
    HelperTarget& operator=(const HelperTarget&) = delete;

    virtual void update(float dt);
    virtual bool is_finished() const { return false; }
    virtual float speed_factor() const { return 1.0f; }
    // The picture drawn above the helper; null for none.
    virtual Lumo::Image* icon() const { return nullptr; }

    WayPath& path() { return path_; }
    const WayPath& path() const { return path_; }

protected:
    // The path to the first free cell within 3 cells of the object's cell (the nearest-cell
    // probe order); the path stays as it was and `found` keeps its value when there is none.
    void plan(const WayMap& map, const WayCell& start, const WayCell& object_cell, bool& found);
    // The picture of the game's image cache, group "helper".
    static std::shared_ptr<Lumo::Image> load_icon(const char* name);

    WayPath path_;
};

// A product lying on the field (kind 0). No experience is given for it.
class HelperTargetGatherProduct : public HelperTarget {
public:
    HelperTargetGatherProduct(Zeda& farm, const WayCell& start, const WayCell& product_cell,
                              std::shared_ptr<Product> product, std::shared_ptr<Vegetation> vegetation);
    void update(float dt) override;
    bool is_finished() const override;
    float speed_factor() const override;
    Lumo::Image* icon() const override { return icon_.get(); }

private:
    Zeda& farm_;
    std::shared_ptr<Product> product_;
    std::shared_ptr<Vegetation> vegetation_;
    bool path_found_ = false;
    std::shared_ptr<Lumo::Image> icon_;
};

// Every product of a plant (kind 0), each giving its experience; a full storage stops it.
class HelperTargetGatherProductOnVegetation : public HelperTarget {
public:
    HelperTargetGatherProductOnVegetation(Zeda& farm, const WayCell& start, std::shared_ptr<Vegetation> vegetation);
    const std::shared_ptr<Vegetation>& vegetation() const { return vegetation_; }
    void update(float dt) override;
    // Also when the plant has left its ridge.
    bool is_finished() const override;
    float speed_factor() const override;
    Lumo::Image* icon() const override { return icon_.get(); }

private:
    Zeda& farm_;
    std::shared_ptr<Vegetation> vegetation_;
    bool path_found_ = false;
    std::shared_ptr<Lumo::Image> icon_;
};

// Waters the plant of a ridge (kind 1), taking no water from the storages.
class HelperTargetPourVegetation : public HelperTarget {
public:
    HelperTargetPourVegetation(Zeda& farm, const WayCell& start, const std::shared_ptr<Ridge>& ridge);
    void update(float dt) override;
    bool is_finished() const override;
    float speed_factor() const override;
    Lumo::Image* icon() const override { return icon_.get(); }

private:
    std::shared_ptr<Vegetation> hungry_plant() const;

    Zeda& farm_;
    std::weak_ptr<Ridge> ridge_;
    bool path_found_ = false;
    std::shared_ptr<Lumo::Image> icon_;
};

// Hits a bug (kind 2) whenever it is in range and the helper's cooldown allows, until it
// dies; plans again when the bug has moved more than 30 pixels.
class HelperTargetAttackBug : public HelperTarget {
public:
    static constexpr float replan_distance = 30.0f;

    HelperTargetAttackBug(Zeda& farm, Helper& helper, const WayCell& start, std::shared_ptr<Bug> bug);
    void update(float dt) override;
    bool is_finished() const override;
    float speed_factor() const override;
    Lumo::Image* icon() const override { return icon_.get(); }
    const math::Point2F& last_bug_position() const { return last_bug_position_; }

private:
    void replan(const WayCell& start);

    Zeda& farm_;
    Helper& helper_;
    std::shared_ptr<Bug> bug_;
    bool failed_ = true;
    math::Point2F last_bug_position_{0.0f, 0.0f};
    std::shared_ptr<Lumo::Image> icon_;
};

// A walk to a random passable cell (kind 4), over after 1 second or at its end.
class HelperTargetWalk : public HelperTarget {
public:
    static constexpr int tries = 20;

    HelperTargetWalk(Zeda& farm, const WayCell& start);
    void update(float dt) override { timer_ -= dt; }
    bool is_finished() const override { return !(timer_ > 0.0f) || path_.empty(); }
    // Another second.
    void rearm() { timer_ = 1.0f; }
    float timer() const { return timer_; }

private:
    float timer_ = 1.0f;
};

}  // namespace tovek::harvora
