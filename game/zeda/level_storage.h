#pragma once
// What the farm's two storages share, the boxes of products and the barrels of water: levels
// bought one after another, each a container picture that shows an equal share of the fill,
// places its dynamic obstacle on the field and adds its capacity. ProductStorage and
// WaterStorage give the kind's pictures, what counts as held and how a surplus goes.
//
//     storage.clear();
//     for (const StorageLevel& level : levels) storage.add_level(level);
//     if (storage.can_add()) storage.add();   // buys the next level
//     storage.update_fill();                  // after the held goods changed
//
// The levels always come from the location document (the host reads them), also for a saved
// farm, so edited level data reach old saves; the record keeps only the bought level, the fill
// and the limit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/zeda/storage_level.h"
#include "game/zeda/visual_object.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class ChangeCapacityObject;

// What a storage needs of its farm.
class StorageHost {
public:
    virtual ~StorageHost() = default;

    // The level table of the location document's node ("zeda/product_storage", ...).
    virtual std::vector<StorageLevel> storage_levels(const std::string& node) = 0;
    virtual void place_dynamic_obstacle(const std::string& name) = 0;
    virtual bool remove_dynamic_obstacle(const std::string& name) = 0;
    // The farm inventory's listeners hear that it changed (HUD and shop controls refresh).
    virtual void notify_inventory_changed() = 0;
    // The products of the farm's "product" section, over all names; none without the section.
    virtual std::optional<std::int32_t> products_held() = 0;
    // Takes away that many products: names in ascending order, within a name in list order.
    virtual void remove_products(std::int32_t count) = 0;
    virtual std::int32_t water_held() = 0;
    virtual void remove_water(std::int32_t count) = 0;
};

class LevelStorage : public VisualObject {
public:
    // The limit until a quest sets one.
    static constexpr std::int32_t no_limit = 2147483647;
    // Written as 2; 0 and 1 are read too.
    static constexpr std::int32_t record_version = 2;
    // Levels of an old record's table, and the longest object name in it.
    static constexpr std::int32_t max_old_levels = 1024;
    static constexpr std::int32_t max_object_name = 1024;

    // The kind's skin group ("root/product_storage/"), its pictures' names below a level's
    // group, the document node of its levels and its name in messages.
    struct Kind {
        const char* skin_group;
        const char* container;
        const char* contents;
        const char* levels_node;
        const char* record;
    };

    ~LevelStorage() override;
    LevelStorage(const LevelStorage&) = delete;
    LevelStorage& operator=(const LevelStorage&) = delete;

    // 0 without a picture; else the bottom edge of the last one.
    int draw_priority() override;
    // Every picture in order.
    void draw(Lumo::Graphics& graphics) override;

    // No level bought, no levels, no pictures (the limit and the fill stay).
    void clear();
    void add_level(const StorageLevel& level);
    // Whether a level after the bought ones is defined; the limit is not consulted.
    bool can_add() const;
    // Buys the next level: its obstacle and those of the bought ones go on the field, and the
    // farm inventory's listeners hear of it. Throws an Exception when no next level exists.
    void add();
    // The price of the next level; 0 when there is none.
    std::int32_t next_price() const;
    // Levels bought.
    std::int32_t count() const { return current_ + 1; }
    // The smaller of the limit and the number of levels.
    std::int32_t max_count() const;
    // Sets the limit (below 0 counts as 0); a limit below the count cuts the storage to it.
    void set_max_count(std::int32_t limit);
    // Sets the number of bought levels (below 0 counts as 0, beyond the table as all of it);
    // the obstacles of levels no longer bought leave the field, and held goods beyond the new
    // capacity are taken away.
    void set_count(std::int32_t count);
    // The capacities of the bought levels.
    std::int32_t capacity() const;
    // Recomputes the fill from the goods held and shows it.
    void update_fill();
    // The fill picture i shows, after update_fill; 0 for an index beyond the pictures.
    float progress(std::size_t index);

    std::int32_t limit() const { return limit_; }
    float fill() const { return fill_; }
    std::int32_t current_level() const { return current_; }
    std::int32_t picture_count() const { return static_cast<std::int32_t>(pictures_.size()); }
    const std::vector<std::shared_ptr<ChangeCapacityObject>>& pictures() const { return pictures_; }
    std::int32_t level_count() const { return static_cast<std::int32_t>(levels_.size()); }
    // The level of the index; an index outside the table throws an Exception.
    const StorageLevel& level(std::int32_t index) const;
    math::Point2I level_position(std::int32_t index) const { return level(index).position; }
    std::int32_t level_progress_height(std::int32_t index) const { return level(index).progress_height; }

    // The record: version, bought level, fill, limit.
    void write(io::OStream& out) const;
    // Reads the record (versions 0 to 2), then the level table from the host, and rebuilds the
    // pictures showing the saved fill. A bought level beyond the table is taken as the last.
    // A damaged record fails the stream and changes nothing.
    void read(io::IStream& in);

protected:
    LevelStorage(StorageHost& host, const Kind& kind);

    // The fill of the goods held over the capacity (0 when the capacity is 0).
    virtual float held_fill() = 0;
    // Takes away what the capacity no longer holds.
    virtual void take_surplus() = 0;

    StorageHost& host_;

private:
    // The pictures of levels 0 to last of the table (the skin reports a missing one).
    std::vector<std::shared_ptr<ChangeCapacityObject>> make_pictures(const std::vector<StorageLevel>& levels,
                                                                     std::int32_t last) const;
    // The bought levels' obstacles go on the field; the pictures show the fill.
    void show_pictures(std::vector<std::shared_ptr<ChangeCapacityObject>> pictures);
    void show_fill();

    Kind kind_;
    std::int32_t current_ = -1;
    float fill_ = 0.0f;
    std::vector<StorageLevel> levels_;
    std::vector<std::shared_ptr<ChangeCapacityObject>> pictures_;
    std::int32_t limit_ = no_limit;
};

}  // namespace tovek::harvora
