/*
 * Puts a colour into a widget's colour table, given directly or read from a skin entry; without a
 * "color" key the slot is left untouched.
 */
#include "tandry/widget_colors.h"

#include "framework/widgets/Widget.h"
#include "tandry/skin.h"

namespace tovek::tandry {

void write_widget_color(Lumo::Widget& widget, int index, const Lumo::Color& color) {
    const auto slot = static_cast<std::size_t>(index);
    // Index 4 in a table of 2 grows it to 5 entries.
    if (widget.colors.size() <= slot)
        widget.colors.resize(slot + 1);
    widget.colors[slot] = color;
}

void read_widget_color(Lumo::Widget& widget, int index, Skin& skin, const std::string& entry) {
    if (skin.key_exist(entry, "color"))
        write_widget_color(widget, index, skin.color(entry));
}

}  // namespace tovek::tandry
