#pragma once
// Skin values of the skinned framework widgets: their place, and colours written straight
// into a widget's colour table (no redraw is asked for).
#include <string>

#include "framework/display/Color.h"

namespace Lumo {
class Widget;
}

namespace tovek::tandry {

class Skin;

// Position and dimensions of the skin path.
void place_widget(Lumo::Widget& widget, Skin& skin, const std::string& path);
void write_widget_color(Lumo::Widget& widget, int index, const Lumo::Color& color);
// The "color" of the skin entry, when the entry has that key.
void read_widget_color(Lumo::Widget& widget, int index, Skin& skin, const std::string& entry);
// The fill (colour 0) and the outline (colour 1) are transparent, so that a background image
// alone shows behind the text; without one they are the "color" of path/background and
// path/border, when given.
void read_frame_colors(Lumo::Widget& widget, Skin& skin, const std::string& path, bool has_background_image);

}  // namespace tovek::tandry
