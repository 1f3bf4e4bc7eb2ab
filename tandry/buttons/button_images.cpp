/*
 * Renders a text button's looks into memory images ahead of drawing and picks the one to show. The
 * normal, active and disabled looks are painted by the caller's painter, while the selected one is
 * a scaled copy of the active picture.
 */
#include "tandry/buttons/button_images.h"

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Transform2D.h"

namespace tovek::tandry {

std::unique_ptr<Lumo::MemoryImage> blank_image(int width, int height) {
    auto image = std::make_unique<Lumo::MemoryImage>();
    if (!image->CreateEmpty(width, height))
        return nullptr;
    return image;
}

std::unique_ptr<Lumo::MemoryImage> scaled_about_centre(Lumo::MemoryImage& source, float scale) {
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    auto image = blank_image(width, height);
    if (!image)
        return nullptr;
    Lumo::Transform2D transform;
    transform.Scale(scale, scale);
    Lumo::Graphics graphics(image.get());
    // The halves are whole numbers: a width of 101 gives 50, not 50.5.
    graphics.DrawImageTransform(&source, transform, static_cast<float>(width / 2), static_cast<float>(height / 2));
    return image;
}

void RenderedLooks::render(int width, int height, float select_scale, const Painter& paint) {
    ++renders;
    auto paint_look = [&](Look look) {
        auto image = blank_image(width, height);
        if (image) {
            Lumo::Graphics graphics(image.get());
            Lumo::Font* font = fonts[look] ? fonts[look] : fonts[normal_look];
            paint(graphics, *font, colors[look]);
        }
        return image;
    };
    normal = paint_look(normal_look);
    active = paint_look(active_look);
    disabled = paint_look(disabled_look);
    // Must follow the active look, its source. If that image could not be created there is no
    // selected look either.
    selected = active ? scaled_about_centre(*active, select_scale) : nullptr;
}

void RenderedLooks::clear() {
    normal.reset();
    active.reset();
    selected.reset();
    disabled.reset();
}

// Without a disabled picture a disabled button keeps its ordinary look. The result is null when
// that look was not rendered, and the picture stays owned here, so a pointer from before render or
// clear must not be kept.
Lumo::MemoryImage* RenderedLooks::shown(bool enabled, BasicButton::Look look) const {
    return !enabled && disabled ? disabled.get() : push_looks().of(look);
}

}  // namespace tovek::tandry
