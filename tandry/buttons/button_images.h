#pragma once
// Pictures shared by the text buttons: blank images to render a label into, the pressed look
// made from the hovered one, and the set of rendered looks with the one shown.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/display/Color.h"
#include "tandry/buttons/basic_button.h"

namespace Lumo {
class Font;
class Graphics;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {

// A fully transparent image of the size (none for a size the images refuse).
std::unique_ptr<Lumo::MemoryImage> blank_image(int width, int height);
// An image of the source's size holding the source scaled by `scale` in both directions
// about the centre (whole pixels): below 1 it shrinks inside transparent margins, above 1 it
// is cropped.
std::unique_ptr<Lumo::MemoryImage> scaled_about_centre(Lumo::MemoryImage& source, float scale);

// The looks of a text button rendered in advance, each with its font and colour.
struct RenderedLooks {
    enum Look { normal_look, active_look, disabled_look };
    using Painter = std::function<void(Lumo::Graphics& graphics, Lumo::Font& font, const Lumo::Color& color)>;

    // The active and disabled looks without a font of their own use the normal font.
    std::array<Lumo::Font*, 3> fonts{};
    // Black until set.
    std::array<Lumo::Color, 3> colors{};
    std::unique_ptr<Lumo::MemoryImage> normal;
    std::unique_ptr<Lumo::MemoryImage> active;
    std::unique_ptr<Lumo::MemoryImage> selected;
    std::unique_ptr<Lumo::MemoryImage> disabled;
    // Grows at every render: new pictures may take the places of freed ones.
    std::uint64_t renders = 0;

    // Paints the normal, active and disabled looks, in that order, into blank images of the
    // size with their fonts and colours and makes the selected look from the active one. Needs
    // the normal font.
    void render(int width, int height, float select_scale, const Painter& paint);
    void clear();
    // The disabled look while the button is disabled and there is one, else the look's.
    Lumo::MemoryImage* shown(bool enabled, BasicButton::Look look) const;
    PushButtonLooks<Lumo::MemoryImage> push_looks() const { return {normal.get(), active.get(), selected.get()}; }
};

}  // namespace tovek::tandry
