#pragma once
// A picture of a control as it draws now, the control's size, for the animations that grow,
// shrink or fade a copy of it. An empty control gives an empty picture.
//
//     std::shared_ptr<Lumo::MemoryImage> copy = control_picture(popup);
#include <memory>

namespace Lumo {
class MemoryImage;
}

namespace tovek::tandry {
class Control;
}

namespace tovek::harvora {

std::shared_ptr<Lumo::MemoryImage> control_picture(tandry::Control& control);

}  // namespace tovek::harvora
