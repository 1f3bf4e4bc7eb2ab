/*
 * Runs a plant's life through timers that update counts down, where a timer at exactly zero means
 * that the next update has to draw a new length. The kind's data come from a property holder,
 * which load_type_data refills both for a new kind and for a loaded record. Farm, skills, weather
 * and events are reached through the ridge, so a plant without one does not age. A watering zeroes
 * the water timer and may leave a pending upgrade for the caller to collect with
 * take_pending_upgrade. Drawing reads the same water timers to tint the picture.
 */
#include "game/zeda/vegetation.h"

#include <algorithm>
#include <cmath>

#include "foundation/game_random.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/base/user_list.h"
#include "game/world/events_broadcaster.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/picture_copy.h"
#include "game/world/record_checks.h"
#include "game/world/session.h"
#include "game/world/weather.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

const tovek::Factory<Vegetation> vegetation_factory;

namespace {

constexpr const char* vegetation_group = "root/vegetations/";

// The draws of the plant: rand() / 32767 as a float.
float plant_draw() { return static_cast<float>(game_random().next()) / 32767.0f; }

// Adding 0.5 before the cut rounds halves up for the non-negative bounds used here: 25 with factor
// 0.5 gives 12.5, then 13.
std::int32_t rounded_bound(std::int32_t bound, float factor) {
    return static_cast<std::int32_t>(static_cast<float>(bound) * factor + 0.5f);
}

}  // namespace

Vegetation::Vegetation() : products_(*this) {}

Vegetation::~Vegetation() = default;

// The order matters: the name must be set before load_type_data builds the group path from it, the
// -1 makes that call start the full count of waterings, and life is filled only once the kind's
// maximum is known.
void Vegetation::set_name(const std::string& kind) {
    reset();
    name_ = kind;
    tint_image_.reset();
    tinted_from_ = nullptr;
    upgrade_left_ = -1.0f;
    load_type_data();
    life_ = max_life_;
    products_.reload();
}

void Vegetation::reset() {
    // The holder goes first, so that none of its updaters can write into the fields cleared below.
    // ridge_ is not touched: a planted vegetation given a new kind stays where it is.
    holder_.reset();
    name_.clear();
    image_offset_ = math::Vector2I(0, 0);
    upgrade_ = -1;
    upgrade_left_ = -1.0f;
    upgrade_to_vegetation_.clear();
    min_product_delay_ = max_product_delay_ = hunger_min_ = hunger_max_ = 0;
    max_life_ = life_ = 0.0f;
    exp_for_pour_ = 1;
    price_sell_ = price_buy_ = 0;
    reserved_.clear();
    image_ = water_pot_image_ = nullptr;
    product_timer_ = water_left_ = water_period_ = 0.0f;
    dead_ = hungry_ = false;
    pending_upgrade_.clear();
    products_.clear();
}

