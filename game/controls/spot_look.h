#pragma once
// A text spot's look bound to the live properties of its group: "font" names a font of the
// main skin (none for an empty or unknown name) and "color" its colour. Works for any spot
// with set_font and set_color (TextSpot, StringSpot).
//
//     bind_spot_look(*title_holder_, title_, Lumo::Color(255, 255, 255, 255));
#include <string>

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

template <class Spot>
void bind_spot_look(tandry::TandryPropertyHolder& holder, Spot& spot, const Lumo::Color& default_colour) {
    holder.get_string("font", "", properties::make_property_value_updater<const std::string&>([&spot](const std::string& name) {
                          tandry::Skin* skin = tandry::skin();
                          spot.set_font(skin && !name.empty() ? skin->find_font(name) : nullptr);
                      }));
    holder.get_color("color", default_colour,
                     properties::make_property_value_updater<const Lumo::Color&>(
                         [&spot](const Lumo::Color& colour) { spot.set_color(colour); }));
}

}  // namespace tovek::harvora
