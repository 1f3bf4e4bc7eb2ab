#pragma once
// Property texts of the framework's types: colours as red, green, blue and alpha joined by
// "; ", and fonts by name through a lookup that the screens install.
//
// A stored colour (ValueUpdater<Color>) needs exactly three integers (alpha 255) or four; a
// colour setter (PropertyValueUpdater<const Color&>) takes the first three or four of three
// or more.
#include <functional>
#include <string>
#include <string_view>

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "framework/display/Font.h"

namespace tovek::properties {

// "r; g; b; a".
std::string color_to_string(const Lumo::Color& color);
// Red, green, blue from the first three integers, alpha from the fourth or 255; opaque black
// when the text holds fewer than three.
Lumo::Color parse_color(std::string_view text);

// The font named by a property text; the screens install it (the main skin's fonts). Without
// one every name gives null.
using FontLookup = std::function<Lumo::Font*(const std::string& name)>;
void set_font_lookup(FontLookup lookup);
Lumo::Font* find_font(const std::string& name);

template <>
struct ValueText<Lumo::Color> {
    static bool read(const std::string& text, Lumo::Color& value);
};
template <>
struct SetterText<Lumo::Color> {
    static bool read(const std::string& text, Lumo::Color& value);
};
template <>
struct ValueText<Lumo::Font*> {
    static bool read(const std::string& text, Lumo::Font*& value) {
        value = find_font(text);
        return true;
    }
};

}  // namespace tovek::properties
