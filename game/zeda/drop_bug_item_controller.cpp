/*
 * Carries a dropped item along a flight and keeps the item's place on the field equal to the
 * controller's position. DropFlight computes the path; each update rounds its point, moves the
 * item there and finishes on landing. Loading does not resume a flight but puts the item straight
 * at its end.
 */
#include "game/zeda/drop_bug_item_controller.h"

#include <utility>

#include "foundation/factory.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

const Factory<DropBugItemController> drop_bug_item_controller_factory;

namespace {

// Adds a half and cuts: 12.6 becomes 13.1 and then 13.
math::Point2I rounded(const math::Point2F& point) {
    return math::Point2I(static_cast<std::int32_t>(point.x + 0.5f), static_cast<std::int32_t>(point.y + 0.5f));
}

}  // namespace

DropBugItemController::DropBugItemController() = default;

DropBugItemController::DropBugItemController(const math::Point2I& start, const math::Point2I& end,
                                             std::shared_ptr<io::Object> item, DroppedItem* placed)
    : position_(start), end_(end), item_(std::move(item)), placed_(placed), flight_(start, end) {
    move_item();
}

void DropBugItemController::move_item() {
    // placed_ points into the object that item_ owns, so the two must be replaced together.
    if (placed_) placed_->move_on_field(position_);
}

void DropBugItemController::write(io::OStream& out) const {
    out << std::int32_t(0);
    Controller::write(out);
    out << position_ << end_;
    io::write_shared_ptr(out, item_);
}

void DropBugItemController::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Bug item flight", 0, version)) return;
    Controller::read(in);
    math::Point2I position(0, 0);
    math::Point2I end(0, 0);
    in >> position >> end;
    if (in.failed()) return;
    std::shared_ptr<io::Object> item;
    io::read_shared_ptr(in, item);
    if (in.failed()) return;
    DroppedItem* placed = dynamic_cast<DroppedItem*>(item.get());
    // A null item is accepted and gives a flight that moves nothing.
    if (item && !placed) {
        refuse_record(in, "Bug item flight", "its item cannot lie on the field.");
        return;
    }
    item_ = std::move(item);
    placed_ = placed;
    end_ = end;
    // The saved position is read only to get past it; the end replaces it.
    position_ = end;
    flight_.land(end);
    move_item();
    finish();
}

void DropBugItemController::update(float dt) {
    if (is_finished()) return;
    const bool landed = flight_.step(dt);
    position_ = rounded(flight_.position());
    move_item();
    // Comes after move_item, so the item already lies at the last point when the controller counts
    // as finished.
    if (landed) finish();
}

}  // namespace tovek::harvora
