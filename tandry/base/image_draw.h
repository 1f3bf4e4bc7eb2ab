#pragma once
// Images drawn straight into the destination image of a Graphics, with an alpha (0..1, above 1
// counts as 1; the tint's alpha is alpha x 255 rounded), a scale, an angle or four corners. The
// Graphics' translation and clip apply. Each does nothing for a null image or Graphics.
#include "foundation/math_types.h"
#include "framework/display/Color.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {

// Nothing at alpha 0 or less.
void draw_image_faded(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, float alpha, int draw_mode);
void draw_image_plain(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y);
// Stretched to width x height; nothing when either is 0.
void draw_image_sized(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, int width, int height);
// The whole image stretched by the scale (size rounded); nothing at alpha or scale 0 or less.
void draw_image_scaled(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, float alpha, float scale,
                       int draw_mode);
// Rotated by the angle (radians) about the image's centre, its top-left corner at (x, y).
void draw_image_rotated(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, float alpha, float angle,
                        int draw_mode);
// The whole image mapped onto the quad top-left, top-right, bottom-right, bottom-left (two
// triangles); the Graphics' draw mode is restored afterwards.
void draw_image_quad(Lumo::Image* image, Lumo::Graphics* graphics, const math::Point2F& top_left,
                     const math::Point2F& top_right, const math::Point2F& bottom_right,
                     const math::Point2F& bottom_left, float alpha, int draw_mode);
void draw_image_quad_colored(Lumo::Image* image, Lumo::Graphics* graphics, const math::Point2F& top_left,
                             const math::Point2F& top_right, const math::Point2F& bottom_right,
                             const math::Point2F& bottom_left, const Lumo::Color& color, int draw_mode);

}  // namespace tovek::tandry