// Sets the defaults first and lets the properties replace them, so a kind that lacks a value, or a
// run without a property manager, still gets a working plant. Life, timers and products are left
// to the callers.
void Vegetation::load_type_data() {
    holder_.reset();
    image_offset_ = math::Vector2I(0, 0);
    upgrade_ = -1;
    min_product_delay_ = 5;
    max_product_delay_ = 25;
    hunger_min_ = 25;
    hunger_max_ = 70;
    max_life_ = 10.0f;
    exp_for_pour_ = 2;
    price_sell_ = 5;
    price_buy_ = 10;
    if (tandry::lang_property_manager()) {
        holder_ = std::make_shared<tandry::TandryPropertyHolder>(vegetation_group + name_, false);
        holder_->get_vector("image_offset", image_offset_,
                            properties::make_property_value_updater<const math::Vector2I&>(
                                [this](const math::Vector2I& offset) { image_offset_ = offset; }));
        holder_->get_int("upgrade", upgrade_, properties::make_value_updater(&upgrade_));
    }
    // A count outside 0 to upgrade_ starts again at the full number. With upgrade_ 3, a stored 5
    // or -1 becomes 3, while 2.5 stays. With upgrade_ -1 the count ends at -1, and poured then
    // never upgrades the plant.
    if (upgrade_left_ > static_cast<float>(upgrade_) || upgrade_left_ < 0.0f) upgrade_left_ = static_cast<float>(upgrade_);
    if (!holder_) return;
    holder_->get_string("upgrade_to_vegetation", "",
                        properties::make_property_value_updater<const std::string&>(
                            [this](const std::string& kind) { upgrade_to_vegetation_ = kind; }));
    holder_->get_int("min_product_delay", min_product_delay_, properties::make_value_updater(&min_product_delay_));
    holder_->get_int("max_product_delay", max_product_delay_, properties::make_value_updater(&max_product_delay_));
    holder_->get_int("hunger_min", hunger_min_, properties::make_value_updater(&hunger_min_));
    holder_->get_int("hunger_max", hunger_max_, properties::make_value_updater(&hunger_max_));
    // This value passes through a check instead of a plain updater: an infinite or NaN life is
    // dropped and the former maximum stays, since life_ is computed from it.
    holder_->get_float("life", max_life_, properties::make_property_value_updater<float>([this](float life) {
                           if (std::isfinite(life)) max_life_ = life;
                       }));
    holder_->get_int("exp_for_pour", exp_for_pour_, properties::make_value_updater(&exp_for_pour_));
    holder_->get_int("price_sell", price_sell_, properties::make_value_updater(&price_sell_));
    holder_->get_int("price_buy", price_buy_, properties::make_value_updater(&price_buy_));
}

Zeda* Vegetation::zeda() const { return ridge_ ? ridge_->zeda() : nullptr; }

Game* Vegetation::game() const {
    Zeda* farm = zeda();
    return farm ? &farm->game() : nullptr;
}

math::Point2I Vegetation::draw_base() const {
    const math::Point2I centre = ridge_ ? ridge_->position() : math::Point2I(0, 0);
    return centre + image_offset_;
}

// Without a game the factor is 1, which leaves the products it enters unchanged.
float Vegetation::skill(const std::string& name) const {
    Game* owner = game();
    return owner ? owner->skills().value(name) : 1.0f;
}

float Vegetation::weather_factor(bool product) const {
    Zeda* farm = zeda();
    if (!farm) return 1.0f;
    const WhetherCoefficients& weather = farm->game().whether();
    return product ? weather.product(farm->weather()) : weather.hungry(farm->weather());
}

// The bounds are scaled and rounded before the draw, so the factor moves both ends. Bounds 5 and
// 25 with factor 0.5 become 3 and 13, and a draw of 0.5 then gives 8 seconds.
float Vegetation::drawn_between(std::int32_t low, std::int32_t high, float factor) const {
    const std::int32_t lo = rounded_bound(low, factor);
    const std::int32_t hi = rounded_bound(high, factor);
    return static_cast<float>(lo) + plant_draw() * static_cast<float>(hi - lo);
}

// The general skill, the skill of this kind and the weather multiply, so a factor below 1 from any
// of them shortens the wait for a product.
float Vegetation::product_delay() const {
    const float factor = skill("new_product") * skill("new_product_specific_" + name_) * weather_factor(true);
    return drawn_between(min_product_delay_, max_product_delay_, factor);
}

float Vegetation::water_period_length() const {
    return drawn_between(hunger_min_, hunger_max_, skill("hungry") * weather_factor(false));
}

// With no user to ask, the hint counts as seen, so update lets the plant die without the warning.
bool Vegetation::hint_seen(const std::string& hint) const {
    Game* owner = game();
    GameSession* session = owner ? owner->session() : nullptr;
    User* user = session ? session->user() : nullptr;
    return !user || user->has_seen_hint(hint);
}

