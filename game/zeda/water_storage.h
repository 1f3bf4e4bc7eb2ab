#pragma once
// The farm's barrels of water. They work as the product boxes do; the fill, the water held over
// the capacity of the bought barrels, is kept as it is (above 1 when the water overflows), and
// every barrel still shows at most full.
//
//     WaterStorage barrels(farm);
//     barrels.add_barrel();
//     barrels.update_fill();
#include "game/zeda/level_storage.h"

namespace tovek::harvora {

class WaterStorage : public LevelStorage {
public:
    explicit WaterStorage(StorageHost& host);

    void add_barrel() { add(); }
    bool can_add_barrel() const { return can_add(); }
    std::int32_t next_barrel_price() const { return next_price(); }
    std::int32_t barrel_count() const { return count(); }
    std::int32_t max_barrels() const { return max_count(); }
    void set_max_barrels(std::int32_t limit) { set_max_count(limit); }
    void set_barrels(std::int32_t count) { set_count(count); }
    float barrel_progress(std::size_t index) { return progress(index); }
    std::int32_t barrel_picture_count() const { return picture_count(); }
    // The capacity of level i; 0 for an index outside the table.
    std::int32_t level_capacity(std::size_t index) const;

protected:
    float held_fill() override;
    void take_surplus() override;
};

}  // namespace tovek::harvora
