#include "game/screens/screen_helpers.h"

#include "foundation/code_page.h"
#include "foundation/value_updater.h"
#include "framework/display/Image.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/root_control.h"

namespace tovek::harvora {

std::wstring widened(const std::string& text) {
    std::wstring wide;
    multibyte_to_wide(text.data(), static_cast<int>(text.size()), wide);
    return wide;
}

std::string narrowed(const std::wstring& text) {
    std::string narrow;
    wide_to_multibyte(text.data(), static_cast<int>(text.size()), narrow);
    return narrow;
}

void bind_screen_dimensions(tandry::TandryPropertyHolder& holder, tandry::BasicScreen& screen) {
    tandry::ScreenControl* root = screen.control();
    math::Dimensions2I size(800, 600);
    if (const Lumo::Image* background = root->background_image())
        size = math::Dimensions2I(background->GetWidth(), background->GetHeight());
    holder.get_dimensions("dimensions", size,
                          properties::make_property_value_updater<const math::Dimensions2I&>(
                              [root](const math::Dimensions2I& dimensions) { root->set_dimensions(dimensions); }));
}

}  // namespace tovek::harvora
