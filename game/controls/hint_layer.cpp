/*
 * Keeps the short-lived hints above the field: heart rows over hit bugs and attacked plants, water
 * bars over thirsty plants, and texts that rise and vanish. Game events arrive through the
 * listener and create or refresh records; on_update moves, fades and drops them, and drawing shows
 * what remains. Records are keyed by raw pointers and do not keep their bug or plant alive, so
 * on_update must discard those the farm no longer holds before it uses a key. Whoever registers
 * the listener has to remove it before the layer is destroyed.
 */
#include "game/controls/hint_layer.h"

#include <algorithm>
#include <string>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "game/controls/heart_progress.h"
#include "game/controls/hint_layer_impl.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/zeda/bug.h"
#include "game/zeda/farm_rewards.h"
#include "game/zeda/first_run_hints.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

const Lumo::Color hint_white(255, 255, 255);
const Lumo::Color hint_red(255, 55, 59);
const Lumo::Color hint_green(55, 255, 59);
const Lumo::Color hint_purple(155, 55, 255);
// The warnings show at most once in this many milliseconds.
constexpr std::int64_t warning_pause_ms = 3000;

Lumo::Font* points_font() { return tandry::skin()->font("root/float_points/font"); }
Lumo::Font* event_font() { return tandry::skin()->font("root/bonus_events_white/font"); }

// A missing font measures as 0 here and in text_width, so the placing code needs no null checks of
// its own.
int font_height(Lumo::Font* font) { return font ? font->GetHeight() : 0; }
int text_width(Lumo::Font* font, const std::wstring& text) { return font ? font->MeasureString(text) : 0; }

std::wstring plus(std::int32_t amount) { return L"+" + std::to_wstring(amount); }

// A plant that has no ridge gets its hint at (0, 0).
math::Point2I ridge_position(const Vegetation& vegetation) {
    return vegetation.ridge() ? vegetation.ridge()->position() : math::Point2I(0, 0);
}

// The text key of a fast action's bonus by its level.
std::string fast_key(const char* action, int level) {
    // Level 4 adds "_best", level 3 adds "_good", and other levels use the plain key: "gather" at
    // level 3 gives "root/bonus_events/@fast_gather_good".
    return std::string("root/bonus_events/@fast_") + action + (level == 4 ? "_best" : (level == 3 ? "_good" : ""));
}
std::wstring with_combo(std::wstring text, std::int32_t combo) {
    // A combo of 1 or less is not worth naming; a combo of 3 appends " x3".
    if (combo > 1)
        text += L" x" + std::to_wstring(combo);
    return text;
}

std::shared_ptr<HeartProgress> heart_row(const std::string& group, const math::Point2I& position, float full,
                                         float value) {
    // The row is built from its property group first; position, full amount and current amount are
    // then the caller's.
    auto row = std::make_shared<HeartProgress>(group);
    row->set_position(position);
    row->set_max(full);
    row->set_value(value);
    return row;
}

// The row shows the amount for another second. Only the record's alpha starts again from 1: the
// row keeps the alpha a fade begun before gave it until the next fade sets it.
void show_again(HintLayer::Impl::Hearts& record, float amount) {
    record.hold = 1.0f;
    record.alpha = 1.0f;
    record.row->set_value(amount);
}

// Drops the records whose key no held object gives. It runs every frame over a few records: a
// scan, with no list or lookup table built anew.
template <class Records, class Held, class Key>
void drop_missing(Records& records, const Held& held, const Key& key) {
    // Only addresses are compared. A record's key may belong to an object that is already
    // destroyed, so it must not be dereferenced here.
    erase_if(records, [&](const auto& entry) {
        return std::none_of(held.begin(), held.end(), [&](const auto& object) { return key(object) == entry.first; });
    });
}

// Counts a record's hold down, then fades it; false once it has faded out.
template <class Record>
bool hold_then_fade(Record& record, float dt) {
    // The call that brings the hold to zero or below still keeps the record, and the fade starts
    // with the next one. At 2 per second, an alpha of 1 is gone after half a second.
    if (record.hold > 0.0f) {
        record.hold -= dt;
        return true;
    }
    record.alpha -= 2.0f * dt;
    record.row->set_alpha(record.alpha);
    return record.alpha > 0.0f;
}

}  // namespace

