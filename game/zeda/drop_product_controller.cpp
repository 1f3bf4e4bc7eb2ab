/*
 * Runs a DropFlight as a controller: each update steps the flight, copies its point and finishes
 * once it lands. The record keeps the end but no progress, so reading puts a product saved in
 * mid-air straight on its landing point.
 */
#include "game/zeda/drop_product_controller.h"

#include "foundation/factory.h"
#include "foundation/stream_operators.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

const Factory<DropProductController> drop_product_controller_factory;

DropProductController::DropProductController() = default;

DropProductController::DropProductController(const math::Point2I& start, const math::Point2I& end)
    : position_(static_cast<float>(start.x), static_cast<float>(start.y)), end_(end), flight_(start, end) {}

void DropProductController::write(io::OStream& out) const {
    out << std::int32_t(0);
    Controller::write(out);
    out << end_;
}

void DropProductController::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Product flight", 0, version)) return;
    Controller::read(in);
    math::Point2I end(0, 0);
    in >> end;
    // The end goes through a local, so a short record leaves end_, the flight and the position as
    // they were.
    if (in.failed()) return;
    end_ = end;
    flight_.land(end_);
    position_ = math::Point2F(static_cast<float>(end.x), static_cast<float>(end.y));
    finish();
}

void DropProductController::update(float dt) {
    if (is_finished()) return;
    const bool landed = flight_.step(dt);
    // The point is taken before finish(), because later updates return at once and would never
    // fetch the landing point.
    position_ = flight_.position();
    if (landed) finish();
}

}  // namespace tovek::harvora
