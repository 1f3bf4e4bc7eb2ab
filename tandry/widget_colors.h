#pragma once
// Skin colours of the skinned framework widgets, written straight into a widget's colour
// table (no redraw is asked for).
#include <string>

#include "framework/display/Color.h"

namespace Lumo {
class Widget;
}

namespace tovek::tandry {

class Skin;

void write_widget_color(Lumo::Widget& widget, int index, const Lumo::Color& color);
// The "color" of the skin entry, when the entry has that key.
void read_widget_color(Lumo::Widget& widget, int index, Skin& skin, const std::string& entry);

}  // namespace tovek::tandry