HintLayer::Impl::Impl(Zeda* farm) : farm_(farm) {}

HintLayer::Impl::~Impl() = default;

Game& HintLayer::Impl::game() const { return farm_->game(); }

// Bugs are matched against the farm's list, plants against what stands on the ridges now. A plant
// that has left its ridge thus loses both its hearts and its water bar, even if something else
// still holds it.
void HintLayer::Impl::drop_released() {
    const auto bug = [](const std::shared_ptr<Bug>& held) { return held.get(); };
    const auto plant = [](const std::shared_ptr<Ridge>& ridge) { return ridge->vegetation().get(); };
    drop_missing(bug_hearts_, farm_->bugs(), bug);
    drop_missing(vegetation_hearts_, farm_->ridges(), plant);
    drop_missing(water_bars_, farm_->ridges(), plant);
}

void HintLayer::Impl::on_update(float dt) {
    // This has to come first: the loops below call methods through the map keys, which are raw
    // pointers.
    drop_released();
    // A dead bug's hearts went from the screen with its death (the draw skips them); the
    // record goes here, so that drawing or not leaves the layer the same.
    erase_if(bug_hearts_, [](const auto& entry) { return entry.second.dead; });
    for (auto it = bug_hearts_.begin(); it != bug_hearts_.end();) {
        // Bug hearts are moved to the bug at each update because it walks; the plants' rows stay
        // where they were made.
        BugHearts& record = it->second;
        if (!record.dead)
            record.row->set_position(rounded_point(it->first->position()));
        it = hold_then_fade(record, dt) ? std::next(it) : bug_hearts_.erase(it);
    }
    for (auto it = vegetation_hearts_.begin(); it != vegetation_hearts_.end();) {
        // A dead plant's hearts go at once, without waiting for the hold or the fade.
        const bool keep = !it->first->is_dead() && hold_then_fade(it->second, dt);
        it = keep ? std::next(it) : vegetation_hearts_.erase(it);
    }
    for (auto it = water_bars_.begin(); it != water_bars_.end();) {
        WaterBar& bar = it->second;
        // A bar has three ways to go on. With its plant dead it is dropped now; while the plant is
        // thirsty it follows the water left; once fading it no longer reads the water and only
        // loses alpha.
        bool keep = !it->first->is_dead();
        if (keep && !bar.fading) {
            bar.water_left = it->first->water_left();
            bar.row->set_value(bar.water_left);
        } else if (keep) {
            bar.alpha -= 2.0f * dt;
            bar.row->set_alpha(bar.alpha);
            keep = bar.alpha > 0.0f;
        }
        it = keep ? std::next(it) : water_bars_.erase(it);
    }
    for (auto it = floating_texts_.begin(); it != floating_texts_.end();) {
        // Texts climb 50 pixels a second in whole pixels, and the fraction is carried over. A dt
        // of 0.05 adds 2.5, which gives two steps up and leaves 0.5 for the next update.
        it->rise += 50.0f * dt;
        while (it->rise > 1.0f) {
            const math::Point2I at = it->spot->position();
            it->spot->set_position(math::Point2I(at.x, at.y - 1));
            it->rise -= 1.0f;
        }
        it->life -= dt;
        it = it->life <= 0.0f ? floating_texts_.erase(it) : std::next(it);
    }
}

void HintLayer::Impl::on_bug_hit(Bug* bug, float) {
    // A further hit reuses the record, so a bug has at most one row however often it is struck;
    // the hold starts again with the new life.
    auto found = bug_hearts_.find(bug);
    if (found != bug_hearts_.end()) {
        found->second.dead = false;
        show_again(found->second, bug->life());
        return;
    }
    tandry::TandryPropertyHolder progresses("root/progresses", false);
    // The threshold is read when a bug's row is first made. With the default of 10, a bug of 9
    // maximum life gets the normal group, and one of exactly 10 gets the strong one.
    const int strong = progresses.get_int("strong_heart", 10);
    const char* group = bug->max_life() < static_cast<float>(strong) ? "root/progresses/attack_bug"
                                                                       : "root/progresses/attack_bug_strong";
    BugHearts record;
    record.row = heart_row(group, rounded_point(bug->position()), bug->max_life(), bug->life());
    bug_hearts_[bug] = std::move(record);
}

