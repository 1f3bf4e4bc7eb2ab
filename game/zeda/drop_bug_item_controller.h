#pragma once
// The flight of a quest item that a dying bug drops, from the bug to the free cell where the
// item will lie; the item is moved to every point of the flight, rounded to whole pixels. A
// flight read from a saved game has landed: its item stands at the end and it is finished.
//
// Record: int32 version 0; the controller record; the position and the end (two int32 each);
// the item as a shared object of the stream (or a null record).
#include <concepts>
#include <memory>

#include "foundation/math_types.h"
#include "game/world/dropped_item.h"
#include "game/zeda/controller.h"
#include "game/zeda/drop_flight.h"

namespace tovek::harvora {

class DropBugItemController : public Controller {
public:
    static constexpr const char* stream_name = "class tovek::harvora::DropBugItemController";

    // For reading: at (0, 0), no item, no path.
    DropBugItemController();
    // Moves the item to the start at once.
    template <class Item>
        requires std::derived_from<Item, io::Object> && std::derived_from<Item, DroppedItem>
    DropBugItemController(const math::Point2I& start, const math::Point2I& end, std::shared_ptr<Item> item)
        : DropBugItemController(start, end, std::shared_ptr<io::Object>(item), item.get()) {}

    void write(io::OStream& out) const override;
    // Lands the flight at the end read, with the item there, finished. A version newer than 0,
    // an object that is no droppable item or a short record fails the stream.
    void read(io::IStream& in) override;
    // Nothing once finished; else the flight goes on, the item follows, and the controller
    // finishes at the end.
    void update(float dt) override;

    const math::Point2I& position() const { return position_; }
    const math::Point2I& end() const { return end_; }
    // The item, as the stream object it is.
    const std::shared_ptr<io::Object>& item() const { return item_; }
    const DropFlight& flight() const { return flight_; }

private:
    DropBugItemController(const math::Point2I& start, const math::Point2I& end, std::shared_ptr<io::Object> item,
                          DroppedItem* placed);
    void move_item();

    math::Point2I position_{0, 0};
    math::Point2I end_{0, 0};
    std::shared_ptr<io::Object> item_;
    DroppedItem* placed_ = nullptr;  // the item's field side
    DropFlight flight_;
};

}  // namespace tovek::harvora
