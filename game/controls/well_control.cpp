/*
 * Keeps a pail picture, its hit-test mask and the hand cursor in step with the well the farm has
 * at the moment. All changes of well go through sync, which rebuilds picture and mask when the
 * well is another one and otherwise just refreshes the fill. Events run sync first, so a press is
 * judged against the present well, while draw updates place and fill without looking for a new
 * well.
 */
#include "game/controls/well_control.h"

#include <utility>

#include "foundation/log.h"
#include "framework/display/Image.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/well.h"
#include "game/zeda/zeda.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

WellControl::WellControl(Zeda& farm, std::string layout_group) : farm_(farm), layout_group_(std::move(layout_group)) {
    sync();
}

WellControl::~WellControl() = default;

void WellControl::sync() {
    const std::shared_ptr<Well>& well = farm_.shared_well();
    // The objects are compared, not their names, so a new well with the old name still gets a
    // fresh picture.
    if (well == shown_) {
        show_fill();
        return;
    }
    shown_ = well;
    // The hand must be given back together with the flag: with hovered_ false and the hand left
    // on, a later move off the pail would not clear it.
    if (hovered_) {
        hovered_ = false;
        set_hand_cursor(false);
    }
    build_picture();
    if (shown_ && !layout_group_.empty())
        if (tandry::Skin* skin = tandry::skin()) {
            // This follows build_picture on purpose: the layout's size replaces the pail's size
            // set there.
            const std::string place = layout_group_ + "/" + shown_->name();
            set_position(skin->position(place));
            set_dimensions(skin->dimensions(place));
        }
    show_fill();
}

void WellControl::build_picture() {
    picture_.reset();
    // Picture and mask are dropped before the checks, so an early return leaves nothing of the
    // previous well to draw or hit.
    set_input_mask(nullptr);
    tandry::Skin* skin = tandry::skin();
    if (!skin || !shown_ || shown_->name().empty())
        return;
    const std::string root = "root/" + shown_->name();
    Lumo::Image* pail = skin->find_image(root + "/pail");
    Lumo::Image* water = skin->find_image(root + "/water");
    Lumo::Image* mask = skin->find_image(root + "/mask");
    if (!pail || !water || !mask) {
        warning_log.default_stream() << "The well \"" << shown_->name() << "\" has no pictures under " << root
                                     << " (pail, water, mask); it is not drawn." << std::endl;
        return;
    }
    picture_ = std::make_unique<ChangeCapacityObject>(pail, water, mask, shown_->pail_height());
    set_dimensions({pail->GetWidth(), pail->GetHeight()});
    set_input_mask(pail);
}

void WellControl::show_fill() {
    if (!picture_ || !shown_)
        return;
    picture_->set_position(position());
    picture_->set_progress(shown_->fraction());
}

int WellControl::draw_priority() { return position().y + 50; }

void WellControl::draw(Lumo::Graphics& graphics) {
    show_fill();
    if (picture_)
        picture_->draw(graphics);
}

tandry::EventFilterResult WellControl::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::CursorEvent*>(&event) != nullptr;
}

tandry::EventResult WellControl::on_event(const tandry::events::Event& event) {
    sync();
    if (event.processed_by() || !shown_)
        return false;
    const auto* cursor = dynamic_cast<const tandry::CursorEvent*>(&event);
    if (!cursor)
        return false;
    const bool inside = contains(cursor->cursor_position());
    // The hand needs both the pail under the cursor and at least 1 of water. When the well runs
    // dry under a resting cursor, the next cursor event takes the hand away.
    if (inside && shown_->water_amount() >= 1) {
        if (!hovered_) {
            hovered_ = true;
            set_hand_cursor(true);
        }
    } else if (hovered_) {
        hovered_ = false;
        set_hand_cursor(false);
    }
    // A press on the pail goes to the farm at any water amount, even when no hand is shown.
    if (inside && dynamic_cast<const tandry::SelectPressEvent*>(&event))
        farm_.pour_well();
    return false;
}

bool WellControl::describe_look(Lumo::DrawnLook& look) const {
    return look_by_drawing(look);
}

}  // namespace tovek::harvora
