/*
 * Compares a control's last two drawings; describe must run first, as changed_areas reads the
 * pairing it leaves.
 */
#include "tandry/controls/piecewise_look.h"

#include <utility>

#include "tandry/controls/control.h"

namespace tovek::tandry {

namespace {

Lumo::Rect in_control(const Lumo::Rect& box) {
    // Recorded boxes are shifted by kOrigin on both axes.
    return Lumo::Rect(box.x - Lumo::DrawingFingerprint::kOrigin, box.y - Lumo::DrawingFingerprint::kOrigin, box.width,
                      box.height);
}

}  // namespace

bool PiecewiseLook::describe(const Control& control, Lumo::DrawnLook& look) {
    std::swap(before_, now_);
    now_.clear();
    const bool told = control.look_by_drawing(look, &now_);
    // Pieces pair by index, so a first drawing, or 3 pieces followed by 4, cannot be paired.
    paired_ = told && !before_.empty() && before_.size() == now_.size();
    return told;
}

bool PiecewiseLook::changed_areas(std::vector<Lumo::Rect>& areas) const {
    if (!paired_)
        return false;
    for (std::size_t i = 0; i < now_.size(); ++i) {
        if (before_[i] == now_[i])
            continue;
        // The old box is needed too, to clear what a moved piece leaves behind.
        if (before_[i].box.width > 0 && before_[i].box.height > 0)
            areas.push_back(in_control(before_[i].box));
        if (now_[i].box.width > 0 && now_[i].box.height > 0)
            areas.push_back(in_control(now_[i].box));
    }
    return true;
}

}  // namespace tovek::tandry
