#pragma once
// What a bug-item flight asks of the item it carries: the item shows where it is on the field.
// The quest item implements it beside its item base; the flight keeps the item as the stream
// object it is (the item's class is also an io::Object) and reaches this side by a cross cast.
#include "foundation/math_types.h"

namespace tovek::harvora {

class DroppedItem {
public:
    virtual ~DroppedItem() = default;
    virtual void move_on_field(const math::Point2I& position) = 0;
};

}  // namespace tovek::harvora
