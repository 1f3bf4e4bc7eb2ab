/*
 * Draws an image at a position in several ways: faded, stretched, scaled, rotated or mapped onto
 * four corners. The faded, scaled and rotated forms blit straight into the Graphics' destination
 * image, so they add the translation and bring in the clip rectangle themselves. The sized and
 * quad forms call the Graphics' own drawing methods instead. A plain draw and a scale of exactly 1
 * end in the faded form, and both quad forms end in the coloured one.
 */
#include "tandry/base/image_draw.h"

#include <algorithm>
#include <cstdint>

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/raster/TriVertex.h"

namespace tovek::tandry {

namespace {

// The alpha must already lie in 0..1 for a result in 0..255, so callers limit it first; 0.5 gives
// 127.5 + 0.5 = 128.
Lumo::Color white_tint(float alpha) { return Lumo::Color(255, 255, 255, static_cast<int>(alpha * 255 + 0.5f)); }

// The Graphics' translation added to a position, rounded.
int translated(int value, float translation) { return static_cast<int>(value + translation + 0.5f); }

math::Rect2 to_rect2(const Lumo::Rect& rect) {
    return math::Rect2(math::Point2I(rect.x, rect.y), math::Dimensions2I(rect.width, rect.height));
}

}  // namespace

void draw_image_faded(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, float alpha, int draw_mode) {
    // Written as !(alpha > 0) so that a NaN is refused along with 0 and negatives.
    if (!image || !graphics || !(alpha > 0))
        return;
    alpha = std::min(alpha, 1.0f);
    Lumo::Image* destination = graphics->GetDestImage();
    const int left = translated(x, graphics->transX);
    const int top = translated(y, graphics->transY);
    const math::Rect2 placed(math::Point2I(left, top), math::Dimensions2I(image->GetWidth(), image->GetHeight()));
    // The part inside both the destination and the clip. A 100 x 50 image at left -10, top 20 on
    // an 800 x 600 destination with a full clip leaves 90 x 50 at (0, 20).
    const math::Rect2 visible =
        placed
            .intersection(math::Rect2(math::Point2I(0, 0),
                                      math::Dimensions2I(destination->GetWidth(), destination->GetHeight())))
            .intersection(to_rect2(graphics->GetClipRect()));
    if (visible.is_empty())
        return;
    // The source rectangle starts as far into the image as was cut off at the left and top: 0 -
    // (-10) = 10 columns in the case above.
    destination->BlitImage(image, visible.left(), visible.top(),
                           Lumo::Rect(visible.left() - left, visible.top() - top, visible.width(), visible.height()),
                           white_tint(alpha), draw_mode);
}

void draw_image_plain(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y) {
    draw_image_faded(image, graphics, x, y, 1.0f, Lumo::kDrawModeNormal);
}

void draw_image_sized(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, int width, int height) {
    if (!image || !graphics || width == 0 || height == 0)
        return;
    graphics->DrawImageStretched(image, x, y, width, height);
}

void draw_image_scaled(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, float alpha, float scale,
                       int draw_mode) {
    if (!image || !graphics || !(alpha > 0) || !(scale > 0))
        return;
    if (scale == 1.0f) {
        draw_image_faded(image, graphics, x, y, alpha, draw_mode);
        return;
    }
    alpha = std::min(alpha, 1.0f);
    const Lumo::Rect destination_rect(translated(x, graphics->transX), translated(y, graphics->transY),
                                      static_cast<int>(scale * image->GetWidth() + 0.5f),
                                      static_cast<int>(scale * image->GetHeight() + 0.5f));
    // The whole source goes over with the clip beside it; trimming the destination alone would
    // change the stretch ratio.
    graphics->GetDestImage()->BlitStretched(image, destination_rect,
                                            Lumo::Rect(0, 0, image->GetWidth(), image->GetHeight()),
                                            graphics->GetClipRect(), white_tint(alpha), draw_mode, false);
}

void draw_image_rotated(Lumo::Image* image, Lumo::Graphics* graphics, int x, int y, float alpha, float angle,
                        int draw_mode) {
    if (!image || !graphics || !(alpha > 0))
        return;
    alpha = std::min(alpha, 1.0f);
    // The angle changes sign on the way to BlitRotated. Dividing by 2.0f keeps the half pixel of
    // an odd size: a width of 33 turns about 16.5.
    graphics->GetDestImage()->BlitRotated(
        image, static_cast<float>(translated(x, graphics->transX)), static_cast<float>(translated(y, graphics->transY)),
        Lumo::Rect(0, 0, image->GetWidth(), image->GetHeight()), graphics->GetClipRect(), white_tint(alpha), draw_mode,
        -static_cast<double>(angle), image->GetWidth() / 2.0f, image->GetHeight() / 2.0f);
}

void draw_image_quad(Lumo::Image* image, Lumo::Graphics* graphics, const math::Point2F& top_left,
                     const math::Point2F& top_right, const math::Point2F& bottom_right,
                     const math::Point2F& bottom_left, float alpha, int draw_mode) {
    // Clamped at both ends with no early return, so an alpha below 0 is still drawn, with a tint
    // alpha of 0.
    draw_image_quad_colored(image, graphics, top_left, top_right, bottom_right, bottom_left,
                            white_tint(std::clamp(alpha, 0.0f, 1.0f)), draw_mode);
}

void draw_image_quad_colored(Lumo::Image* image, Lumo::Graphics* graphics, const math::Point2F& top_left,
                             const math::Point2F& top_right, const math::Point2F& bottom_right,
                             const math::Point2F& bottom_left, const Lumo::Color& color, int draw_mode) {
    if (!image || !graphics)
        return;
    const int saved_mode = graphics->GetDrawMode();
    // DrawTrianglesTex takes no draw mode, so it is set on the Graphics for this one call and put
    // back below.
    graphics->SetDrawMode(draw_mode);
    // Packed as alpha, red, green, blue from the top byte down: white at alpha 128 is 0x80FFFFFF.
    // The masks keep a channel from spilling into its neighbour.
    const std::uint32_t argb = static_cast<std::uint32_t>(color.alpha & 0xFF) << 24 |
                               static_cast<std::uint32_t>(color.red & 0xFF) << 16 |
                               static_cast<std::uint32_t>(color.green & 0xFF) << 8 |
                               static_cast<std::uint32_t>(color.blue & 0xFF);
    const auto vertex = [argb](const math::Point2F& at, float u, float v) {
        return Lumo::TriVertex{at.x, at.y, u, v, argb};
    };
    // Both triangles share the diagonal from top-left to bottom-right, and the texture coordinates
    // run 0..1 over the whole image.
    const Lumo::TriVertex triangles[2][3] = {
        {vertex(top_left, 0, 0), vertex(top_right, 1, 0), vertex(bottom_right, 1, 1)},
        {vertex(top_left, 0, 0), vertex(bottom_left, 0, 1), vertex(bottom_right, 1, 1)},
    };
    graphics->DrawTrianglesTex(image, triangles, 2);
    graphics->SetDrawMode(saved_mode);
}

}  // namespace tovek::tandry
