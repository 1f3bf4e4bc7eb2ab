#pragma once
// The hint layer's records and its listener of the game's events (see hint_layer.h).
//
// Each reward the farm tells (game/zeda/farm_rewards.h) rises over the field: a plain one as
// "+<experience>", a bonus as its text (a fast one with " x<n>" for the running count of fast
// work) over the "+<experience>". The warnings show at most once in 3 seconds
// (tovek::TickTimer on the process's clock). A text stands where it is made, also across the
// layer's edges, and rises 50 pixels a second for its one second.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "foundation/helpers.h"
#include "foundation/insertion_ordered.h"
#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "game/controls/hint_layer.h"
#include "game/world/events_broadcaster.h"
#include "game/zeda/first_run_hints.h"

namespace Lumo {
class Font;
class Graphics;
}  // namespace Lumo

namespace tovek::tandry {
class StringSpot;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Bug;
class Game;
class HeartProgress;
class Product;
class QuestItem;
class Vegetation;
class Zeda;

class HintLayer::Impl : public GameEventsListener {
public:
    // A heart row over a bug or a plant: it holds a second after its last change, then fades.
    // The row keeps the amount, its maximum, its place and the alpha it was last given: a row
    // shown again while fading keeps its faded alpha until its next fade starts from 1.
    struct Hearts {
        float hold = 1.0f;
        float alpha = 1.0f;
        std::shared_ptr<HeartProgress> row;
    };
    struct BugHearts : Hearts {
        bool dead = false;
    };
    using VegetationHearts = Hearts;
    struct WaterBar {
        // The plant's water at the last update, for the pour that comes before the next one.
        float water_left = 0.0f;
        float alpha = 1.0f;
        bool fading = false;
        std::shared_ptr<HeartProgress> row;
    };
    struct FloatingText {
        std::shared_ptr<tandry::StringSpot> spot;
        Lumo::Color colour;
        float life = 1.0f;
        float rise = 0.0f;
    };

    explicit Impl(Zeda* farm);
    ~Impl() override;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void on_update(float dt) override;
    void on_bug_hit(Bug* bug, float damage) override;
    void on_bug_die(Bug* bug) override;
    void on_quest_item_gather(QuestItem* item, Game* game) override;
    void on_vegetation_attacked(Vegetation* vegetation, float damage) override;
    void on_vegetation_hungry(Vegetation* vegetation) override;
    void on_vegetation_poured(Vegetation* vegetation) override;
    void on_day_end() override;
    void on_no_room(Vegetation* vegetation, Product* product) override;
    void on_no_water(Vegetation* vegetation) override;
    void on_farm_reward(const FarmReward& reward) override;

    void show_hunger(Vegetation* vegetation);
    // Every record and text goes.
    void clear_records();
    void draw(Lumo::Graphics& graphics);

    // Records by the object they are about, in the order they were made: rows are drawn in
    // that order, so overlapping rows lie the same way on every run.
    template <class Key, class Record>
    using Records = InsertionOrderedMap<const Key*, Record>;

    const Records<Bug, BugHearts>& bug_hearts() const { return bug_hearts_; }
    const Records<Vegetation, VegetationHearts>& vegetation_hearts() const { return vegetation_hearts_; }
    const Records<Vegetation, WaterBar>& water_bars() const { return water_bars_; }
    const std::list<FloatingText>& floating_texts() const { return floating_texts_; }

private:
    // Drops the records of bugs and plants the farm no longer holds.
    void drop_released();
    Game& game() const;
    // A text in the font and colour at the position, its size its text's.
    FloatingText& add_text(Lumo::Font* font, const Lumo::Color& color, const std::wstring& text,
                           const math::Point2I& position);
    // The size a text's spot gets in the font: its width + 20 by the font's height.
    static math::Dimensions2I spot_size(Lumo::Font* font, const std::wstring& text);
    // The bonus text centred above the point, then "+amount" under it.
    void bonus_at(const math::Point2I& point, const std::wstring& text, const Lumo::Color& color, std::int32_t amount);
    // The points text "+amount" centred on the point.
    void points_at(const math::Point2I& point, std::int32_t amount);
    // Whether the farm's last moment of the kind was its first-run hint, not a warning.
    bool hint_took(FirstRunHints::Moment moment) const;

    Zeda* farm_;
    Records<Bug, BugHearts> bug_hearts_;
    Records<Vegetation, VegetationHearts> vegetation_hearts_;
    Records<Vegetation, WaterBar> water_bars_;
    std::list<FloatingText> floating_texts_;
    TickTimer no_water_timer_;
    TickTimer no_room_timer_;
};

}  // namespace tovek::harvora
