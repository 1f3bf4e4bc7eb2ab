#pragma once
// The flight of a product from the plant that dropped it to the free cell where it lands; the
// flying product follows its position while it falls. A flight read from a saved game has
// landed: it stands at its end and is finished.
//
// Record: int32 version 0; the controller record; the end (two int32).
#include "foundation/math_types.h"
#include "game/zeda/controller.h"
#include "game/zeda/drop_flight.h"

namespace tovek::harvora {

class DropProductController : public Controller {
public:
    static constexpr const char* stream_name = "class tovek::harvora::DropProductController";

    // For reading: at (0, 0), no path.
    DropProductController();
    DropProductController(const math::Point2I& start, const math::Point2I& end);

    void write(io::OStream& out) const override;
    // Lands the flight at the end read, finished. A version newer than 0 or a short record
    // fails the stream.
    void read(io::IStream& in) override;
    // Nothing once finished; else the flight goes on and the controller finishes at the end.
    void update(float dt) override;

    math::Point2F position() const { return position_; }
    const math::Point2I& end() const { return end_; }
    const DropFlight& flight() const { return flight_; }

private:
    math::Point2F position_{0.0f, 0.0f};
    math::Point2I end_{0, 0};
    DropFlight flight_;
};

}  // namespace tovek::harvora