// The position and the owning vegetation are set only when the tutorial accepts the hint; a
// refused one leaves both as they were.
void Vegetation::queue_hint(const std::string& context, const std::string& hint, const math::Point2I& position) {
    Game* owner = game();
    if (!owner) return;
    // The vegetation that queued the hint owns its balloon (see ProductOnVegetation::update).
    if (!owner->tutorial().queue_hint(context, hint)) return;
    owner->tutorial().set_hint_position(context, hint, position);
    if (ridge_) owner->set_tutorial_vegetation(hint, std::dynamic_pointer_cast<InventoryItem>(ridge_->vegetation()));
}

// One tick of the plant. A dead or unplanted vegetation returns at once, which also guarantees the
// ridge that the steps below use without a test.
void Vegetation::update(float dt) {
    if (dead_ || !ridge_) return;
    Game& owner = ridge_->zeda()->game();
    // While no node is free the timer is neither drawn nor counted down, so a wait already begun
    // goes on from the same value once a node opens.
    if (products_.has_free_node()) {
        if (product_timer_ == 0.0f) product_timer_ = product_delay();
        product_timer_ -= dt;
        if (product_timer_ <= 0.0f) grow_product_now();
    }
    // Zero is left by start_day, by poured and by the warning below. The new period is drawn here,
    // not there, so the poured event goes out on the following tick, and also on the first tick of
    // a day.
    if (water_left_ == 0.0f) {
        hungry_ = false;
        water_left_ = water_period_ = water_period_length();
        owner.events().vegetation_poured(this);
    }
    water_left_ -= dt;
    // The warning branch after this one catches the last tick before death: with dt 0.01 and 0.015
    // left, 0.005 remains, which the next tick would use up.
    if (water_left_ <= 0.0f) {
        dead_ = true;
        owner.events().vegetation_dried(this);
    } else if (dt >= water_left_ && !hint_seen("first_vegetation_dead")) {
        // A player who never saw a plant die is warned instead: the period starts again.
        owner.tutorial().queue_hint("zeda_location_1", "first_vegetation_dead");
        owner.tutorial().set_hint_position("zeda_location_1", "first_vegetation_dead", ridge_->position());
        // Zero makes the next tick clear the thirst and draw a new period, as after a watering.
        water_left_ = 0.0f;
    } else if (!hungry_ && water_left_ < water_period_ / 2.0f) {
        // Thirst begins below half the period, for example under 20 seconds of 40. The flag keeps
        // the event and the hint to one per period.
        hungry_ = true;
        owner.events().vegetation_hungry(this);
        queue_hint("zeda_" + zeda()->location_name(), "water", ridge_->position());
    }
    products_.update(dt);
}

// Zeroing the timer makes update draw a new delay, so a product grown by a direct call also
// restarts the wait.
void Vegetation::grow_product_now() {
    product_timer_ = 0.0f;
    products_.grow_product();
}

// The zeroed timers make the first update draw fresh lengths. The count of waterings left is not
// touched, so progress toward the next kind carries over from day to day.
void Vegetation::start_day() {
    products_.reset();
    water_left_ = water_period_ = product_timer_ = 0.0f;
    hungry_ = dead_ = false;
    life_ = max_life_ * skill("vegetation_life");
}

// Listeners hear of the attack before they hear that the plant was eaten. Without a game the
// damage still counts, but no event is sent.
void Vegetation::take_damage(float amount) {
    life_ -= amount;
    Game* owner = game();
    if (owner) owner->events().vegetation_attacked(this, amount);
    if (life_ > 0.0f) return;
    life_ = 0.0f;
    dead_ = true;
    if (owner) owner->events().vegetation_eaten(this);
}

bool Vegetation::has_water() const {
    Zeda* farm = zeda();
    return farm && farm->inventory().count(Water()) > 0;
}

// A click first gathers products, if the farm has storage for them, even when the plant is not
// thirsty. The result speaks only of the watering, so a click that just gathered returns false.
bool Vegetation::pour(const math::Point2I& point) {
    Zeda* farm = zeda();
    if (!farm) return false;
    if (farm->product_storage_capacity() > 0) products_.gather(point, draw_base());
    if (!hungry_) return false;
    if (math::Vector2I(ridge_->position(), point).length() >= pour_reach) return false;
    // Water is spent before the plant is watered, and the barrels are refreshed last, because
    // their fill is worked out from the water still held.
    if (farm->inventory().remove(Water(), 1) == 1) {
        farm->game().remove_taken_items();
        farm->inventory().remove_taken();
        poured();
        farm->water_storage().update_fill();
        return true;
    }
    farm->game().events().no_water(this);
    return false;
}

