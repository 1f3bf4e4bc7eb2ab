#pragma once
// The farm's row of boxes that holds the gathered products. Every box shows an equal share of
// the fill, so the boxes fill one after another; the fill is the products held over the
// capacity of the bought boxes, kept between 0 and 1.
//
//     ProductStorage boxes(farm);
//     if (boxes.can_add_box()) boxes.add_box();
//     boxes.update_fill();
#include "game/zeda/level_storage.h"

namespace tovek::harvora {

class ProductStorage : public LevelStorage {
public:
    explicit ProductStorage(StorageHost& host);

    void add_box() { add(); }
    bool can_add_box() const { return can_add(); }
    std::int32_t next_box_price() const { return next_price(); }
    std::int32_t box_count() const { return count(); }
    std::int32_t max_boxes() const { return max_count(); }
    void set_max_boxes(std::int32_t limit) { set_max_count(limit); }
    void set_boxes(std::int32_t count) { set_count(count); }
    float box_progress(std::size_t index) { return progress(index); }
    std::int32_t box_picture_count() const { return picture_count(); }

protected:
    float held_fill() override;
    void take_surplus() override;
};

}  // namespace tovek::harvora
