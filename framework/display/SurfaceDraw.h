#pragma once
// The frame every software surface routine shares (internal to the display library): lock
// the image's surface (making it first when needed), draw when it is a 16- or 32-bit
// surface, unlock. Reports whether the surface was reached.
#include "framework/display/DDImage.h"
#include "framework/display/SurfaceBlend.h"

namespace Lumo::surface {

template <class Body>
bool WithLockedSurface(DDImage& image, bool honourNoSoftwareDraw, Body body)
{
    if (honourNoSoftwareDraw && image.noSoftwareDraw)
        return false;
    if (!image.LockSurface())
        return false;
    const Target target = Target::FromDesc(image.lockedDesc);
    if (target.Drawable())
        body(target);
    image.UnlockSurface();
    return true;
}

}  // namespace Lumo::surface
