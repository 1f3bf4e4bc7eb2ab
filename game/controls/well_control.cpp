#include "game/controls/well_control.h"

#include <algorithm>

#include "foundation/log.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "framework/display/Image.h"
#include "game/app/game.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/item_kinds.h"
#include "game/zeda/record_checks.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

WellControl::WellControl(Zeda& farm) : farm_(farm) {}

WellControl::WellControl(Zeda& farm, const std::string& name, std::int32_t delay, std::int32_t fill_time,
                         std::int32_t water_capacity, std::int32_t pail_height)
    : farm_(farm),
      name_(name),
      delay_(delay),
      fill_time_(fill_time),
      water_capacity_(water_capacity),
      pail_height_(pail_height) {
    build_picture();
}

WellControl::~WellControl() = default;

void WellControl::build_picture() {
    picture_.reset();
    set_input_mask(nullptr);
    tandry::Skin* skin = tandry::skin();
    if (!skin || name_.empty())
        return;
    const std::string root = "root/" + name_;
    Lumo::Image* pail = skin->find_image(root + "/pail");
    Lumo::Image* water = skin->find_image(root + "/water");
    Lumo::Image* mask = skin->find_image(root + "/mask");
    if (!pail || !water || !mask) {
        warning_log.default_stream() << "The well \"" << name_ << "\" has no pictures under " << root
                                     << " (pail, water, mask); it is not drawn." << std::endl;
        return;
    }
    picture_ = std::make_unique<ChangeCapacityObject>(pail, water, mask, pail_height_);
    set_dimensions({pail->GetWidth(), pail->GetHeight()});
    set_input_mask(pail);
    show_fill();
}

float WellControl::fraction() const {
    // A well without refill time is always full.
    if (fill_time_ <= 0)
        return 1.0f;
    return fill_ / static_cast<float>(fill_time_);
}

void WellControl::show_fill() {
    if (!picture_)
        return;
    picture_->set_position(position());
    picture_->set_progress(fraction());
}

void WellControl::update(float seconds) {
    if (delay_left_ > 0.0f)
        delay_left_ -= seconds;
    else
        fill_ = std::min(fill_ + seconds, static_cast<float>(fill_time_));
    show_fill();
}

void WellControl::refill() {
    fill_ = static_cast<float>(fill_time_);
    delay_left_ = 0.0f;
    show_fill();
}

std::int32_t WellControl::water_amount() const {
    return static_cast<std::int32_t>(static_cast<float>(water_capacity_) * fraction() + 0.5f);
}

int WellControl::draw_priority() { return position().y + 50; }

void WellControl::draw(Lumo::Graphics& graphics) {
    if (picture_)
        picture_->draw(graphics);
}

tandry::EventFilterResult WellControl::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::CursorEvent*>(&event) != nullptr;
}

tandry::EventResult WellControl::on_event(const tandry::events::Event& event) {
    if (event.processed_by())
        return false;
    const auto* cursor = dynamic_cast<const tandry::CursorEvent*>(&event);
    if (!cursor)
        return false;
    const bool inside = contains(cursor->cursor_position());
    if (inside && water_amount() >= 1) {
        if (!hovered_) {
            hovered_ = true;
            set_hand_cursor(true);
        }
    } else if (hovered_) {
        hovered_ = false;
        set_hand_cursor(false);
    }
    if (inside && dynamic_cast<const tandry::SelectPressEvent*>(&event))
        pour();
    return false;
}

void WellControl::pour() {
    std::int32_t amount = water_amount();
    if (amount <= 0)
        return;
    Game& game = farm_.game();
    const Water water;
    const std::int32_t room = farm_.water_storage_capacity() - game.inventory_for(water).count(water);
    amount = std::min(amount, room);
    if (amount <= 0)
        return;
    // A catalogue without water would empty the well for nothing.
    if (!game.item_creator().create(water.name())) {
        warning_log.default_stream() << "The well cannot pour: the item catalogue has no \"" << water.name() << "\"."
                                     << std::endl;
        return;
    }
    for (std::int32_t i = 0; i < amount; ++i)
        game.add_item(game.item_creator().create(water.name()));
    fill_ = 0.0f;
    delay_left_ = static_cast<float>(delay_);
    show_fill();
    farm_.water_storage().update_fill();
    tandry::play_sound("data/sounds/well_use", false);
}

void WellControl::write(io::OStream& out) const {
    out << record_version << name_ << delay_ << fill_time_ << water_capacity_ << pail_height_ << delay_left_ << fill_;
}

void WellControl::read(io::IStream& in) {
    // Version, name length, four numbers and two floats at the least.
    constexpr std::int64_t least_bytes = 4 + 4 + 4 * 4 + 2 * 4;
    const std::int64_t left = in.bytes_left();
    if (in.good() && left >= 0 && left < least_bytes) {
        refuse_record(in, "well", "the record is cut short.");
        return;
    }
    std::int32_t version = 0;
    std::string name;
    std::int32_t numbers[4] = {0, 0, 0, 0};
    float delay_left = 0.0f;
    float fill = 0.0f;
    in >> version;
    if (in.failed() || !read_record_string(in, "well name", max_name, name))
        return;
    for (std::int32_t& number : numbers)
        in >> number;
    if (in.failed() || !read_finite_float(in, "well delay left", delay_left) ||
        !read_finite_float(in, "well fill", fill))
        return;
    name_ = std::move(name);
    delay_ = numbers[0];
    fill_time_ = numbers[1];
    water_capacity_ = numbers[2];
    pail_height_ = numbers[3];
    delay_left_ = delay_left;
    fill_ = fill;
    build_picture();
}

}  // namespace tovek::harvora