// Follows the order of pour: a product under the point wins over watering, and the watering cursor
// also needs thirst and water in the inventory.
CursorKind Vegetation::cursor_kind_at(const math::Point2I& point) {
    Zeda* farm = zeda();
    if (!farm) return cursor_none;
    if (products_.hit_test(point, draw_base()) == 2 && farm->product_storage_capacity() > 0) return cursor_gather_product;
    if (!hungry_ || math::Vector2I(ridge_->position(), point).length() > pour_reach - 1) return cursor_none;
    return has_water() ? cursor_pour : cursor_none;
}

void Vegetation::poured() {
    if (!hungry_) return;
    tandry::play_sound("data/sounds/vegetation_pour", false);
    hungry_ = false;
    // Both timers go to zero so that the next update starts a new period; until then draw shows no
    // red.
    water_left_ = water_period_ = 0.0f;
    if (upgrade_left_ > 0.0f) {
        // Each watering takes off the skill value, not always 1: with 3 left, a skill of 1 needs
        // three waterings and a skill of 1.5 needs two. The new kind is only noted here and the
        // plant keeps its present one.
        upgrade_left_ -= skill("grow_up");
        if (upgrade_left_ <= 0.0f) pending_upgrade_ = upgrade_to_vegetation_;
    }
}

// Hands the kind over once: the string is cleared after the move, so a second call returns false.
// A kind with no successor leaves the text empty and gives false as well.
bool Vegetation::take_pending_upgrade(std::string& kind) {
    if (pending_upgrade_.empty()) return false;
    kind = std::move(pending_upgrade_);
    pending_upgrade_.clear();
    return true;
}

void Vegetation::drop_product(const math::Point2I& start, const std::shared_ptr<Product>& product) {
    Zeda* farm = zeda();
    if (!farm) return;
    farm->drop_flying_product(start, ridge_->position().y, product, *this);
}

// Looked up on the first use and then kept; reset and read clear the pointer because the name may
// have changed.
Lumo::Image* Vegetation::image() {
    if (!image_) {
        tandry::Skin* skin = tandry::skin();
        if (!skin) throw Exception("Vegetation pictures: no skin is loaded.");
        image_ = skin->image(vegetation_group + name_);
    }
    return image_;
}

int Vegetation::draw_priority() { return ridge_ ? ridge_->position().y : 0; }

void Vegetation::draw(Lumo::Graphics& graphics) {
    const math::Point2I base = draw_base();
    Lumo::Image* picture = image();
    graphics.DrawImage(picture, base.x, base.y);
    // The period is zero between a watering or the start of a day and the next update; the test
    // avoids dividing by it.
    if (water_period_ > 0.0f) {
        // The red deepens over the last quarter of the period, to alpha 191 when it runs out. The
        // silhouette carries that alpha in its pixels and is made again only when it changes.
        const float k = std::clamp((1.0f - water_left_ / water_period_ - 0.75f) * 3.0f, 0.0f, 1.0f);
        // With 10 seconds left of 100, k is (0.9 - 0.75) * 3 = 0.45 and the alpha is 114.
        const int alpha = static_cast<int>(k * 255.0f);
        if (!tint_image_ || tinted_from_ != picture || tint_alpha_ != alpha) {
            tint_image_ = red_silhouette(picture, alpha);
            tinted_from_ = picture;
            tint_alpha_ = alpha;
            ++tint_builds_;
        }
        if (alpha > 0) graphics.DrawImage(tint_image_.get(), base.x, base.y);
    }
    products_.draw(graphics, base);
    // The water pot is centred on the ridge itself, without the kind's image offset.
    if (hungry_ && ridge_) {
        if (!water_pot_image_) water_pot_image_ = tandry::skin()->image("root/waterpot");
        graphics.DrawImage(water_pot_image_, ridge_->position().x - water_pot_image_->GetWidth() / 2,
                           ridge_->position().y - water_pot_image_->GetHeight() / 2);
    }
}

