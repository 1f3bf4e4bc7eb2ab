/*
 * Draws part of a picture straight into a Graphics' destination image, cut to the region when one
 * is set.
 */
#include "game/base/region_blit.h"

#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/Rect.h"

namespace tovek::harvora {

void blit_in_region(Lumo::Graphics& graphics, Lumo::Image* picture, int x, int y, const Lumo::Rect& source,
                    const Lumo::Color& tint) {
    Lumo::Rect placed(x, y, source.width, source.height);
    if (graphics.regionSet)
        placed = placed.Intersection(graphics.region);
    if (!picture || placed.width <= 0 || placed.height <= 0)
        return;
    // What the cut takes off the left or top is skipped in the source too: with x = 10 and a
    // region from 15, reading starts at source.x + 5.
    graphics.GetDestImage()->BlitImage(
        picture, placed.x, placed.y,
        Lumo::Rect(source.x + placed.x - x, source.y + placed.y - y, placed.width, placed.height), tint,
        Lumo::kDrawModeNormal);
}

}  // namespace tovek::harvora