void HintLayer::Impl::on_bug_die(Bug* bug) {
    // The lookup creates an empty record for a bug that had no hearts yet, so a row is supplied
    // below to keep the rule that every record has one.
    BugHearts& record = bug_hearts_[bug];
    if (!record.row)
        record.row = std::make_shared<HeartProgress>("root/progresses/attack_bug");
    // The mark hides the hearts at once, while the record itself waits for the next update.
    record.dead = true;
    const std::wstring text = plus(bug->exp());
    const math::Dimensions2I size = spot_size(points_font(), text);
    const math::Point2I at = rounded_point(bug->position());
    add_text(points_font(), hint_white, text, math::Point2I(at.x - size.width / 2, at.y - size.height / 2));
}

void HintLayer::Impl::on_farm_reward(const FarmReward& reward) {
    // Work other than gathering is shown as pouring, both in the plain case and in the choice of
    // text key.
    const bool gather = reward.work == FarmReward::Work::gather;
    const math::Point2I& p = reward.at;
    switch (reward.bonus) {
    case FarmReward::Bonus::none:
        if (gather) {
            Lumo::Font* font = points_font();
            const std::wstring text = plus(reward.experience);
            add_text(font, hint_white, text,
                     math::Point2I(p.x - text_width(font, text) / 2, p.y - font_height(font) / 2));
        } else {
            points_at(p, reward.experience);
        }
        return;
    case FarmReward::Bonus::economical:
        // The economical bonus has a single text, so neither the work nor the level is looked at.
        bonus_at(p, tandry::skin()->text("root/bonus_events/@econom_pour"), hint_white, reward.experience);
        return;
    case FarmReward::Bonus::fast:
        // Gathering at level 4 with a combo of 2 shows the "@fast_gather_best" text followed by "
        // x2", with the experience on a line of its own.
        bonus_at(p, with_combo(tandry::skin()->text(fast_key(gather ? "gather" : "pour", reward.level)), reward.combo),
                 hint_white, reward.experience);
        return;
    }
}

void HintLayer::Impl::on_quest_item_gather(QuestItem* item, Game* game) {
    // Items the game does not count get no text, and neither does an event without a game.
    if (!game || !game->bug_item_enabled(item->name()))
        return;
    const std::int32_t total = game->bug_item_total(item->name());
    const std::int32_t remaining = game->bug_item_remaining(item->name());
    // The sums take remaining as still including this item. With a total of 5 and 3 remaining,
    // this is number 3 and 2 are left after it; with 1 remaining it is number 5, equal to the
    // total, and the text turns green.
    const std::int32_t current = total - remaining + 1;
    const std::wstring text = tandry::skin()->text_substituted(
        "root/events/@gather_quest_item", {{L"%total%", std::to_wstring(total)},
                                           {L"%left%", std::to_wstring(remaining - 1)},
                                           {L"%current%", std::to_wstring(current)}});
    Lumo::Font* font = event_font();
    const math::Dimensions2I size = spot_size(font, text);
    const math::Point2I at = item->position();
    add_text(font, current == total ? hint_green : hint_red, text,
             math::Point2I(at.x - size.width / 2, at.y - size.height / 2));
}

void HintLayer::Impl::on_vegetation_attacked(Vegetation* vegetation, float) {
    // A repeated attack refreshes the row already there. A new one is placed on the plant's ridge,
    // with the plant's maximum life as the full row.
    auto found = vegetation_hearts_.find(vegetation);
    if (found != vegetation_hearts_.end()) {
        show_again(found->second, vegetation->life());
        return;
    }
    VegetationHearts record;
    record.row = heart_row("root/progresses/attack_vegetation", ridge_position(*vegetation), vegetation->max_life(),
                           vegetation->life());
    vegetation_hearts_[vegetation] = std::move(record);
}

