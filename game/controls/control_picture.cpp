/*
 * Renders a control at (0, 0) into a new image of the control's size, wherever it stands on
 * screen.
 */
#include "game/controls/control_picture.h"

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/controls/control.h"

namespace tovek::harvora {

std::shared_ptr<Lumo::MemoryImage> control_picture(tandry::Control& control) {
    auto picture = std::make_shared<Lumo::MemoryImage>();
    const math::Dimensions2I size = control.dimensions();
    picture->CreateEmpty(size.width, size.height);
    // A zero width or height skips the drawing, and the caller still gets a non-null image.
    if (size.width > 0 && size.height > 0) {
        Lumo::Graphics graphics(picture.get());
        control.render_at(graphics, 0, 0);
    }
    return picture;
}

}  // namespace tovek::harvora
