#pragma once
// The player's farm hand. Once hired it walks the field of the farm the player is on and, on
// its own, gathers products, waters thirsty plants and attacks bugs, or wanders when it has
// nothing to do. Each choice is random, weighted by the player's helper skills; each task is a
// HelperTarget (helper_targets.h). A whistle (the context button) makes it drop its task, stand
// 750 ms and then prefer the other kinds of work, shunning the whistled kind for 10 s; a poke
// (a press on it, at most every 15 s) makes it walk faster and hit twice as hard for 5 s.
//
//     auto helper = std::make_shared<Helper>();
//     game.set_helper(helper);
//     game.enter_zeda();              // places it on a random free cell of the farm
//     helper->update(0.01f);          // the farm's update
//
// Its settings are "root/common/helper" (speed 100, radius 25, attack 1.0, attack_period 0.5,
// attack_range 75, start_skill_prob 0.1, per_level_skill_prob 0.1, icon_offset (3, -47),
// click_radius 25), followed live; its pictures are the "move" and "stand" animations of the
// creature type "helper" (bug_animation.h), kept in its own picture cache. Without a farm it
// neither updates nor draws. Timers read platform::clock() (foundation's TickTimer); random
// draws are tovek::game_random().next().
//
// Record: int32 version 0; the position (two float32); the way-map occupant id (int32); the
// direction (int32).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/helpers.h"
#include "foundation/math_types.h"
#include "game/world/bug_animation.h"
#include "game/world/game_parts.h"
#include "game/zeda/helper_targets.h"
#include "game/zeda/visual_object.h"

namespace tovek::tandry {
class AnimationSpot;
class TandryPropertyHolder;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Helper;
class Zeda;

enum : int {
    helper_task_product = 0,
    helper_task_pour = 1,
    helper_task_attack = 2,
    helper_task_none = 4,
};

// The current task of the helper and the choice of the next one.
class HelperTaskChooser {
public:
    static constexpr std::int64_t whistle_pause_ms = 750;
    static constexpr std::int64_t whistle_memory_ms = 10000;

    // A candidate task: its kind, its distance and how to make it.
    struct Candidate {
        int kind = helper_task_none;
        float distance = 0.0f;
        std::function<std::unique_ptr<HelperTarget>()> make;
    };

    explicit HelperTaskChooser(Helper& helper);
    ~HelperTaskChooser();

    void update(float dt);
    void on_whistle();
    void clear_target() { target_.reset(); }
    HelperTarget* target() const { return target_.get(); }
    int current_kind() const { return current_kind_; }
    int whistled_kind() const { return whistled_kind_; }
    bool whistled() const { return whistled_; }
    // The weight of each kind (0, 1, 2) for a choice now.
    std::array<float, 3> weights() const;

private:
    void choose();
    std::vector<Candidate> candidates(const WayCell& start);

    Helper& helper_;
    int current_kind_ = helper_task_none;
    int whistled_kind_ = helper_task_none;
    TickTimer whistle_memory_;
    bool whistled_ = false;
    TickTimer whistle_pause_;
    std::unique_ptr<HelperTarget> target_;
};

class Helper : public VisualObject, public HelperSite {
public:
    static constexpr std::int32_t record_version = 0;
    static constexpr std::int64_t poke_interval_ms = 15000;
    static constexpr std::int64_t boost_ms = 5000;
    static constexpr std::int64_t whistle_interval_ms = 1000;
    static constexpr int placing_tries = 20;

    // Without a source, the pictures come from the game's image cache. A picture that cannot
    // be loaded raises an Exception.
    explicit Helper(BugPictureSource pictures = {});
    ~Helper() override;
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    void load_animations();

    // HelperSite. Entering places it on a random passable cell (up to 20 draws; none: it keeps
    // its position and blocks nothing). Rejoining the farm a game was saved on keeps the place
    // and the occupant its record holds. A farm that is no Zeda raises an Exception.
    void enter_zeda(ZedaSite& farm) override;
    void rejoin_zeda(ZedaSite& farm) override;
    void leave_zeda() override;
    void write(io::OStream& out) const override;
    // Refuses a version newer than 0 and a position that is not finite (the stream fails and
    // the helper stays as it was).
    void read(io::IStream& in) override;

    void on_new_day() { chooser_.clear_target(); }
    void update(float dt);

    bool can_be_poked() const { return click_timer_.elapsed_ms() > poke_interval_ms; }
    void poke();
    bool is_boosted() const { return boost_timer_.elapsed_ms() < boost_ms; }
    bool can_whistle() const { return whistle_timer_.elapsed_ms() > whistle_interval_ms; }
    void whistle();

    // For the attack task.
    float attack_value() const { return is_boosted() ? attack_ * 2.0f : attack_; }
    bool attack_ready() const { return cooldown_ <= 0.0f; }
    void start_cooldown() { cooldown_ = attack_period_; }
    float attack_range() const { return attack_range_; }
    void set_direction(int direction);

    // Blocks its square anew around the next cell of its task's path (else its position).
    void occupy();
    void release();

    Zeda* zeda() const { return farm_; }
    const math::Point2F& position() const { return position_; }
    int direction() const { return direction_; }
    std::int32_t occupant() const { return occupant_; }
    std::int32_t speed() const { return speed_; }
    std::int32_t click_radius() const { return click_radius_; }
    float start_skill_prob() const { return start_skill_prob_; }
    float per_level_skill_prob() const { return per_level_skill_prob_; }
    const math::Vector2I& icon_offset() const { return icon_offset_; }
    HelperTaskChooser& task_chooser() { return chooser_; }
    const HelperTaskChooser& task_chooser() const { return chooser_; }
    tandry::AnimationSpot* current_spot() const;

    // VisualObject: the y truncated + 10000, above everything on the field.
    int draw_priority() override { return static_cast<int>(position_.y) + 10000; }
    void draw(Lumo::Graphics& graphics) override;

private:
    void walk(float dt);
    // The farm it works on from now.
    Zeda& join(ZedaSite& site);
    // Its current picture centred on its position.
    void show_standing();
    void load_properties();

    Zeda* farm_ = nullptr;
    HelperTaskChooser chooser_;
    TickTimer click_timer_;
    TickTimer whistle_timer_;
    TickTimer boost_timer_;
    std::int32_t speed_ = 100;
    std::int32_t radius_ = 25;
    float attack_ = 1.0f;
    float attack_period_ = 0.5f;
    float attack_range_ = 75.0f;
    float start_skill_prob_ = 0.1f;
    float per_level_skill_prob_ = 0.1f;
    float cooldown_ = 0.0f;
    math::Vector2I icon_offset_{3, -47};
    math::Point2F position_{0.0f, 0.0f};
    int direction_ = 1;
    std::int32_t occupant_ = -1;
    BugAnimationSet move_set_;
    BugAnimationSet stand_set_;
    std::int32_t click_radius_ = 25;
    BugAnimationCache pictures_;
    // Last, so its updaters go before the members they write.
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
};

}  // namespace tovek::harvora
