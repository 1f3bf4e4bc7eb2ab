#pragma once
// The look of a control told by its drawing, piece by piece: when the drawing changes, only the
// boxes of the pieces that changed are redrawn (each piece's box where it was and where it is),
// not the whole control. A drawing with more or fewer pieces than the one before redraws the
// whole control. For controls as large as the screen whose drawing changes in small places (the
// field and the layers over it).
//
//     bool describe_look(Lumo::DrawnLook& look) const override { return look_.describe(*this, look); }
//     bool changed_areas(std::vector<Lumo::Rect>& areas) const override { return look_.changed_areas(areas); }
//     mutable tandry::PiecewiseLook look_;
#include <vector>

#include "framework/display/DrawingFingerprint.h"

namespace tovek::tandry {

class Control;

class PiecewiseLook {
public:
    // Draws the control into a fingerprint, keeping its pieces; false when the drawing cannot
    // be told (Control::look_by_drawing).
    bool describe(const Control& control, Lumo::DrawnLook& look);
    // The boxes, in the control's coordinates, where the last two drawings told differ; false
    // when they cannot be paired piece by piece.
    bool changed_areas(std::vector<Lumo::Rect>& areas) const;

private:
    std::vector<Lumo::DrawnPiece> before_;
    std::vector<Lumo::DrawnPiece> now_;
    bool paired_ = false;
};

}  // namespace tovek::tandry
