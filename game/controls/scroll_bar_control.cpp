#include "game/controls/scroll_bar_control.h"

#include "foundation/value_updater.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

ScrollBarControl::ScrollBarControl(const std::string& skin_path)
    : tandry::ScrollBar(skin_path), properties_(std::make_unique<tandry::TandryPropertyHolder>(skin_path, false)) {
    using properties::make_property_value_updater;
    // The size comes from the properties alone; without them the bar is 0 by 0.
    properties_->get_int("width", 0,
                         make_property_value_updater<std::int32_t>([this](std::int32_t value) { width = value; }));
    properties_->get_int("height", 0,
                         make_property_value_updater<std::int32_t>([this](std::int32_t value) { height = value; }));
    properties_->get_int("thumb_height", -1, make_property_value_updater<std::int32_t>([this](std::int32_t value) {
                             set_thumb_length(value);
                         }));
}

ScrollBarControl::~ScrollBarControl() { properties_.reset(); }

int ScrollBarControl::GetThumbPosition() const {
    const int start = upButton->height;
    // A range equal to the page has no free track to share out.
    if (maxValue <= pageSize)
        return start;
    const double free_track = GetTrackSize() - GetThumbSize();
    return start + static_cast<int>(free_track * value / (maxValue - pageSize) + 0.5);
}

}  // namespace tovek::harvora
