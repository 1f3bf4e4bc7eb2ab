/*
 * Runs one bug on the farm field: its type's properties and animations, its movement through the
 * mover, and the hits that end in death or transformation. A hit takes life at once but only
 * requests the hit state; the next update enters it and holds the mover still until the hit
 * animation stops. Properties are loaded before animations, because the reincorn type read from
 * them decides whether a transformation set is loaded. That set then decides whether a bug without
 * life is dead or about to change type.
 */
#include "game/zeda/bug.h"

#include <cmath>

#include "foundation/object_stream.h"
#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "game/world/events_broadcaster.h"
#include "game/world/game.h"
#include "game/world/record_checks.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/animation_spot.h"

namespace tovek::harvora {

namespace {

const char* const bug_record = "Bug";

}  // namespace

Bug::Bug(const std::string& name, const math::Point2F& position, Zeda* farm) : farm_(farm), name_(name) {
    mover_ = std::make_unique<BugMover>(*this, position);
}

Bug::Bug(Zeda* farm) : farm_(farm) { mover_ = std::make_unique<BugMover>(*this); }

Bug::~Bug() {
    // The updaters write into this bug's fields and the mover was built with a reference to the
    // bug, so both go while those fields still exist.
    properties_.reset();
    mover_.reset();
}

void Bug::init() {
    set_name(name_);
    // The square was blocked before the type's obst_radius was known.
    mover_->occupy();
    load_animations();
}

void Bug::set_name(const std::string& name) {
    items_.clear();
    reincorn_.clear();
    name_ = name;
    load_properties();
    life_ = max_life_;
}

void Bug::load_properties() {
    // The old type's updaters go before new ones are bound, so a later change to the old group
    // can't overwrite the new type's values.
    properties_.reset();
    properties_ = std::make_unique<tandry::TandryPropertyHolder>("root/bugs/" + name_, false);
    tandry::TandryPropertyHolder& holder = *properties_;
    speed_ = holder.get_int("speed", 50, properties::make_value_updater(&speed_));
    attack_ = holder.get_int("attack", 1, properties::make_value_updater(&attack_));
    max_life_ = holder.get_float("life", 5.0f, properties::make_value_updater(&max_life_));
    exp_ = holder.get_int("exp", 5, properties::make_value_updater(&exp_));
    obst_radius_ = holder.get_int("obst_radius", 25, properties::make_value_updater(&obst_radius_));
    click_radius_ = holder.get_int("click_radius", 25, properties::make_value_updater(&click_radius_));
    reincorn_ = holder.get_string("reincorn", "", properties::make_value_updater(&reincorn_));
    // The updater fills items_ itself, on binding and again on each change, so the string that
    // get_string returns is not used.
    const auto split_items = [this](const std::string& text) { properties::split_semicolon_list(items_, text); };
    holder.get_string("items", "", properties::make_property_value_updater<const std::string&>(split_items));
}

void Bug::load_animations() {
    BugAnimationCache& cache = farm_->game().bug_animations();
    const math::Point2F at = position();
    load_animation_set(cache, name_, "move", move_set_, at);
    load_animation_set(cache, name_, "stand", stand_set_, at);
    load_animation_set(cache, name_, "eat", eat_set_, at);
    load_animation_set(cache, name_, "hit", hit_set_, at);
    if (reincorn_.empty()) {
        reincorn_set_.clear();
    } else {
        load_animation_set(cache, name_, reincorn_animation, reincorn_set_, at);
    }
}

const BugAnimationSet& Bug::current_animation() const {
    // The order of the tests is the priority: a hit shows over everything else, the transformation
    // over movement, and a bug without a path eats or stands.
    if (hit_state_)
        return hit_set_;
    if (life_ == 0.0f && !reincorn_set_.empty())
        return reincorn_set_;
    if (mover_->path().empty())
        return mover_->eating() ? eat_set_ : stand_set_;
    return move_set_;
}

tandry::AnimationSpot* Bug::current_spot() const {
    const BugAnimationSet& set = current_animation();
    const int direction = mover_->direction();
    // Covers sets that are still empty, as before load_animations; callers must expect null.
    if (direction < 0 || static_cast<std::size_t>(direction) >= set.size())
        return nullptr;
    return set[static_cast<std::size_t>(direction)].get();
}

void Bug::update(float dt) {
    // A killing hit clears hit_state_ but leaves the request, so the hit state is entered after
    // that hit as well.
    if (hit_request_) {
        hit_state_ = true;
        hit_request_ = false;
    }
    if (!hit_state_ && life_ > 0.0f)
        mover_->update(dt);
    tandry::AnimationSpot* spot = current_spot();
    if (spot) {
        spot->calculate(dt);
        centre_spot_on(*spot, position());
    }
    // A missing hit spot ends the state at once; otherwise the mover would stay stopped for good.
    if (hit_state_ && (!spot || !spot->is_playing()))
        hit_state_ = false;
    // Only the current spot is advanced above, so during the hit state the transformation waits;
    // the type changes once the reincorn spot of the bug's direction has stopped.
    if (life_ <= 0.0f && !reincorn_set_.empty()) {
        const auto& reincorn_spot = reincorn_set_[static_cast<std::size_t>(mover_->direction())];
        if (!reincorn_spot || !reincorn_spot->is_playing())
            transform();
    }
    count_down_hint(dt);
}

void Bug::transform() {
    tandry::play_sound("data/sounds/bug_changing", false);
    // A copy is needed because set_name clears reincorn_ before it reads its argument.
    const std::string next = reincorn_;
    const std::int32_t earned = exp_;
    set_name(next);
    // set_name has just loaded the new type's exp, and the old type's is added on top: 5 turning
    // into a type worth 8 gives 13.
    exp_ += earned;
    load_animations();
}

void Bug::count_down_hint(float dt) {
    // Once the delay has run down to 0 or below, this test keeps the hint from being queued again.
    if (!(hint_delay_ > 0.0f))
        return;
    hint_delay_ -= dt;
    if (hint_delay_ <= 0.0f)
        queue_hint();
}

void Bug::queue_hint() { farm_->queue_bug_hint(*this); }

math::Point2I Bug::rounded_position() const { return rounded_point(position()); }

void Bug::hit(float damage) {
    // A damage that is not a number would leave the life neither alive nor dead.
    if (life_ == 0.0f || !std::isfinite(damage))
        return;
    hit_request_ = true;
    for (const auto& spot : hit_set_) {
        spot->stop();
        spot->play();
    }
    life_ -= damage;
    // The life is pinned to exactly 0, which the early return above and current_animation compare
    // against: a life of 2 hit for 2.5 ends at 0, not -0.5.
    if (life_ <= 0.0f) {
        hit_state_ = false;
        life_ = 0.0f;
        // While a transformation is still playing the bug does not count as dead, so it drops
        // nothing here; the items of the next type are loaded by transform.
        if (is_dead())
            farm_->drop_bug_items(items_, rounded_position());
    }
    farm_->game().events().bug_hit(this, damage);
}

bool Bug::is_dead() const {
    if (life_ > 0.0f)
        return false;
    if (reincorn_set_.empty())
        return true;
    const auto& spot = reincorn_set_[static_cast<std::size_t>(mover_->direction())];
    return !spot || !spot->is_playing();
}

int Bug::draw_priority() {
    const tandry::AnimationSpot* spot = current_spot();
    const std::int32_t width = spot && spot->frame_data() ? spot->frame_data()->frame_size().width : 0;
    // A frame 61 wide at y 300.7 gives 30 + 300 = 330, as both parts are truncated; without a
    // frame only y counts.
    return width / 2 + static_cast<std::int32_t>(position().y);
}

void Bug::draw(Lumo::Graphics& graphics) {
    tandry::AnimationSpot* spot = current_spot();
    if (!spot)
        return;
    // The end of update can switch to another spot, for example when the hit state ends, and that
    // one has not been centred yet.
    centre_spot_on(*spot, position());
    spot->draw(graphics);
}

bool bug_images_loaded(const Zeda& farm, const std::string& type) {
    return farm.game().bug_animations().has_pictures("stand", type);
}

void write_bug(io::OStream& out, const Bug& bug) {
    out << Bug::record_version << bug.name_ << bug.life_;
    write_bug_mover(out, *bug.mover_);
}

void read_bug(io::IStream& in, Bug& bug) {
    std::int32_t version = 0;
    if (!read_record_version(in, bug_record, Bug::record_version, version))
        return;
    // Name and life wait in locals until the mover's record is read too, so a failed stream leaves
    // both fields as they were.
    std::string name;
    float life = 0.0f;
    if (!read_record_string(in, "Bug name", Bug::max_name, name))
        return;
    if (!read_finite_float(in, "Bug life", life))
        return;
    read_bug_mover(in, *bug.mover_);
    if (in.failed())
        return;
    bug.name_ = name;
    bug.life_ = life;
    bug.hint_delay_ = Bug::hint_delay;
    bug.hit_state_ = false;
    bug.hit_request_ = false;
    // Not set_name, which would replace the saved life with the type's full life.
    bug.load_properties();
    bug.load_animations();
}

}  // namespace tovek::harvora
