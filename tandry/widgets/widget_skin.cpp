/*
 * Copies skin values into a framework widget: its place through Resize, its colours directly into
 * the colour table, which grows as needed.
 */
#include "tandry/widgets/widget_skin.h"

#include "framework/widgets/Widget.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {
constexpr int fill_color = 0;
constexpr int outline_color = 1;
}  // namespace

void place_widget(Lumo::Widget& widget, Skin& skin, const std::string& path) {
    const math::Point2I where = skin.position(path);
    const math::Dimensions2I size = skin.dimensions(path);
    widget.Resize(where.x, where.y, size.width, size.height);
}

// The index must not be negative, as it becomes an unsigned slot. Writing slot 4 of a table of two
// makes it five long, with default colours between.
void write_widget_color(Lumo::Widget& widget, int index, const Lumo::Color& color) {
    const auto slot = static_cast<std::size_t>(index);
    if (widget.colors.size() <= slot)
        widget.colors.resize(slot + 1);
    widget.colors[slot] = color;
}

void read_widget_color(Lumo::Widget& widget, int index, Skin& skin, const std::string& entry) {
    if (skin.key_exist(entry, "color"))
        write_widget_color(widget, index, skin.color(entry));
}

// Transparent is written first, so an entry without a "color" stays transparent and does not keep
// the widget's earlier colour.
void read_frame_colors(Lumo::Widget& widget, Skin& skin, const std::string& path, bool has_background_image) {
    write_widget_color(widget, fill_color, Lumo::Color(0, 0, 0, 0));
    write_widget_color(widget, outline_color, Lumo::Color(0, 0, 0, 0));
    if (has_background_image)
        return;
    read_widget_color(widget, fill_color, skin, path + "/background");
    read_widget_color(widget, outline_color, skin, path + "/border");
}

}  // namespace tovek::tandry