void HintLayer::Impl::on_vegetation_hungry(Vegetation* vegetation) {
    show_hunger(vegetation);
}

void HintLayer::Impl::show_hunger(Vegetation* vegetation) {
    // Both the hungry event and a newly built screen come through here, possibly for a plant that
    // already has a bar. The existing bar is then reused and its fade stopped, so a plant has at
    // most one.
    auto found = water_bars_.find(vegetation);
    if (found != water_bars_.end()) {
        WaterBar& bar = found->second;
        bar.water_left = vegetation->water_left();
        bar.fading = false;
        bar.alpha = 1.0f;
        bar.row->set_value(bar.water_left);
        return;
    }
    WaterBar bar;
    bar.water_left = vegetation->water_left();
    // A full row stands for the whole water period, so the hearts show the share of it that is
    // left.
    bar.row = heart_row("root/progresses/vegetation_hunger", ridge_position(*vegetation), vegetation->water_period(),
                        bar.water_left);
    water_bars_[vegetation] = std::move(bar);
}

void HintLayer::Impl::on_vegetation_poured(Vegetation* vegetation) {
    // Pouring a plant that shows no bar needs no hint.
    auto bar = water_bars_.find(vegetation);
    if (bar == water_bars_.end())
        return;
    bar->second.water_left = vegetation->water_left();
    // The period is read again together with the water, so that the row compares two current
    // values.
    bar->second.row->set_max(vegetation->water_period());
    bar->second.row->set_value(bar->second.water_left);
    // A plant that is still hungry after the pour keeps its bar. Otherwise the bar is only marked,
    // and on_update fades it out and removes it.
    if (!vegetation->is_hungry())
        bar->second.fading = true;
}

void HintLayer::Impl::on_day_end() { clear_records(); }

// Used at the day's end and by the layer's clear. The warning timers are not touched, so a pause
// that has begun runs on.
void HintLayer::Impl::clear_records() {
    bug_hearts_.clear();
    vegetation_hearts_.clear();
    water_bars_.clear();
    floating_texts_.clear();
}

bool HintLayer::Impl::hint_took(FirstRunHints::Moment moment) const {
    // With no rewards site there are no first-run hints, so the answer is false and the ordinary
    // warning may show.
    const FarmRewardsSite* rewards = game().farm_rewards();
    return rewards && rewards->first_run_hints().took_last(moment);
}

void HintLayer::Impl::on_no_room(Vegetation* vegetation, Product*) {
    // When a first-run hint has taken this moment, the warning would repeat it. The timer is
    // restarted only when a text really shows, so steady events give one text per pause instead of
    // putting it off again and again.
    if (hint_took(FirstRunHints::Moment::no_room) || no_room_timer_.elapsed_ms() < warning_pause_ms)
        return;
    no_room_timer_.restart();
    Lumo::Font* font = event_font();
    const std::wstring text = tandry::skin()->text("root/events/@no_room");
    const math::Dimensions2I size = spot_size(font, text);
    const math::Point2I at = ridge_position(*vegetation);
    // This text stands 80 pixels higher than the water warning: with a font 20 high it starts 90
    // above the ridge point, not 10.
    add_text(font, hint_red, text, math::Point2I(at.x - size.width / 2, at.y - (size.height / 2 + 80)));
}

void HintLayer::Impl::on_no_water(Vegetation* vegetation) {
    if (hint_took(FirstRunHints::Moment::no_water))
        return;
    // This warning has its own timer, so a recent "no room" text does not silence it. At 2999 ms
    // the event is dropped; at 3000 ms it shows.
    if (no_water_timer_.elapsed_ms() < warning_pause_ms)
        return;
    no_water_timer_.restart();
    Lumo::Font* font = event_font();
    const std::wstring text = tandry::skin()->text("root/events/@no_water");
    const math::Dimensions2I size = spot_size(font, text);
    const math::Point2I at = ridge_position(*vegetation);
    add_text(font, hint_purple, text, math::Point2I(at.x - size.width / 2, at.y - size.height / 2));
}

