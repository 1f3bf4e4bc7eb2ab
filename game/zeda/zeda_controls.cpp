#include "game/controls/field_control.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

void Zeda::attach_controls(tandry::Control* parent) {
    detach_controls();
    field_control_ = std::make_shared<FieldControl>(parent, this);
    // Bars lost with the previous screen come back.
    for (const auto& plant : planted())
        if (plant->is_hungry())
            field_control_->show_hunger(plant.get());
}

void Zeda::detach_controls() { field_control_.reset(); }

}  // namespace tovek::harvora