std::shared_ptr<tandry::AnimationSpot> Vegetation::make_picture() const {
    return make_item_picture("root/shop_items/" + name_);
}

// The copy is a fresh plant of the same kind with full life and no ridge; timers, damage and
// waterings are not carried over.
std::shared_ptr<InventoryItem> Vegetation::clone() const {
    auto copy = std::make_shared<Vegetation>();
    copy->set_name(name_);
    return copy;
}

// Having no current farm counts as reached, just as a farm without a free ridge does.
bool Vegetation::is_max_reached(Game& game) const {
    const auto farm = std::dynamic_pointer_cast<Zeda>(game.current_zeda());
    return !farm || !farm->any_ridge_free();
}

// The order here is the record format and has to match read step by step. The ridge, the pending
// upgrade and the pictures are not saved.
void Vegetation::write(io::OStream& out) const {
    out << record_version;
    InventoryItem::write(out);
    out << name_ << image_offset_ << upgrade_left_ << upgrade_to_vegetation_ << min_product_delay_ << max_product_delay_
        << hunger_min_ << hunger_max_ << life_ << max_life_ << exp_for_pour_ << price_sell_ << price_buy_ << reserved_;
    products_.write(out);
    out << product_timer_ << water_left_ << water_period_ << hungry_ << dead_;
}

// Most values go into locals and are assigned only after the whole record has been read, so a
// record refused midway keeps the plant's name, life and timers. The item base, like the products,
// is read in place.
void Vegetation::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Vegetation", record_version, version)) return;
    InventoryItem::read(in);
    std::string name;
    if (!read_record_string(in, "Vegetation name", max_text, name)) return;
    // The offset, the kind to upgrade to, the delays, the maximum life and the last three numbers
    // are read only to move through the record. load_type_data supplies them from the kind's
    // current data.
    math::Vector2I offset(0, 0);
    in >> offset;
    float upgrade_left = 0.0f;
    if (version == 0) {
        std::int32_t whole = 0;
        in >> whole;
        upgrade_left = static_cast<float>(whole);
    } else if (!read_finite_float(in, "Vegetation upgrade", upgrade_left)) {
        return;
    }
    std::string upgrade_to;
    if (!read_record_string(in, "Vegetation upgrade kind", max_text, upgrade_to)) return;
    std::int32_t delays[4] = {0, 0, 0, 0};
    for (std::int32_t& delay : delays) in >> delay;
    float life = 0.0f;
    float max_life = 0.0f;
    if (!read_finite_float(in, "Vegetation life", life) || !read_finite_float(in, "Vegetation life", max_life)) return;
    std::int32_t numbers[3] = {0, 0, 0};
    for (std::int32_t& number : numbers) in >> number;
    std::string reserved;
    if (!read_record_string(in, "Vegetation reserved text", max_text, reserved)) return;
    // The products are read into the plant itself: a damaged record leaves them as they were.
    products_.read(in);
    float timers[3] = {0.0f, 0.0f, 0.0f};
    for (float& timer : timers) {
        if (!read_finite_float(in, "Vegetation timer", timer)) return;
    }
    bool hungry = false;
    bool dead = false;
    in >> hungry >> dead;
    if (in.failed()) return;
    name_ = name;
    // Name and count must be in place before load_type_data, which builds its path from the one
    // and checks the other against the kind's limit.
    upgrade_left_ = upgrade_left;
    tint_image_.reset();
    tinted_from_ = nullptr;
    image_ = nullptr;
    load_type_data();
    products_.load_nodes();
    life_ = life;
    product_timer_ = timers[0];
    water_left_ = timers[1];
    water_period_ = timers[2];
    hungry_ = hungry;
    dead_ = dead;
}

}  // namespace tovek::harvora
