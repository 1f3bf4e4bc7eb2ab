#pragma once
// A garden bed: a rectangle of the field on which one plant can grow. Its rectangle and
// picture come from its own property group, so the layout can change while the game runs; its
// bed (an Obstacle with the draw priority offset -10000, so ridges lie under everything) blocks
// the way map while the ridge is installed.
//
// The property "position" holds the bed's top-left corner; the ridge keeps the centre. The
// live updaters keep the bed's rectangle equal to the ridge's, and move its counts on the way
// map in one step while the ridge is on it.
//
//     auto ridge = std::make_shared<Ridge>(Point2I(0, 0), Dimensions2I(50, 50), bed, group + "/ridge_1");
//     ridge->attach(&farm, farm.way_map());       // takes its rectangle and picture from the group
//     farm.way_map().add_rect(bed->position(), bed->dimensions());
//     ridge->set_on_way_map(true);
//
// Record: int32 version 0; position (two int32, the centre); dimensions (two int32); on the way
// map (one byte); property path (string); the plant as a shared object (or a null record); the
// bed's obstacle record.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/math_types.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry {
class RectanglePropertyHolder;
}

namespace tovek::harvora {

class Obstacle;
class RidgePlant;
class WayMap;
class Zeda;

class Ridge {
public:
    static constexpr std::int32_t bed_draw_priority_offset = -10000;
    // The longest property path a record may hold.
    static constexpr std::int32_t max_property_path = 4096;

    // For reading: no farm, at (0, 0) of size 0 x 0, no bed, no plant, no path.
    Ridge();
    Ridge(const math::Point2I& position, const math::Dimensions2I& dimensions, std::shared_ptr<Obstacle> obstacle,
          const std::string& property_path);
    ~Ridge();
    Ridge(const Ridge&) = delete;
    Ridge& operator=(const Ridge&) = delete;

    // Binds the ridge to its farm and way map and to its property group, with live updaters for
    // "position" (the top-left), "dimensions", "image" and "image_offset" that run at once: a
    // ridge stands where its group says, also after it was read from a saved game. Keys the
    // group lacks are made from the bed (its top-left, picture) and the ridge's size. A ridge
    // without a bed gets a new one. Without the language's property manager the ridge keeps
    // its rectangle and follows nothing.
    void attach(Zeda* farm, WayMap& way_map);

    Zeda* zeda() const { return farm_; }
    // The centre of the rectangle.
    const math::Point2I& position() const { return position_; }
    const math::Dimensions2I& dimensions() const { return dimensions_; }
    const std::shared_ptr<Obstacle>& obstacle() const { return obstacle_; }
    // Empty when nothing grows on the ridge.
    const std::shared_ptr<RidgePlant>& vegetation() const { return vegetation_; }
    const std::string& property_path() const { return property_path_; }
    bool on_way_map() const { return on_way_map_; }

    // The caller also tells the plant its ridge.
    void set_vegetation(std::shared_ptr<RidgePlant> vegetation) { vegetation_ = std::move(vegetation); }
    // Marks the plant removed and empties the ridge; nothing on an empty ridge.
    void remove_vegetation();
    // Whether the bed's rectangle is counted on the way map; the farm counts it and says so.
    void set_on_way_map(bool on) { on_way_map_ = on; }

private:
    friend void read_ridge(io::IStream& in, Ridge& ridge);

    void move_to(const math::Point2I& top_left);
    void resize(const math::Dimensions2I& dimensions);
    void uncount_bed();
    void count_bed();

    Zeda* farm_ = nullptr;
    WayMap* way_map_ = nullptr;
    math::Point2I position_{0, 0};
    math::Dimensions2I dimensions_{0, 0};
    std::shared_ptr<Obstacle> obstacle_;
    std::shared_ptr<RidgePlant> vegetation_;
    std::string property_path_;
    bool on_way_map_ = false;
    // Last, so its updaters go first when the ridge goes.
    std::shared_ptr<tandry::RectanglePropertyHolder> holder_;
};

// Fails the stream when the plant is not an object the stream can write.
void write_ridge(io::OStream& out, const Ridge& ridge);
// Reads a record into the ridge, which then belongs to no farm until attached again, or fails
// the stream with a clear error and leaves the ridge as it was: a version newer than 0, a path
// longer than max_property_path, a plant that is not a ridge plant, a damaged bed.
void read_ridge(io::IStream& in, Ridge& ridge);

}  // namespace tovek::harvora