math::Dimensions2I HintLayer::Impl::spot_size(Lumo::Font* font, const std::wstring& text) {
    if (!font || text.empty())
        return math::Dimensions2I(0, 0);
    // The width includes 20 extra pixels, which callers halve along with the text when centring: a
    // text 80 wide counts as 100 and starts 50 left of its point.
    return math::Dimensions2I(font->MeasureString(text) + 20, font->GetHeight());
}

HintLayer::Impl::FloatingText& HintLayer::Impl::add_text(Lumo::Font* font, const Lumo::Color& color,
                                                         const std::wstring& text, const math::Point2I& position) {
    FloatingText entry;
    entry.spot = std::make_shared<tandry::StringSpot>();
    entry.spot->set_font(font);
    entry.spot->set_color(color);
    entry.colour = color;
    entry.spot->set_text(text);
    // The size is taken from the spot itself, so the font and text have to be set before this
    // line. The position given is the text's top left corner, already centred by the caller.
    entry.spot->set_dimensions(entry.spot->text_dimensions());
    entry.spot->set_position(position);
    floating_texts_.push_back(std::move(entry));
    return floating_texts_.back();
}

void HintLayer::Impl::bonus_at(const math::Point2I& point, const std::wstring& text, const Lumo::Color& color,
                               std::int32_t amount) {
    Lumo::Font* font = event_font();
    const float width = static_cast<float>(text_width(font, text));
    const float height = static_cast<float>(font_height(font));
    // The bonus text sits above the points. At (400, 300), with a text 101 wide and a font 20
    // high, it starts at (350, 270) and the points line starts at y = 290, just under it.
    add_text(font, color, text,
             math::Point2I(static_cast<int>(static_cast<float>(point.x) - width / 2.0f + 0.5f),
                           static_cast<int>(static_cast<float>(point.y) - 1.5f * height + 0.5f)));
    const std::wstring points = plus(amount);
    add_text(font, color, points, math::Point2I(point.x - text_width(font, points) / 2, point.y - 10));
}

void HintLayer::Impl::points_at(const math::Point2I& point, std::int32_t amount) {
    Lumo::Font* font = points_font();
    const std::wstring text = plus(amount);
    // Centred with the padded size, unlike the gathering text, which uses the bare text width.
    const math::Dimensions2I size = spot_size(font, text);
    add_text(font, hint_white, text, math::Point2I(point.x - size.width / 2, point.y - size.height / 2));
}

void HintLayer::Impl::draw(Lumo::Graphics& graphics) {
    // The rows may change the colour, so it is put back before the texts, which are drawn last and
    // lie on top. Only rows and spots are used here, not the map keys, so a record whose plant has
    // gone can still be drawn until the next update.
    const Lumo::Color saved = graphics.GetColor();
    for (auto& [bug, record] : bug_hearts_)
        if (!record.dead)
            record.row->draw(graphics);
    for (auto& [plant, record] : vegetation_hearts_) record.row->draw(graphics);
    for (auto& [plant, bar] : water_bars_) bar.row->draw(graphics);
    graphics.SetColor(saved);
    for (FloatingText& text : floating_texts_) text.spot->draw(graphics);
}

HintLayer::HintLayer(tandry::Control* parent, Zeda* farm)
    : Control(parent, std::string()), impl_(std::make_unique<Impl>(farm)) {
    // The layer covers its parent from the corner, so farm positions are used as they are, with no
    // offset.
    set_position(math::Point2I(0, 0));
    if (parent)
        set_dimensions(parent->dimensions());
}

HintLayer::~HintLayer() = default;

// The pointer stays owned by the layer and is valid only as long as the layer lives.
GameEventsListener* HintLayer::listener() { return impl_.get(); }

void HintLayer::show_hunger(Vegetation* vegetation) { impl_->show_hunger(vegetation); }

void HintLayer::clear() { impl_->clear_records(); }

void HintLayer::on_draw(Lumo::Graphics& graphics) { impl_->draw(graphics); }

bool HintLayer::describe_look(Lumo::DrawnLook& look) const { return look_.describe(*this, look); }

bool HintLayer::changed_areas(std::vector<Lumo::Rect>& areas) const { return look_.changed_areas(areas); }

}  // namespace tovek::harvora
