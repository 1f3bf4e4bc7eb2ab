#pragma once
// A picture blitted straight into the destination of a Graphics, past its translation and clip,
// for the draws that place a picture by window pixels. While a redraw of part of the window is
// under way (Graphics::SetRegion) the blit keeps to that part, as every other draw does: the rest
// of the window keeps what it shows, such as the grey picture of a covered screen.
//
//     blit_in_region(graphics, bar, x, y, Lumo::Rect(0, 0, filled, height), tint);
namespace Lumo {
class Color;
class Graphics;
class Image;
struct Rect;
}  // namespace Lumo

namespace tovek::harvora {

// The source rectangle of the picture, tinted by the colour, at (x, y) of the destination.
void blit_in_region(Lumo::Graphics& graphics, Lumo::Image* picture, int x, int y, const Lumo::Rect& source,
                    const Lumo::Color& tint);

}  // namespace tovek::harvora
