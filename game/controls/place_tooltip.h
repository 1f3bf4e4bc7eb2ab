#pragma once
// Places a balloon so that its pointer lies at a point. Unflipped, the balloon stands above
// the point and ends `offset` pixels right of it; when that leaves the window on the right or
// at the bottom it is pushed back inside; when it would leave on the left or at the top it is
// flipped on that axis (the flip stays with the balloon) and placed again, right of the point
// or below it. Flipped placements are not pushed back inside.
//
//     place_tooltip(*balloon, 120, 80, 20);
namespace tovek::tandry {
class Tooltip;
}

namespace tovek::harvora {

void place_tooltip(tandry::Tooltip& tooltip, int x, int y, int offset);

}  // namespace tovek::harvora
