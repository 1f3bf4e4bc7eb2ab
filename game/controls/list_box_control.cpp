/*
 * Adapts the library's list box by overriding the factory method for its scroll bar; everything
 * else comes from the base class.
 */
#include "game/controls/list_box_control.h"

#include "game/controls/scroll_bar_control.h"

namespace tovek::harvora {

ListBoxControl::ListBoxControl(Lumo::WidgetContainer* parent, const std::string& skin_path)
    : tandry::ListBox(parent, skin_path) {}

ListBoxControl::~ListBoxControl() = default;

tandry::ScrollBar* ListBoxControl::create_scrollbar() { return new ScrollBarControl(skin_path() + "/scrollbar"); }

}  // namespace tovek::harvora
